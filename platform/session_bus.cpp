#include "platform/session_bus.h"

// GLib's own calls throughout: GIO names a field after Qt's keyword
// "signals", and the two headers do not mix.
#include <gio/gio.h>
#include <string>

namespace {

constexpr guint AnswerMs = 1000;

// The bus Qt would connect to: the one named, or else the user's bus in the
// runtime folder, as systemd starts it.
std::string SessionBusAddress()
{
    if (const char* named = g_getenv("DBUS_SESSION_BUS_ADDRESS"); named && *named)
        return named;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string path = std::string(runtime) + "/bus";
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ? "unix:path=" + path : std::string();
}

// Whether the daemon completes the handshake and answers Hello in time, on
// a connection of this check's own, closed again. GDBus can be cancelled at
// every step of it, where libdbus, under Qt's bus classes, waits out the
// handshake whatever time it was given.
bool Answers(const std::string& address)
{
    struct Outcome {
        bool done = false;
        GDBusConnection* bus = nullptr;
    } outcome;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    g_dbus_connection_new_for_address(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto* outcome = static_cast<Outcome*>(data);
            outcome->bus = g_dbus_connection_new_for_address_finish(result, nullptr);
            outcome->done = true;
        },
        &outcome);
    GSource* deadline = g_timeout_source_new(AnswerMs);
    g_source_set_callback(
        deadline,
        [](gpointer cancellable) {
            g_cancellable_cancel(G_CANCELLABLE(cancellable));
            return G_SOURCE_REMOVE;
        },
        cancellable, nullptr);
    g_source_attach(deadline, context);
    while (!outcome.done)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
    const bool answered = outcome.bus;
    if (outcome.bus) {
        g_dbus_connection_close_sync(outcome.bus, nullptr, nullptr);
        g_object_unref(outcome.bus);
    }
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return answered;
}

} // namespace

void LeaveSilentSessionBus()
{
    const std::string address = SessionBusAddress();
    if (address.empty() || Answers(address))
        return;
    // An address of no transport makes every D-Bus library give up at once,
    // where an empty or missing one would send it looking for a bus again.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/session_bus.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <dbus/dbus.h>

namespace {

constexpr int AnswerMs = 1000;

// The bus Qt would connect to: the one named, or else the user's bus in the
// runtime folder, as systemd starts it.
QByteArray SessionBusAddress()
{
    const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!named.isEmpty())
        return named;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(runtime + "/bus")))
        return "unix:path=" + runtime + "/bus";
    return {};
}

// Whether the daemon completes the handshake and answers Hello in time, on
// a connection of this check's own, closed again. It is libdbus, which Qt's
// bus classes run on, driven a step at a time: its calls that wait for an
// answer wait out the handshake whatever time they were given.
bool Answers(const QByteArray& address)
{
    const QDeadlineTimer deadline(AnswerMs);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.constData(), &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    while (!dbus_connection_get_is_authenticated(bus) && dbus_connection_get_is_connected(bus)
           && !deadline.hasExpired())
        dbus_connection_read_write(bus, int(deadline.remainingTime()));
    DBusMessage* reply = nullptr;
    if (dbus_connection_get_is_authenticated(bus) && !deadline.hasExpired()) {
        DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                          DBUS_INTERFACE_DBUS, "Hello");
        reply = dbus_connection_send_with_reply_and_block(
            bus, hello, qMax(1, int(deadline.remainingTime())), &error);
        dbus_message_unref(hello);
    }
    const bool answered = reply;
    if (reply)
        dbus_message_unref(reply);
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answered;
}

} // namespace

void LeaveSilentSessionBus()
{
    const QByteArray address = SessionBusAddress();
    if (address.isEmpty() || Answers(address))
        return;
    // An address of no transport makes every D-Bus library give up at once,
    // where an empty or missing one would send it looking for a bus again.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/gst_helpers.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gst/pbutils/pbutils.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GStreamer's error, as the user reads it.
[[noreturn]] void Raise(GError* error)
{
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    RaiseMediaError(text);
}

// In the words GStreamer uses for a missing plug-in.
[[noreturn]] void RaiseNotInstalled(const QStringList& factoryNames)
{
    QStringList descriptions;
    for (const QString& name : factoryNames) {
        gchar* description = gst_pb_utils_get_element_description(name.toUtf8().constData());
        descriptions << QString::fromUtf8(description);
        g_free(description);
    }
    throw EMCIDeviceError(descriptions.join(QStringLiteral(", "))
                          + QStringLiteral(" is not installed"));
}

// Whether GStreamer's registry knows the element, whether or not its plug-in
// can be loaded.
bool Installed(const char* factoryName)
{
    GstElementFactory* factory = gst_element_factory_find(factoryName);
    if (factory)
        gst_object_unref(factory);
    return factory;
}

} // namespace

QString DescriptorShortage()
{
    // Room for what a pipeline holds open of its own: its bus's wake-up
    // pair, the medium, a plug-in as it is loaded, a soundfont, and a wake-up
    // for each buffer pool its elements make as the medium prerolls, as many
    // as 16 descriptors for a video in all. A pool made without its wake-up
    // can spin for good (GStreamer 1.22) and hold the pipeline's teardown
    // with it: the player froze at the next Close.
    constexpr int Room = 32;
    int probes[Room];
    int made = 0;
    while (made < Room && (probes[made] = open("/", O_PATH | O_CLOEXEC)) >= 0)
        ++made;
    const int error = errno;
    for (int i = 0; i < made; ++i)
        close(probes[i]);
    rlimit limit{};
    if (made == Room || error != EMFILE || getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {};
    return QStringLiteral("The system allows the player no more open files (%1 at most)")
        .arg(limit.rlim_cur);
}

void RaiseMediaError(const QString& text)
{
    const QString shortage = DescriptorShortage();
    throw EMCIDeviceError(shortage.isEmpty() ? text : shortage);
}

GstElement* MakeElement(const char* factoryName)
{
    if (GstElement* element = gst_element_factory_make(factoryName, nullptr))
        return element;
    if (!Installed(factoryName))
        RaiseNotInstalled({QString::fromUtf8(factoryName)});
    RaiseMediaError(
        QStringLiteral("GStreamer's %1 could not be loaded").arg(QString::fromUtf8(factoryName)));
}

void InitGStreamer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        // The missing plug-ins' names are read with it.
        gst_pb_utils_init();
    });
}

QByteArray FileUri(const QString& fileName)
{
    // GStreamer opens and reads a file on the thread that starts the
    // pipeline and on its own, waiting as long as the file makes it: a named
    // pipe or a terminal would hold the window, and then its teardown, for
    // good. Only a regular file can be trusted to answer.
    const QByteArray path = FileNameBytes(fileName);
    struct stat status;
    if (stat(path.constData(), &status) != 0)
        throw EMCIDeviceError(
            QStringLiteral("Cannot open \"%1\": %2")
                .arg(ShownFileName(fileName), QString::fromLocal8Bit(strerror(errno))));
    if (!S_ISREG(status.st_mode))
        throw EMCIDeviceError(QStringLiteral("\"%1\" is not a media file but a folder, a pipe, "
                                             "a socket or a device")
                                  .arg(ShownFileName(fileName)));
    // GLib makes the URI, resolving a relative name against the current
    // directory and escaping whatever bytes the name holds.
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.constData(), &error);
    if (!uri)
        Raise(error);
    const QByteArray bytes(uri);
    g_free(uri);
    return bytes;
}

GstElement* MakeSink(const QString& description)
{
    GstParseContext* context = gst_parse_context_new();
    GError* error = nullptr;
    // Without FATAL_ERRORS GStreamer leaves out an element it cannot make
    // and hands back the rest.
    GstElement* sink = gst_parse_bin_from_description_full(
        description.toUtf8().constData(), TRUE, context, GST_PARSE_FLAG_FATAL_ERRORS, &error);
    QStringList notInstalled;
    if (gchar** names = gst_parse_context_get_missing_elements(context)) {
        for (gchar** name = names; *name; ++name)
            if (!Installed(*name))
                notInstalled << QString::fromUtf8(*name);
        g_strfreev(names);
    }
    gst_parse_context_free(context);
    if (sink)
        return sink;
    if (!notInstalled.isEmpty()) {
        g_error_free(error);
        RaiseNotInstalled(notInstalled);
    }
    Raise(error);
}

GstElement* AddElement(GstElement* bin, GstElement* element)
{
    gst_bin_add(GST_BIN(bin), element);
    return element;
}

std::vector<GstElement*> FindElements(GstElement* bin,
                                      const std::function<bool(GstElement*)>& wanted)
{
    std::vector<GstElement*> found;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(elements, &item)) {
        case GST_ITERATOR_OK:
            if (auto* element = GST_ELEMENT(g_value_get_object(&item)); wanted(element))
                found.push_back(GST_ELEMENT(gst_object_ref(element)));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            // GStreamer's threads added or dropped elements: the walk starts
            // again.
            for (GstElement* element : found)
                gst_object_unref(element);
            found.clear();
            gst_iterator_resync(elements);
            break;
        default: done = true;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return found;
}

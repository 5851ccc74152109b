#include "platform/media/gst_helpers.h"

#include "platform/errors.h"
#include "platform/file_name.h"

#include <cerrno>
#include <cstring>
#include <gst/pbutils/pbutils.h>
#include <mutex>
#include <sys/stat.h>

namespace {

// GStreamer's error, as the user reads it.
[[noreturn]] void Raise(GError* error)
{
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    throw EMCIDeviceError(text);
}

} // namespace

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
    GError* error = nullptr;
    GstElement* sink =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!sink)
        Raise(error);
    return sink;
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

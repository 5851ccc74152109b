#include "platform/media/mpeg_video_device.h"

#include "platform/errors.h"
#include "platform/file_name.h"
#include "platform/media/program_stream.h"

#include <QFile>

namespace {

bool HoldsElement(GstElement* bin, const char* factoryName)
{
    const std::vector<GstElement*> found = FindElements(bin, [factoryName](GstElement* element) {
        GstElementFactory* factory = gst_element_get_factory(element);
        return factory && g_str_equal(GST_OBJECT_NAME(factory), factoryName);
    });
    for (GstElement* element : found)
        gst_object_unref(element);
    return !found.empty();
}

// Each elementary stream of the scan ends in a sink that takes buffers as
// fast as they come. Runs on GStreamer's thread.
void LinkToSink(GstElement*, GstPad* pad, gpointer pipeline)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // A stream left without a sink fails the scan, which then finds no length.
    if (!sink)
        return;
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

} // namespace

MpegVideoDevice::MpegVideoDevice(const DeviceSettings& settings)
    : PipelineDevice(settings, tfMilliseconds)
{
}

void MpegVideoDevice::Ready()
{
    // GStreamer's length of an MPEG stream is reckoned from its bit rate, or
    // for a program stream from its clock at one end; the stream's own clock
    // or pictures say it at once, and a reading through says it for what
    // gives nothing else.
    const bool programStream = HoldsElement(Pipeline().Element(), "mpegpsdemux");
    gint64 length = EndsLength(programStream);
    if (length <= 0 && LengthNs() <= 0)
        length = ScanLength();
    if (length > 0)
        streamLength_ = length;
}

gint64 MpegVideoDevice::EndsLength(bool programStream) const
{
    // A file of up to two stretches is read whole.
    constexpr qint64 Stretch = 1 << 20; // many packs at any rate a disc plays at
    QFile file;
    if (!OpenRegularFile(file, FileName()))
        return -1;
    const qint64 size = file.size();
    const QByteArray head = file.read(size <= 2 * Stretch ? size : Stretch);
    const QByteArray tail =
        head.size() == size || !file.seek(size - Stretch) ? head : file.read(Stretch);
    if (programStream)
        return ProgramStreamLength(head, tail, size, rateNumerator_ > 0 ? StepLength() : 0);
    return VideoStreamLength(head, tail, size);
}

// For what GStreamer gives no length: reading the streams through, without
// decoding them.
gint64 MpegVideoDevice::ScanLength() const
{
    MediaPipeline scan(gst_pipeline_new(nullptr));
    GstElement* parser = MakeElement("parsebin");
    gst_bin_add(GST_BIN(scan.Element()), parser);
    GstElement* source =
        gst_element_make_from_uri(GST_URI_SRC, FileUri(FileName()).constData(), nullptr, nullptr);
    if (!source)
        return -1;
    gst_bin_add(GST_BIN(scan.Element()), source);
    if (!gst_element_link(source, parser))
        return -1;
    g_signal_connect(parser, "pad-added", G_CALLBACK(LinkToSink), scan.Element());
    scan.Play();
    return scan.WaitForEnd() ? scan.Position() : -1;
}

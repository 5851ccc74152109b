// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/mpeg_video_device.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/media/program_stream.h"

#include <QFile>

#include <atomic>

namespace {

bool MadeBy(GstElement* element, const char* factoryName)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && g_str_equal(GST_OBJECT_NAME(factory), factoryName);
}

// GStreamer 1.22's program stream demuxer finds where to read from by the
// stream's clock, as if each picture came when the clock reaches its time
// stamp; on a disc whose pictures come later than the clock, a seek left out
// the pictures up to that lead. And it moves no further than the length it
// reckons from the first time stamp it finds behind a pack header, while
// its time counts from the clock: the last part of a file whose first pack
// holds its stream map (the last 0.8 s of the sample's 2 s) could not be
// reached, and Step stood still there. So each seek that passes its streams
// is sent on that lead earlier, and their new segments begin where the seek
// asked, leaving out what comes before as an accurate seek does.
struct SeekMending {
    std::atomic<gint64> lead{0};  // how long the first picture or sound comes after the clock
    std::atomic<gint64> start{0}; // where the last seek asked to go
};

SeekMending& Mending(GstElement* demuxer)
{
    return *static_cast<SeekMending*>(g_object_get_data(G_OBJECT(demuxer), "seek-mending"));
}

// Runs on GStreamer's threads, and on the caller's for a seek.
GstPadProbeReturn MendSeek(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    SeekMending& mending = *static_cast<SeekMending*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    GstEvent* replaced = nullptr;
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
        gdouble rate;
        GstFormat format;
        GstSeekFlags flags;
        GstSeekType startType, stopType;
        gint64 start, stop;
        gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
        if (format != GST_FORMAT_TIME || startType != GST_SEEK_TYPE_SET)
            return GST_PAD_PROBE_OK;
        mending.start = start;
        replaced = gst_event_new_seek(rate, format, flags, startType,
                                      qMax<gint64>(0, start - mending.lead), stopType, stop);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format != GST_FORMAT_TIME || gint64(segment->start) >= mending.start)
            return GST_PAD_PROBE_OK;
        GstSegment moved;
        gst_segment_copy_into(segment, &moved);
        moved.start = moved.time = moved.position = mending.start;
        replaced = gst_event_new_segment(&moved);
    } else {
        return GST_PAD_PROBE_OK;
    }
    gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replaced;
    return GST_PAD_PROBE_OK;
}

void WatchDemuxerPad(GstElement* demuxer, GstPad* pad, gpointer)
{
    gst_pad_add_probe(
        pad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_UPSTREAM),
        MendSeek, &Mending(demuxer), nullptr);
}

void WatchDemuxer(GstBin*, GstBin*, GstElement* element, gpointer)
{
    if (!MadeBy(element, "mpegpsdemux"))
        return;
    g_object_set_data_full(G_OBJECT(element), "seek-mending", new SeekMending,
                           [](gpointer mending) { delete static_cast<SeekMending*>(mending); });
    g_signal_connect(element, "pad-added", G_CALLBACK(WatchDemuxerPad), nullptr);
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

GstElement* MpegVideoDevice::Build(const QString& fileName)
{
    GstElement* playbin = MakePlaybin(fileName, Settings());
    g_signal_connect(playbin, "deep-element-added", G_CALLBACK(WatchDemuxer), nullptr);
    return playbin;
}

void MpegVideoDevice::Ready()
{
    // GStreamer's length of an MPEG stream is reckoned from its bit rate, or
    // for a program stream from its clock at one end; the stream's own clock
    // or pictures say it at once, and a reading through says it for what
    // gives nothing else.
    const std::vector<GstElement*> demuxers =
        FindElements(Pipeline().Element(), [](GstElement* element) {
            return g_object_get_data(G_OBJECT(element), "seek-mending") != nullptr;
        });
    const bool programStream = !demuxers.empty();
    const Ends ends = ReadEnds();
    gint64 length = programStream
                        ? ProgramStreamLength(ends.head, ends.tail, ends.size,
                                              Video().rateNumerator > 0 ? StepLength() : 0)
                        : VideoStreamLength(ends.head, ends.tail, ends.size);
    if (length <= 0 && LengthNs() <= 0)
        length = ScanLength();
    if (length > 0)
        SetStreamLength(length);
    // Positions count from the first picture or sound. GStreamer counts a
    // program stream's time from its clock, which on authored discs starts
    // before the first picture, and takes for its start the first time stamp
    // it finds right behind a pack header, leaving out whatever plays before:
    // a file whose first pack holds its stream map opened part-way into its
    // pictures, and the first of them were never shown.
    const gint64 start = programStream ? ProgramStreamStart(ends.head) : -1;
    for (GstElement* demuxer : demuxers) {
        Mending(demuxer).lead = qMax<gint64>(0, start);
        gst_object_unref(demuxer);
    }
    if (start >= 0) {
        SetMediumStart(start);
        if (Pipeline().Position() != start)
            SeekNs(0);
    }
}

MpegVideoDevice::Ends MpegVideoDevice::ReadEnds() const
{
    // A file of up to two stretches is read whole.
    constexpr qint64 Stretch = 1 << 20; // many packs at any rate a disc plays at
    QFile file;
    if (!OpenRegularFile(file, FileName()))
        return {};
    const qint64 size = file.size();
    QByteArray head = file.read(size <= 2 * Stretch ? size : Stretch);
    QByteArray tail = head.size() == size || !file.seek(size - Stretch) ? head : file.read(Stretch);
    return {std::move(head), std::move(tail), size};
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

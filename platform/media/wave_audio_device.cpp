// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/wave_audio_device.h"

#include "platform/base/file_name.h"
#include "platform/media/sound_output.h"

#include <QFile>

namespace {

// GStreamer's WAV parser takes no chunk size past 2 GiB: it cuts the sound
// there and, reading from a file, walks the rest of the sound as chunk
// headers, 8 bytes at a time where it is silent. Told to ignore the
// header's length, it reads the header at once, but then knows no length,
// and without an end to stop at its seeks go back to the file's start: the
// length and the end are ours.
bool PastParserLimit(const std::optional<WavLayout>& layout)
{
    return layout && layout->dataBytes > INT_MAX;
}

// Runs on GStreamer's thread as playbin makes each element.
void IgnoreHeaderLength(GstElement*, GstElement* element, gpointer)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && g_str_equal(GST_OBJECT_NAME(factory), "wavparse"))
        g_object_set(element, "ignore-length", TRUE, nullptr);
}

} // namespace

WaveAudioDevice::WaveAudioDevice(const DeviceSettings& settings)
    : PipelineDevice(settings, tfMilliseconds)
{
}

GstElement* WaveAudioDevice::Build(const QString& fileName)
{
    // Only a regular file is read: a named pipe would block. A header this
    // program cannot read leaves the device in milliseconds.
    QFile file;
    if (OpenRegularFile(file, FileName()))
        layout_ = ParseWavHeader(file.read(1 << 20), file.size());
    if (layout_ && layout_->plainSamples)
        return MakeParserPipeline(fileName);
    GstElement* playbin = MakePlaybin(fileName, Settings());
    if (PastParserLimit(layout_))
        g_signal_connect(playbin, "element-setup", G_CALLBACK(IgnoreHeaderLength), nullptr);
    return playbin;
}

// Samples that need no decoder go from the parser straight to the sound
// output. A playbin would find the same parser by typefinding the file and
// looking through every plug-in for what takes it, and put a queue of its
// own before the output: some 9 ms of the 10 an opening took without a
// sound server, which a play list spends as silence between two entries.
GstElement* WaveAudioDevice::MakeParserPipeline(const QString& fileName) const
{
    FileUri(fileName); // says why a name is no file to read
    GstElement* pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
    try {
        GstElement* source = AddElement(pipeline, MakeElement("filesrc"));
        g_object_set(source, "location", FileNameBytes(FileName()).constData(), nullptr);
        GstElement* parser = AddElement(pipeline, MakeElement("wavparse"));
        g_object_set(parser, "ignore-length", PastParserLimit(layout_), nullptr);
        if (!gst_element_link(source, parser)
            || !AddSoundOutput(pipeline, parser, Settings().audioSink))
            RaiseMediaError(QStringLiteral("GStreamer cannot pass the sound to the output"));
    } catch (...) {
        gst_object_unref(pipeline);
        throw;
    }
    return pipeline;
}

void WaveAudioDevice::Ready()
{
    if (!PastParserLimit(layout_))
        return;
    const gint64 length =
        gst_util_uint64_scale(layout_->dataBytes / layout_->blockAlign, GST_SECOND, layout_->rate);
    SetKnownLength(length);
    SetMediumEnd(length);
    // Unmoved, the parser would go on to play the chunks after the sound.
    SeekNs(0);
}
bool WaveAudioDevice::Speaks(TMPTimeFormats format) const
{
    return PipelineDevice::Speaks(format) || (format == tfBytes && layout_);
}

qint64 WaveAudioDevice::Length()
{
    // What is really there, also when the header claims more.
    return TimeFormat() == tfBytes ? layout_->dataBytes : PipelineDevice::Length();
}

qint64 WaveAudioDevice::ToUnits(gint64 nanoseconds) const
{
    if (TimeFormat() != tfBytes)
        return PipelineDevice::ToUnits(nanoseconds);
    const qint64 frames = gst_util_uint64_scale_round(nanoseconds, layout_->rate, GST_SECOND);
    return qMin(frames * layout_->blockAlign, layout_->dataBytes);
}

gint64 WaveAudioDevice::ToNanoseconds(qint64 units) const
{
    if (TimeFormat() != tfBytes)
        return PipelineDevice::ToNanoseconds(units);
    return gst_util_uint64_scale_round(units / layout_->blockAlign, GST_SECOND, layout_->rate);
}

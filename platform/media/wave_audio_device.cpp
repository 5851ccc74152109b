#include "platform/media/wave_audio_device.h"

#include "platform/file_name.h"

#include <QFile>

WaveAudioDevice::WaveAudioDevice(const DeviceSettings& settings)
    : PipelineDevice(settings, tfMilliseconds)
{
}

void WaveAudioDevice::Ready()
{
    // Only a regular file is read: a named pipe would block. A header this
    // program cannot read leaves the device in milliseconds.
    QFile file;
    if (OpenRegularFile(file, FileName()))
        layout_ = ParseWavHeader(file.read(1 << 20), file.size());
}

bool WaveAudioDevice::Speaks(TMPTimeFormats format) const
{
    return PipelineDevice::Speaks(format) || (format == tfBytes && layout_);
}

qint64 WaveAudioDevice::Length()
{
    // What is really there, also when the header claims more.
    return format_ == tfBytes ? layout_->dataBytes : PipelineDevice::Length();
}

qint64 WaveAudioDevice::ToUnits(gint64 nanoseconds) const
{
    if (format_ != tfBytes)
        return PipelineDevice::ToUnits(nanoseconds);
    const qint64 frames = gst_util_uint64_scale_round(nanoseconds, layout_->rate, GST_SECOND);
    return qMin(frames * layout_->blockAlign, layout_->dataBytes);
}

gint64 WaveAudioDevice::ToNanoseconds(qint64 units) const
{
    if (format_ != tfBytes)
        return PipelineDevice::ToNanoseconds(units);
    return gst_util_uint64_scale_round(units / layout_->blockAlign, GST_SECOND, layout_->rate);
}

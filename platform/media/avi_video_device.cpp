// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/avi_video_device.h"

// Converts between nanoseconds and frame numbers by the video's frame rate, and leaves every other
// time format to PipelineDevice.
AviVideoDevice::AviVideoDevice(const DeviceSettings& settings) : PipelineDevice(settings, tfFrames)
{
}

void AviVideoDevice::Ready()
{
    // The constructor chose frames before any rate was known; a zero rate would become the divisor
    // in ToNanoseconds.
    if (Video().rateNumerator == 0)
        SetTimeFormat(tfMilliseconds);
}

bool AviVideoDevice::Speaks(TMPTimeFormats format) const
{
    return PipelineDevice::Speaks(format) || (format == tfFrames && Video().rateNumerator > 0);
}

qint64 AviVideoDevice::ToUnits(gint64 nanoseconds) const
{
    if (TimeFormat() != tfFrames)
        return PipelineDevice::ToUnits(nanoseconds);
    // At 30000/1001 frames a second, frame 1 is 33366667 ns and comes back as 1; truncating both
    // ways would give 0.
    return gst_util_uint64_scale_round(nanoseconds, Video().rateNumerator,
                                       GST_SECOND * guint64(Video().rateDenominator));
}

gint64 AviVideoDevice::ToNanoseconds(qint64 units) const
{
    if (TimeFormat() != tfFrames)
        return PipelineDevice::ToNanoseconds(units);
    return gst_util_uint64_scale_round(units, GST_SECOND * guint64(Video().rateDenominator),
                                       Video().rateNumerator);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/avi_video_device.h"

AviVideoDevice::AviVideoDevice(const DeviceSettings& settings) : PipelineDevice(settings, tfFrames)
{
}

void AviVideoDevice::Ready()
{
    if (rateNumerator_ == 0)
        format_ = tfMilliseconds;
}

bool AviVideoDevice::Speaks(TMPTimeFormats format) const
{
    return PipelineDevice::Speaks(format) || (format == tfFrames && rateNumerator_ > 0);
}

qint64 AviVideoDevice::ToUnits(gint64 nanoseconds) const
{
    if (format_ != tfFrames)
        return PipelineDevice::ToUnits(nanoseconds);
    return gst_util_uint64_scale_round(nanoseconds, rateNumerator_,
                                       GST_SECOND * guint64(rateDenominator_));
}

gint64 AviVideoDevice::ToNanoseconds(qint64 units) const
{
    if (format_ != tfFrames)
        return PipelineDevice::ToNanoseconds(units);
    return gst_util_uint64_scale_round(units, GST_SECOND * guint64(rateDenominator_),
                                       rateNumerator_);
}

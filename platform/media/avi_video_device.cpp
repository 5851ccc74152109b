#include "platform/media/avi_video_device.h"

AviVideoDevice::AviVideoDevice(const DeviceSettings& settings) : PipelineDevice(settings, tfFrames) {}

void AviVideoDevice::Ready()
{
    GstPad* pad = nullptr;
    g_signal_emit_by_name(Pipeline().Element(), "get-video-pad", 0, &pad);
    if (pad) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate",
                                       &rateNumerator_, &rateDenominator_);
            gst_caps_unref(caps);
        }
        gst_object_unref(pad);
    }
    if (rateNumerator_ <= 0 || rateDenominator_ <= 0) {
        rateNumerator_ = 0;
        format_ = tfMilliseconds;
    }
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

gint64 AviVideoDevice::StepLength() const
{
    if (rateNumerator_ <= 0)
        return PipelineDevice::StepLength();
    return gst_util_uint64_scale_round(GST_SECOND, rateDenominator_, rateNumerator_);
}

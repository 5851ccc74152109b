#pragma once

#include "platform/media/pipeline_device.h"

// MPEG files and whatever else GStreamer plays, video in a window of the
// device's own. Speaks milliseconds only.
class MpegVideoDevice : public PipelineDevice {
public:
    explicit MpegVideoDevice(const DeviceSettings& settings);

protected:
    void Ready() override;

private:
    // The length the file's two ends tell: a program stream's clock, a video
    // stream's pictures; -1 when they tell none.
    gint64 EndsLength(bool programStream) const;
    gint64 ScanLength() const;
};

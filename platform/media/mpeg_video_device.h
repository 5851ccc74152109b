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
    gint64 ClockLength() const;
    gint64 ScanLength() const;
};

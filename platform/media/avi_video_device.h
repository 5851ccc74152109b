// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/pipeline_device.h"

// AVI files, shown in a video window of the device's own. Counts frames; a
// file without pictures counts milliseconds.
class AviVideoDevice : public PipelineDevice {
public:
    explicit AviVideoDevice(const DeviceSettings& settings);

protected:
    void Ready() override;
    bool Speaks(TMPTimeFormats format) const override;
    qint64 ToUnits(gint64 nanoseconds) const override;
    gint64 ToNanoseconds(qint64 units) const override;
};

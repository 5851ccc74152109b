// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/pipeline_device.h"

// MPEG files and whatever else GStreamer plays, video in a window of the
// device's own. Speaks milliseconds only.
class MpegVideoDevice : public PipelineDevice {
public:
    explicit MpegVideoDevice(const DeviceSettings& settings);

protected:
    GstElement* Build(const QString& fileName) override;
    void Ready() override;

private:
    // The file's first and last bytes, whose clock or pictures tell its
    // length and where it starts; both the whole file when it is small.
    struct Ends {
        QByteArray head;
        QByteArray tail;
        qint64 size = 0;
    };
    Ends ReadEnds() const;
    gint64 ScanLength() const;
};

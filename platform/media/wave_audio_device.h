// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/pipeline_device.h"
#include "platform/media/wav_header.h"

// WAV files. Starts in milliseconds; also counts bytes of sample data (sample
// frames times the block size), read from the file's own header, since
// GStreamer's byte positions count the file, header included.
class WaveAudioDevice : public PipelineDevice {
public:
    explicit WaveAudioDevice(const DeviceSettings& settings);
    qint64 Length() override;

protected:
    GstElement* Build(const QString& fileName) override;
    void Ready() override;
    bool Speaks(TMPTimeFormats format) const override;
    qint64 ToUnits(gint64 nanoseconds) const override;
    gint64 ToNanoseconds(qint64 units) const override;

private:
    // The file parsed and played without playbin, for samples that need no
    // decoder.
    GstElement* MakeParserPipeline(const QString& fileName) const;

    std::optional<WavLayout> layout_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/pipeline_device.h"

// MIDI files (standard and RIFF "RMID"), played by FluidSynth's own MIDI
// file player with the system's General MIDI soundfont, its sound rendered
// into a GStreamer pipeline as the sink asks for it. The length and every
// seek come from the file's tempo map. Speaks milliseconds only.
class SequencerDevice : public PipelineDevice {
public:
    explicit SequencerDevice(const DeviceSettings& settings);

protected:
    GstElement* Build(const QString& fileName) override;
    void Ready() override;
};

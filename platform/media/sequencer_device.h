#pragma once

#include "platform/media/pipeline_device.h"

// MIDI files (standard and RIFF "RMID"), synthesized by FluidSynth with the
// system's General MIDI soundfont. Speaks milliseconds only.
class SequencerDevice : public PipelineDevice {
public:
    explicit SequencerDevice(const DeviceSettings& settings);

protected:
    GstElement* Build(const QString& fileName) override;
    void Ready() override;

private:
    static void SetUpElement(GstElement* playbin, GstElement* element, gpointer device);

    QByteArray soundFont_;
};

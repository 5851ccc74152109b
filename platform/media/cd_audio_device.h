// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/pipeline_device.h"

#include <QList>

// Audio CDs through GStreamer's CD source, which reads a drive or a .cue
// disc image. Counts in packed track positions (TmsfPosition), also in
// milliseconds of the whole disc. Track moves work on the disc's table of
// contents; only the position's way in and out is packed.
class CdAudioDevice : public PipelineDevice {
public:
    explicit CdAudioDevice(const DeviceSettings& settings);

    void Previous() override;
    void Next() override;
    void Eject() override;
    TMPModes Mode() override;
    void Play() override;

protected:
    GstElement* Build(const QString& fileName) override;
    void Ready() override;
    bool Speaks(TMPTimeFormats format) const override;
    qint64 ToUnits(gint64 nanoseconds) const override;
    gint64 ToNanoseconds(qint64 units) const override;

private:
    struct Track {
        gint64 start;
        gint64 stop;
    };
    int TrackAt(gint64 nanoseconds) const; // 0-based
    QString Drive() const;

    QList<Track> tracks_;
    int firstTrack_ = 1;
    bool ejected_ = false;
};

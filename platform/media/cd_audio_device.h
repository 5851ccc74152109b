#pragma once

#include "platform/media/pipeline_device.h"

#include <QList>

// Audio CDs through GStreamer's CD source, which reads a drive or a .cue
// disc image. Counts tracks, minutes, seconds and frames (75 a second)
// within the track, packed as track + minutes·2^8 + seconds·2^16 +
// frames·2^24; also milliseconds of the whole disc.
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

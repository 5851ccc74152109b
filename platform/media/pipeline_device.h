// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/gst_helpers.h"
#include "platform/media/media_device.h"
#include "platform/media/media_pipeline.h"
#include "platform/media/playbin.h"
#include "platform/media/turn_cache.h"

#include <exception>
#include <memory>

// A media device over one GStreamer pipeline. It keeps the medium's time in
// nanoseconds and speaks milliseconds; each kind adds its own time format,
// how its pipeline is built and what it learns of the medium once it is
// ready.
class PipelineDevice : public MediaDevice {
public:
    ~PipelineDevice() override;
    void Open(const QString& fileName) final;
    bool OpenAhead(const QString& fileName) final;
    void GetReadyAhead() final;
    void TakeTurn() final;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Seek(qint64 position) override;
    TMPModes Mode() override;
    qint64 Position() override;
    qint64 Length() override;
    TMPTimeFormats TimeFormat() const override { return format_; }
    bool SetTimeFormat(TMPTimeFormats format) override;
    void Step(int direction) override;
    void Eject() override;
    QString Failure() override;
    void UpdateVideoWindow() override;

protected:
    PipelineDevice(const DeviceSettings& settings, TMPTimeFormats format);

    // The pipeline for the medium, not yet started: a playbin unless the
    // kind needs more.
    virtual GstElement* Build(const QString& fileName) { return MakePlaybin(fileName, settings_); }
    // Called once the medium is ready (prerolled).
    virtual void Ready() {}
    // The kind's own time format besides milliseconds, and conversions.
    virtual bool Speaks(TMPTimeFormats format) const { return format == tfMilliseconds; }
    virtual qint64 ToUnits(gint64 nanoseconds) const;
    virtual gint64 ToNanoseconds(qint64 units) const;
    // How far Step and Back move: a frame of a video, a second of anything
    // else.
    gint64 StepLength() const;

    MediaPipeline& Pipeline() { return *pipeline_; }
    // The medium's file as it was named at opening, made absolute.
    QString FileName() const { return fileName_; }
    gint64 PositionNs();
    gint64 LengthNs();
    // Moves there and waits; a playing medium goes on playing when `keepPlaying`.
    void SeekNs(gint64 nanoseconds, bool keepPlaying = false);

    const DeviceSettings& Settings() const { return settings_; }
    // What the medium told of its video stream once it was ready.
    const VideoStream& Video() const { return video_; }

    // What the kind learns of its medium beyond GStreamer's figures, as it
    // builds the pipeline or once the medium is ready.
    // The medium is at least this long, where GStreamer may guess it short.
    void SetKnownLength(gint64 nanoseconds) { knownLength_ = nanoseconds; }
    // The medium's length as its own stream tells it, where GStreamer's is an
    // estimate: the length, and the position stops there.
    void SetStreamLength(gint64 nanoseconds) { streamLength_ = nanoseconds; }
    // Where the medium's first picture or sound stands in GStreamer's time,
    // for a medium whose time stamps start later than 0: positions and seeks
    // count from there.
    void SetMediumStart(gint64 nanoseconds) { mediumStart_ = nanoseconds; }
    // Where every seek tells the medium to end, for a medium GStreamer would
    // play past its end.
    void SetMediumEnd(gint64 nanoseconds) { mediumEnd_ = nanoseconds; }

private:
    // Of opening, all that comes before the sound output and the window.
    void GetReady();
    // Reads the bus once a turn of the event loop (TurnCache).
    void Refresh();
    // Asks GStreamer for the position once a turn of the event loop.
    void AskPosition();
    // The medium played to its end or failed, as the bus last told.
    bool StoppedByItself() const;

    const DeviceSettings settings_;
    TMPTimeFormats format_;
    gint64 knownLength_ = -1;  // -1 while only GStreamer's figure is known
    gint64 streamLength_ = -1; // -1 when the stream tells none
    gint64 mediumStart_ = 0;
    gint64 mediumEnd_ = -1; // -1 for the medium's own end
    VideoStream video_;
    std::unique_ptr<MediaPipeline> pipeline_;
    QString fileName_;
    qint64 fileSize_ = -1; // at opening; -1 when the name is no regular file
    gint64 lastPosition_ = 0;
    bool paused_ = false;
    // Where the video shows: the player's window, unless a sink was named.
    VideoOutput* videoOutput_ = nullptr;
    int showing_ = 0; // the window's number for this medium's frames
    // Of an opening in two steps: the medium is ready but for its turn, or
    // what failed on the way there.
    bool readyAhead_ = false;
    std::exception_ptr failedAhead_;
    TurnCache turn_;
};

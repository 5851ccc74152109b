// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <gst/gst.h>
#include <mutex>
#include <vector>

// One GStreamer pipeline owned from start to end: state changes that wait
// with a bound, the bus read on the caller's thread when asked, and a
// teardown that leaves nothing behind (state NULL, bus flushed, every
// reference dropped).
class MediaPipeline {
public:
    // Every wait for a state change or a seek ends after this.
    static constexpr GstClockTime StateWait = 10 * GST_SECOND;

    // Takes over the caller's reference, floating or not; GStreamer was made
    // ready (InitGStreamer) to build it.
    explicit MediaPipeline(GstElement* pipeline);
    ~MediaPipeline();
    MediaPipeline(const MediaPipeline&) = delete;
    MediaPipeline& operator=(const MediaPipeline&) = delete;

    GstElement* Element() const { return pipeline_; }

    // Brings the pipeline to PAUSED and waits; raises EMCIDeviceError with
    // GStreamer's text when it cannot.
    void Pause();
    // Sets the pipeline on its way to PAUSED and returns at once; the next
    // Pause waits for it.
    void StartPause();
    // Returns at once, but for the first Play of a medium held ready, which
    // waits the few milliseconds its sound output takes to start anew.
    void Play();
    // A playbin ready without its sound sink (MakeSoundOutputPlace) takes it
    // now, and waits for it to preroll; nothing for any other pipeline.
    void JoinSoundOutput();
    void Shutdown(); // back to NULL: the medium and its output are released
    // Back to NULL for good. A sound sink that has played stays, with its
    // stream, for the next medium (KeepSoundOutput).
    void Close();
    // A flushing, accurate seek; waits for the pipeline to settle there. The
    // medium then ends at `stop`, or at its own end when that is -1.
    void Seek(gint64 nanoseconds, gint64 stop = -1);

    // Waits, within the bound, for the medium to play to its end; false when
    // it failed or took too long.
    bool WaitForEnd();

    bool Playing() const { return target_ == GST_STATE_PLAYING; }
    // The way to PAUSED has ended, well or not: waiting for it takes no time.
    bool Prerolled() const;
    gint64 Position();     // -1 when unknown
    gint64 Duration();     // -1 while unknown; as known at the last Drain
    GstMessage* TakeToc(); // the medium's table of contents, or null

    // Reads what the pipeline posted since the last call.
    void Drain();
    bool Ended() const { return ended_; }
    void SetEnded() { ended_ = true; }
    // The first error the pipeline reported, in GStreamer's words; empty while
    // all is well.
    QString Failure() const { return failure_; }
    // Says why the player itself refused a part of the medium as GStreamer
    // set it up; when the pipeline then fails, the first reason given is its
    // error. Any thread may call it.
    void Refuse(const QString& why);

private:
    static QString NoAnswer();
    void WaitForState();
    void JoinKeptSoundOutput();
    void RenewSoundStreams();
    void FindSinks();
    void DropSinks();
    void Handle(GstMessage* message); // takes the message
    void Missing(GstMessage* message);
    // Some sink plays a stream of pictures out.
    bool ShowsPictures() const;
    // Waits up to `wait` (a second at most) for the words of an error not yet posted.
    [[noreturn]] void Raise(const QString& fallback, GstClockTime wait);
    static GstBusSyncReply Filter(GstBus* bus, GstMessage* message, gpointer);

    GstElement* pipeline_;
    GstBus* bus_;
    GstState target_ = GST_STATE_NULL;
    bool fromNothing_ = false; // on the way to PAUSED from NULL
    bool played_ = false;
    // When the last preroll from nothing made the sound server's streams, in
    // monotonic microseconds, while they have not played since; else 0.
    gint64 soundMadeAt_ = 0;
    // Where the last seek put the medium and told it to end: where a renewed
    // preroll goes back to.
    gint64 start_ = 0;
    gint64 stop_ = -1;
    bool ended_ = false;
    gint64 duration_ = -1; // -1 until asked, and again when GStreamer learns better
    QString failure_;
    QStringList missing_;         // the decoders GStreamer looked for in vain
    bool missingPicture_ = false; // one of them for a stream of pictures
    std::mutex refusalMutex_;
    QString refusal_;
    GstMessage* toc_ = nullptr;
    // The elements that play the medium out, found once it is ready: asking
    // a playbin for its position walks every bin down to them, several times
    // the work of asking them, and the monitor asks twice every 10 ms.
    std::vector<GstElement*> sinks_;
    // Asked again and again: a new query is a new structure each 10 ms.
    GstQuery* positionQuery_ = gst_query_new_position(GST_FORMAT_TIME);
};

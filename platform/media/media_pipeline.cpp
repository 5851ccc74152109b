// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/media_pipeline.h"

#include "platform/base/errors.h"
#include "platform/media/autoplug_guard.h"
#include "platform/media/gst_helpers.h"
#include "platform/media/sound_output.h"

#include <algorithm>
#include <gst/audio/gstaudiobasesink.h>
#include <gst/pbutils/pbutils.h>

MediaPipeline::MediaPipeline(GstElement* pipeline)
    : pipeline_(pipeline), bus_(gst_element_get_bus(pipeline_))
{
    if (g_object_is_floating(pipeline_))
        gst_object_ref_sink(pipeline_);
    gst_bus_set_sync_handler(bus_, Filter, nullptr, nullptr);
    GuardAutoplugging(*this);
}

MediaPipeline::~MediaPipeline()
{
    DropSinks();
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    g_signal_handlers_disconnect_by_data(pipeline_, this);
    gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
    gst_bus_set_flushing(bus_, TRUE);
    if (toc_)
        gst_message_unref(toc_);
    gst_query_unref(positionQuery_);
    gst_object_unref(bus_);
    gst_object_unref(pipeline_);
}

// Runs on GStreamer's threads as messages are posted. Only what the player
// reads is kept; state changes, tags and quality reports are dropped at once
// so that the bus cannot fill up while nobody asks.
GstBusSyncReply MediaPipeline::Filter(GstBus*, GstMessage* message, gpointer)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_TOC:
    case GST_MESSAGE_DURATION_CHANGED: return GST_BUS_PASS;
    case GST_MESSAGE_ELEMENT:
        if (gst_is_missing_plugin_message(message))
            return GST_BUS_PASS;
        break;
    default: break;
    }
    // A dropped message is the handler's to free; it holds its sender.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void MediaPipeline::Refuse(const QString& why)
{
    const std::lock_guard lock(refusalMutex_);
    if (refusal_.isEmpty())
        refusal_ = why;
}

void MediaPipeline::Drain()
{
    while (GstMessage* message = gst_bus_pop(bus_))
        Handle(message);
}

void MediaPipeline::Handle(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: ended_ = true; break;
    case GST_MESSAGE_ERROR:
        if (failure_.isEmpty()) {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            failure_ = QString::fromUtf8(error->message);
            // The debug detail names GStreamer's sources and elements: of use
            // to whoever reads the program's output, not to the user.
            qWarning("%s\n%s", error->message, debug ? debug : "");
            g_error_free(error);
            g_free(debug);
        }
        break;
    case GST_MESSAGE_ELEMENT: Missing(message); break;
    case GST_MESSAGE_DURATION_CHANGED: duration_ = -1; break;
    case GST_MESSAGE_TOC:
        if (toc_)
            gst_message_unref(toc_);
        toc_ = gst_message_ref(message);
        break;
    default: break;
    }
    gst_message_unref(message);
}

// A missing decoder's name as the user knows it. A stream of a kind its
// container does not know is called after the container's own code for it,
// as "VP90 video decoder", where GStreamer would say "video/x-avi-unknown
// decoder".
void MediaPipeline::Missing(GstMessage* message)
{
    const GstStructure* structure = gst_message_get_structure(message);
    const GstCaps* caps = nullptr;
    if (const GValue* detail = gst_structure_get_value(structure, "detail");
        detail && GST_VALUE_HOLDS_CAPS(detail))
        caps = gst_value_get_caps(detail);
    QString name;
    if (caps && !gst_caps_is_empty(caps) && !gst_caps_is_any(caps)) {
        const GstStructure* stream = gst_caps_get_structure(caps, 0);
        const QString type = QString::fromUtf8(gst_structure_get_name(stream));
        const bool picture =
            type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("image/"));
        missingPicture_ = missingPicture_ || picture;
        int code = 0;
        if (type.endsWith(QLatin1String("-unknown"))
            && gst_structure_get_int(stream, "fourcc", &code)) {
            const char bytes[] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24)};
            const QByteArray fourcc = QByteArray(bytes, sizeof bytes).trimmed();
            if (std::all_of(fourcc.begin(), fourcc.end(), [](char c) { return c > 32 && c < 127; }))
                name = QStringLiteral("%1 %2 decoder")
                           .arg(QString::fromLatin1(fourcc),
                                picture ? QLatin1String("video") : QLatin1String("audio"));
        }
    }
    if (name.isEmpty()) {
        gchar* description = gst_missing_plugin_message_get_description(message);
        name = QString::fromUtf8(description);
        g_free(description);
    }
    // A medium that plays without one of its streams says so to whoever
    // reads the program's output.
    qWarning("%s is not installed", qPrintable(name));
    missing_ << name;
}

GstMessage* MediaPipeline::TakeToc()
{
    Drain();
    return std::exchange(toc_, nullptr);
}

void MediaPipeline::Raise(const QString& fallback, GstClockTime wait)
{
    Drain();
    // What was refused leaves GStreamer nothing to play with, and it would
    // only say that it found nothing to play with.
    {
        const std::lock_guard lock(refusalMutex_);
        if (!refusal_.isEmpty())
            RaiseMediaError(refusal_);
    }
    // A state change can fail a moment before the element that failed has
    // posted its error; its words are worth that moment.
    if (failure_.isEmpty() && missing_.isEmpty()) {
        if (GstMessage* error = gst_bus_timed_pop_filtered(
                bus_, qMin<GstClockTime>(wait, GST_SECOND), GST_MESSAGE_ERROR))
            Handle(error);
    }
    // A missing decoder makes GStreamer say only that a plug-in is missing;
    // the user needs to know which one.
    if (!missing_.isEmpty())
        RaiseMediaError(missing_.join(QStringLiteral(", ")) + QStringLiteral(" is not installed"));
    RaiseMediaError(failure_.isEmpty() ? fallback : failure_);
}

QString MediaPipeline::NoAnswer()
{
    return QStringLiteral("The device did not answer within %1 seconds")
        .arg(StateWait / GST_SECOND);
}

void MediaPipeline::WaitForState()
{
    const GstClockTime start = gst_util_get_timestamp();
    const GstStateChangeReturn result =
        gst_element_get_state(pipeline_, nullptr, nullptr, StateWait);
    // The user waits no longer for the error's words than for the medium.
    const GstClockTime left = StateWait - qMin(StateWait, gst_util_get_timestamp() - start);
    switch (result) {
    case GST_STATE_CHANGE_SUCCESS:
    case GST_STATE_CHANGE_NO_PREROLL:
        Drain();
        if (!failure_.isEmpty())
            Raise({}, 0);
        if (sinks_.empty())
            FindSinks();
        // GStreamer plays what it can decode and leaves out the rest: a
        // video whose picture no decoder takes would play its sound alone,
        // with no word of why.
        if (missingPicture_ && !ShowsPictures())
            Raise({}, 0);
        return;
    case GST_STATE_CHANGE_ASYNC: Raise(NoAnswer(), left);
    default: Raise(QStringLiteral("Unknown error code"), left);
    }
}

// A sink kept from the medium before, or put into a playbin's place
// (HeldSoundOutput), prerolls after the pipeline stands in PAUSED without it,
// and joins the pipeline's state changes once it has.
void MediaPipeline::JoinKeptSoundOutput()
{
    GstElement* sink = HeldSoundOutput(pipeline_);
    if (!sink)
        return;
    const GstClockTime start = gst_util_get_timestamp();
    GstStateChangeReturn result;
    // In slices, so that an error on the way ends the wait.
    while ((result = gst_element_get_state(sink, nullptr, nullptr, 10 * GST_MSECOND))
               == GST_STATE_CHANGE_ASYNC
           && failure_.isEmpty() && gst_util_get_timestamp() - start < StateWait)
        Drain();
    gst_element_set_locked_state(sink, FALSE);
    gst_object_unref(sink);
    if (result != GST_STATE_CHANGE_SUCCESS)
        Raise(NoAnswer(), 0);
}

void MediaPipeline::JoinSoundOutput()
{
    if (!FillSoundOutputPlace(pipeline_))
        return;
    JoinKeptSoundOutput();
    DropSinks();
    WaitForState(); // and the sinks are found anew
    soundMadeAt_ = g_get_monotonic_time();
}

void MediaPipeline::StartPause()
{
    if (target_ == GST_STATE_NULL) {
        start_ = 0;
        stop_ = -1;
        fromNothing_ = true;
    }
    target_ = GST_STATE_PAUSED;
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

bool MediaPipeline::Prerolled() const
{
    return gst_element_get_state(pipeline_, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC;
}

void MediaPipeline::Pause()
{
    // Asked again while a preroll from nothing is under way, GStreamer takes
    // a failure already met for none and starts the way anew, which can wait
    // out the whole bound: a damaged file then said only that the device
    // did not answer.
    if (!fromNothing_)
        StartPause();
    WaitForState();
    if (std::exchange(fromNothing_, false)) {
        JoinKeptSoundOutput();
        soundMadeAt_ = g_get_monotonic_time();
    }
}

void MediaPipeline::Play()
{
    // Streams played the moment they were made start as late as they sat,
    // which is sooner than new ones could come: PipeWire's pulse server takes
    // 25-35 ms to make them, and a play list plays each entry as soon as it
    // has opened, so renewing there would only widen the gap between entries.
    constexpr gint64 FreshStreams = 5 * G_TIME_SPAN_MILLISECOND;
    const gint64 madeAt = std::exchange(soundMadeAt_, 0);
    if (madeAt != 0 && !ended_ && g_get_monotonic_time() - madeAt > FreshStreams)
        RenewSoundStreams();
    target_ = GST_STATE_PLAYING;
    played_ = true;
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

// GStreamer's pulse sink makes its stream on the sound server as the medium
// prerolls, corked, and takes its clock from libpulse's time for that stream.
// libpulse (16, on PulseAudio and on PipeWire's pulse server alike) counts a
// stream that was made corked and has never run in wall time from its
// making, so at PLAYING the sink believes it stands as far into the stream as
// the medium sat ready, writes its first samples there, and the server plays
// silence up to them: a file opened and played ten seconds later sounded ten
// seconds late. A stream that has run once keeps its time right through
// every pause. Neither another clock (the sink maps it to the stream's time)
// nor a flushing seek (the stream stays) helps; a stream made just before
// PLAYING does. So the audio sinks alone go back to READY, which ends their
// streams, and the medium prerolls again where it stood, which makes new
// ones: a few milliseconds, where prerolling the whole pipeline again would
// open the file and find its decoders anew.
void MediaPipeline::RenewSoundStreams()
{
    bool renewed = false;
    for (GstElement* sink : sinks_) {
        if (!GST_IS_AUDIO_BASE_SINK(sink))
            continue;
        gst_element_set_state(sink, GST_STATE_READY);
        gst_element_set_state(sink, GST_STATE_PAUSED);
        renewed = true;
    }
    if (renewed)
        Seek(start_, stop_);
}

void MediaPipeline::Shutdown()
{
    DropSinks(); // a pipeline may be built anew on its way back up
    target_ = GST_STATE_NULL;
    // A kept sink that never joined goes down with the rest.
    if (GstElement* held = HeldSoundOutput(pipeline_)) {
        gst_element_set_locked_state(held, FALSE);
        gst_object_unref(held);
    }
    gst_element_set_state(pipeline_, GST_STATE_NULL);
}

void MediaPipeline::Close()
{
    // A stream made and never played starts late by as long as it waited
    // (RenewSoundStreams): only one that has played is worth keeping. And
    // only from a medium that stands still, stopped or at its end: pausing
    // the sink of one that plays on would set the pipeline waiting for the
    // sink to preroll anew, on a thread of GStreamer's that holds the
    // pipeline for as long.
    if (played_ && failure_.isEmpty() && (!Playing() || ended_))
        KeepSoundOutput(pipeline_);
    Shutdown();
}

void MediaPipeline::Seek(gint64 nanoseconds, gint64 stop)
{
    ended_ = false;
    start_ = nanoseconds;
    stop_ = stop;
    if (!gst_element_seek(pipeline_, 1.0, GST_FORMAT_TIME,
                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, nanoseconds,
                          stop < 0 ? GST_SEEK_TYPE_NONE : GST_SEEK_TYPE_SET, stop))
        Raise(QStringLiteral("The device cannot move to that position"), GST_SECOND);
    WaitForState();
}

bool MediaPipeline::WaitForEnd()
{
    if (GstMessage* message = gst_bus_timed_pop_filtered(
            bus_, StateWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        ended_ = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        gst_message_unref(message);
    }
    return ended_;
}

void MediaPipeline::FindSinks()
{
    sinks_ = FindElements(pipeline_, [](GstElement* element) {
        return !GST_IS_BIN(element) && GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK);
    });
}

bool MediaPipeline::ShowsPictures() const
{
    return std::any_of(sinks_.begin(), sinks_.end(), [](GstElement* sink) {
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
        const bool pictures =
            caps && !gst_caps_is_empty(caps)
            && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
        if (caps)
            gst_caps_unref(caps);
        if (pad)
            gst_object_unref(pad);
        return pictures;
    });
}

void MediaPipeline::DropSinks()
{
    for (GstElement* sink : sinks_)
        gst_object_unref(sink);
    sinks_.clear();
}

gint64 MediaPipeline::Position()
{
    // As a bin answers: the furthest any of its sinks has played.
    gint64 furthest = -1;
    for (GstElement* sink : sinks_) {
        gint64 position = -1;
        if (gst_element_query(sink, positionQuery_)) {
            gst_query_parse_position(positionQuery_, nullptr, &position);
            furthest = qMax(furthest, position);
        }
    }
    if (furthest < 0 && !gst_element_query_position(pipeline_, GST_FORMAT_TIME, &furthest))
        furthest = -1;
    return furthest;
}

gint64 MediaPipeline::Duration()
{
    // The monitor asks for the length many times a second; GStreamer says
    // on the bus when it has a new one.
    if (duration_ < 0 && !gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration_))
        duration_ = -1;
    return duration_;
}

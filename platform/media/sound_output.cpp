// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/sound_output.h"

#include "platform/media/gst_helpers.h"

#include <QTimer>

#include <utility>

namespace {

// The sink's name in its pipeline, by which it is found again.
constexpr char SinkName[] = "sound-output";
// The description the sink was made from, kept on it.
constexpr char DescriptionKey[] = "sink-description";

// Pipelines are built and taken down on the program's main thread alone.
GstElement* keptSink = nullptr;

void LetGoOfKeptSink()
{
    if (!keptSink)
        return;
    gst_element_set_locked_state(keptSink, FALSE);
    gst_element_set_state(keptSink, GST_STATE_NULL);
    gst_object_unref(std::exchange(keptSink, nullptr));
}

// The kept sink when it was made from the description, held out of state
// changes; else null, and the kept one is let go.
GstElement* TakeKeptSink(const QString& description)
{
    if (keptSink
        && description.toUtf8()
               == static_cast<const char*>(g_object_get_data(G_OBJECT(keptSink), DescriptionKey)))
        return std::exchange(keptSink, nullptr);
    LetGoOfKeptSink();
    return nullptr;
}

// Pauses the sink, which corks its stream on the server, and holds it out of
// its pipeline's state changes; false, and nothing held, when it cannot
// pause at once.
bool Park(GstElement* sink)
{
    gst_element_set_locked_state(sink, TRUE);
    GstState state = GST_STATE_NULL;
    if (gst_element_set_state(sink, GST_STATE_PAUSED) == GST_STATE_CHANGE_SUCCESS
        && gst_element_get_state(sink, &state, nullptr, 0) == GST_STATE_CHANGE_SUCCESS
        && state == GST_STATE_PAUSED)
        return true;
    gst_element_set_locked_state(sink, FALSE);
    return false;
}

GstElement* MakeSoundSink(const QString& description)
{
    GstElement* sink = description.isEmpty() ? MakeElement("autoaudiosink") : MakeSink(description);
    gst_element_set_name(sink, SinkName);
    g_object_set_data_full(G_OBJECT(sink), DescriptionKey,
                           g_strdup(description.toUtf8().constData()), g_free);
    return sink;
}

} // namespace

bool AddSoundOutput(GstElement* pipeline, GstElement* from, const QString& sinkDescription)
{
    GstElement* convert = AddElement(pipeline, MakeElement("audioconvert"));
    GstElement* resample = AddElement(pipeline, MakeElement("audioresample"));
    GstElement* kept = TakeKeptSink(sinkDescription);
    GstElement* sink = AddElement(pipeline, kept ? kept : MakeSoundSink(sinkDescription));
    if (kept)
        gst_object_unref(kept); // the pipeline holds it now
    if (!gst_element_link_many(from, convert, resample, sink, nullptr)) {
        // The caller drops the pipeline as it stands, in NULL.
        if (kept) {
            gst_element_set_locked_state(sink, FALSE);
            gst_element_set_state(sink, GST_STATE_NULL);
        }
        return false;
    }
    if (kept) {
        // Kept flushing (Park), the sink still stands at the end of the
        // medium before, or where it stopped: the flush's end readies it for
        // this one, from its start.
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_send_event(pad, gst_event_new_flush_stop(TRUE));
        gst_object_unref(pad);
    }
    return true;
}

void KeepSoundOutput(GstElement* pipeline)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), SinkName);
    if (sink && Park(sink)) {
        gst_bin_remove(GST_BIN(pipeline), sink);
        // A paused sink holds the thread that feeds it until it plays, and
        // the pipeline could not take that thread down. Flushed in the
        // pipeline, the sink would set the pipeline waiting for it anew.
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_send_event(pad, gst_event_new_flush_start());
        gst_object_unref(pad);
        LetGoOfKeptSink();
        keptSink = sink;
        QTimer::singleShot(0, LetGoOfKeptSink);
    } else if (sink) {
        gst_object_unref(sink);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
}

GstElement* HeldSoundOutput(GstElement* pipeline)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), SinkName);
    if (sink && !GST_ELEMENT_IS_LOCKED_STATE(sink))
        gst_clear_object(&sink);
    return sink;
}

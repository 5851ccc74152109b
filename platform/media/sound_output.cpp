// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/sound_output.h"

#include "platform/media/gst_helpers.h"

#include <QByteArray>
#include <QHash>
#include <QTimer>

#include <gst/audio/gstaudiobasesink.h>
#include <mutex>
#include <utility>

namespace {

// The sink's name in its pipeline, by which it is found again.
constexpr char SinkName[] = "sound-output";
// The description the sink was made from, kept on it, and on a place for a
// sink the description of the sink it waits for.
constexpr char DescriptionKey[] = "sink-description";
// A playbin's place for its sink, found by its name, and what stands in
// there meanwhile.
constexpr char PlaceName[] = "sound-output-place";
constexpr char StandInName[] = "stand-in";
// On the place: the probe that holds the sound back at its entrance.
constexpr char BlockKey[] = "sound-block";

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

void SetDescription(GstElement* element, const QString& description)
{
    g_object_set_data_full(G_OBJECT(element), DescriptionKey,
                           g_strdup(description.toUtf8().constData()), g_free);
}

// GStreamer's pulse sink, asked which formats it takes before it has a
// stream, makes a stream on the server only to ask it, and every new sink
// asks: a second stream for each one it plays, 12-15 ms on PipeWire's pulse
// server, at every video's turn and every first Play. The answer is the
// server's output's and stays with it, so the first one a sink gets from its
// server answers for every later sink of the same description. Should the
// server's output change its format meanwhile, the server converts the
// sound once more, from the format it had.
struct SinkFormats {
    std::mutex lock;
    QHash<QByteArray, GstCaps*> byDescription; // held for the process's life
};
SinkFormats sinkFormats;
// Set while a sink is asked for itself, on the thread that asks.
thread_local bool askingSink = false;

// The formats that sinks of the description take, with a reference; null
// while this sink cannot tell.
GstCaps* FormatsFor(GstPad* pad, const QByteArray& description)
{
    {
        const std::lock_guard<std::mutex> guard(sinkFormats.lock);
        if (GstCaps* formats = sinkFormats.byDescription.value(description))
            return gst_caps_ref(formats);
    }
    askingSink = true;
    GstCaps* formats = gst_pad_query_caps(pad, nullptr);
    askingSink = false;
    // A sink that has not reached its server answers with the formats of its
    // kind, every one it could take.
    GstCaps* ofItsKind = gst_pad_get_pad_template_caps(pad);
    const bool fromServer = !gst_caps_is_empty(formats) && !gst_caps_is_equal(formats, ofItsKind);
    gst_caps_unref(ofItsKind);
    if (!fromServer) {
        gst_caps_unref(formats);
        return nullptr;
    }
    const std::lock_guard<std::mutex> guard(sinkFormats.lock);
    GstCaps*& kept = sinkFormats.byDescription[description];
    if (!kept)
        kept = gst_caps_ref(formats);
    return formats;
}

GstPadProbeReturn AnswerFormatQuery(GstPad* pad, GstPadProbeInfo* info, gpointer description)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    const bool asksFormats = GST_QUERY_TYPE(query) == GST_QUERY_CAPS;
    if (askingSink || !(asksFormats || GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS))
        return GST_PAD_PROBE_OK;
    GstCaps* formats = FormatsFor(pad, static_cast<const char*>(description));
    if (!formats)
        return GST_PAD_PROBE_OK;
    GstCaps* asked = nullptr;
    if (asksFormats) {
        gst_query_parse_caps(query, &asked);
        GstCaps* answer = asked ? gst_caps_intersect_full(asked, formats, GST_CAPS_INTERSECT_FIRST)
                                : gst_caps_ref(formats);
        gst_query_set_caps_result(query, answer);
        gst_caps_unref(answer);
    } else {
        gst_query_parse_accept_caps(query, &asked);
        gst_query_set_accept_caps_result(query, gst_caps_is_subset(asked, formats));
    }
    gst_caps_unref(formats);
    return GST_PAD_PROBE_HANDLED;
}

// The question comes to the sink element itself, which checks each format
// it is given, so it is answered there, inside the bin a sink is made in.
void AnswerFormatsAt(GstElement* element, const char* description)
{
    if (!GST_IS_AUDIO_BASE_SINK(element))
        return;
    GstPad* pad = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
        AnswerFormatQuery, g_strdup(description), g_free);
    gst_object_unref(pad);
}

void AnswerFormatsInBin(GstBin*, GstBin*, GstElement* element, gpointer description)
{
    AnswerFormatsAt(element, static_cast<const char*>(description));
}

void AnswerFormatsOfElement(const GValue* element, gpointer description)
{
    AnswerFormatsAt(GST_ELEMENT(g_value_get_object(element)),
                    static_cast<const char*>(description));
}

void FreeDescription(gpointer description, GClosure*)
{
    g_free(description);
}

GstElement* MakeSoundSink(const QString& description)
{
    GstElement* sink = description.isEmpty() ? MakeElement("autoaudiosink") : MakeSink(description);
    gst_element_set_name(sink, SinkName);
    SetDescription(sink, description);
    const QByteArray key = description.toUtf8();
    // autoaudiosink makes its sink on its way to READY.
    g_signal_connect_data(sink, "deep-element-added", G_CALLBACK(AnswerFormatsInBin),
                          g_strdup(key.constData()), FreeDescription, GConnectFlags{});
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(sink));
    gst_iterator_foreach(elements, AnswerFormatsOfElement, const_cast<char*>(key.constData()));
    gst_iterator_free(elements);
    return sink;
}

GstPadProbeReturn HoldBack(GstPad*, GstPadProbeInfo*, gpointer)
{
    return GST_PAD_PROBE_OK;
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

GstElement* MakeSoundOutputPlace(const QString& sinkDescription)
{
    GstElement* place = gst_bin_new(PlaceName);
    SetDescription(place, sinkDescription);
    GstElement* convert = AddElement(place, MakeElement("audioconvert"));
    GstElement* resample = AddElement(place, MakeElement("audioresample"));
    // A sink in the place from the start makes the place a sink to playbin,
    // whose end waits for every sink's; one that never waits to preroll lets
    // the medium stand ready without it.
    GstElement* standIn = MakeElement("fakesink");
    gst_element_set_name(standIn, StandInName);
    AddElement(place, standIn);
    g_object_set(standIn, "async", FALSE, "sync", FALSE, nullptr);
    gst_element_link_many(convert, resample, standIn, nullptr);
    GstPad* entrance = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(place, gst_ghost_pad_new("sink", entrance));
    // Held back before it is converted, the sound is converted for the sink
    // that comes, whatever it takes.
    const gulong block = gst_pad_add_probe(entrance, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, HoldBack,
                                           nullptr, nullptr);
    g_object_set_data(G_OBJECT(place), BlockKey, reinterpret_cast<gpointer>(block));
    gst_object_unref(entrance);
    return place;
}

bool FillSoundOutputPlace(GstElement* pipeline)
{
    GstElement* place = gst_bin_get_by_name(GST_BIN(pipeline), PlaceName);
    GstElement* standIn = place ? gst_bin_get_by_name(GST_BIN(place), StandInName) : nullptr;
    if (!standIn) { // no place, or filled already
        if (place)
            gst_object_unref(place);
        return false;
    }
    const auto release = [&] {
        gst_object_unref(standIn);
        gst_object_unref(place);
    };
    GstElement* sink = nullptr;
    try {
        sink = MakeSoundSink(QString::fromUtf8(
            static_cast<const char*>(g_object_get_data(G_OBJECT(place), DescriptionKey))));
    } catch (...) {
        release();
        throw;
    }
    GstPad* standInPad = gst_element_get_static_pad(standIn, "sink");
    GstPad* exit = gst_pad_get_peer(standInPad);
    gst_pad_unlink(exit, standInPad);
    gst_object_unref(standInPad);
    // The sink goes in before the stand-in leaves, so that the place is a
    // sink throughout; in the pipeline, its failures go to the pipeline's bus.
    gst_element_set_locked_state(sink, TRUE);
    gst_bin_add(GST_BIN(place), sink);
    gst_element_set_state(standIn, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(place), standIn);
    GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(exit, sinkPad);
    gst_object_unref(sinkPad);
    gst_object_unref(exit);
    gst_element_set_state(sink, GST_STATE_PAUSED);
    GstPad* ghost = gst_element_get_static_pad(place, "sink");
    GstPad* entrance = gst_ghost_pad_get_target(GST_GHOST_PAD(ghost));
    gst_pad_remove_probe(entrance,
                         reinterpret_cast<gulong>(g_object_get_data(G_OBJECT(place), BlockKey)));
    gst_object_unref(entrance);
    gst_object_unref(ghost);
    release();
    return true;
}

void KeepSoundOutput(GstElement* pipeline)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), SinkName);
    // Only a sink of AddSoundOutput's is kept. One of a playbin's place,
    // moved on, read a time of years from PipeWire's pulse server as soon as
    // it played again, and libpulse, which keeps a stream's time from going
    // back, held it there: the pipeline it went to waited for good.
    if (sink && GST_OBJECT_PARENT(sink) == GST_OBJECT(pipeline) && Park(sink)) {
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/playbin.h"

#include "platform/media/gst_helpers.h"
#include "platform/media/sound_output.h"
#include "platform/media/video_output.h"

// Builds the playbin for a file and, once it has prerolled, reads from it whether there is video
// and at what frame rate. The sinks are set before the playbin is returned, so they are in place
// when it starts. The rate comes from the video pad's negotiated caps, hence the wait for preroll.
GstElement* MakePlaybin(const QString& fileName, const DeviceSettings& settings)
{
    const QByteArray uri = FileUri(fileName);
    // Sinking the floating reference makes this function the owner until it returns, so the catch
    // block must release it.
    GstElement* playbin = GST_ELEMENT(gst_object_ref_sink(MakeElement("playbin")));
    g_object_set(playbin, "uri", uri.constData(), nullptr);
    // The player sets no volume, and GStreamer 1.22's playbin never frees the
    // volume element it adds for one.
    GParamSpec* flags = g_object_class_find_property(G_OBJECT_GET_CLASS(playbin), "flags");
    const GFlagsValue* softVolume =
        g_flags_get_value_by_nick(G_PARAM_SPEC_FLAGS(flags)->flags_class, "soft-volume");
    guint playFlags = 0;
    g_object_get(playbin, "flags", &playFlags, nullptr);
    // Only this bit is cleared; playbin's other default flags stay.
    g_object_set(playbin, "flags", playFlags & ~softVolume->value, nullptr);
    try {
        g_object_set(playbin, "audio-sink", MakeSoundOutputPlace(settings.audioSink), nullptr);
        if (!settings.videoSink.isEmpty())
            g_object_set(playbin, "video-sink", MakeSink(settings.videoSink), nullptr);
        else if (settings.videoOutput)
            g_object_set(playbin, "video-sink", settings.videoOutput->MakeSink(), nullptr);
    } catch (...) {
        gst_object_unref(playbin);
        throw;
    }
    return playbin;
}

VideoStream ProbeVideoStream(GstElement* pipeline)
{
    VideoStream stream;
    if (!g_signal_lookup("get-video-pad", G_OBJECT_TYPE(pipeline)))
        return stream;
    GstPad* pad = nullptr;
    g_signal_emit_by_name(pipeline, "get-video-pad", 0, &pad);
    if (!pad)
        return stream;
    stream.present = true;
    // Without caps yet, the stream counts as present with the rate 0/1.
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate",
                                   &stream.rateNumerator, &stream.rateDenominator);
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
    // A variable frame rate is given as 0/1.
    if (stream.rateNumerator <= 0 || stream.rateDenominator <= 0) {
        // StepLength checks only for a zero numerator: 25/0 left as it is would give steps of 0
        // ns, while 0/1 gives one second.
        stream.rateNumerator = 0;
        stream.rateDenominator = 1;
    }
    return stream;
}

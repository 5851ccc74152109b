// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/autoplug_guard.h"

#include "platform/media/media_pipeline.h"

#include <cstring>

namespace {

const QLatin1String ListingRefused(
    "The file is a play list or a streaming manifest: the player plays media files, never "
    "what a file refers to");

// The media types GStreamer's typefinding gives to lists of media elsewhere
// that no element follows, and that it would call a missing decoder.
gboolean ContinueWith(GstElement*, GstPad*, GstCaps* caps, MediaPipeline* pipeline)
{
    static const char* const listings[] = {"text/uri-list", "application/sdp", "application/smil"};
    if (!gst_caps_is_empty(caps) && !gst_caps_is_any(caps)) {
        const gchar* type = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        for (const char* listing : listings)
            if (g_str_equal(type, listing))
                pipeline->Refuse(ListingRefused);
    }
    return TRUE;
}

// Elements that fetch from the network or follow a manifest, whatever media
// type they claim, by GStreamer's own classes of elements.
int Select(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, MediaPipeline* pipeline)
{
    enum { Try, Expose, Skip }; // GstAutoplugSelectResult, which no header declares
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass && (strstr(klass, "Network") || strstr(klass, "Adaptive"))) {
        pipeline->Refuse(ListingRefused);
        return Skip;
    }
    return Try;
}

// Runs on GStreamer's threads as elements are made, anywhere in the pipeline.
void GuardAutoplugger(GstBin*, GstBin*, GstElement* element, MediaPipeline* pipeline)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory
        || !(g_str_equal(GST_OBJECT_NAME(factory), "decodebin")
             || g_str_equal(GST_OBJECT_NAME(factory), "parsebin")))
        return;
    g_signal_connect(element, "autoplug-continue", G_CALLBACK(ContinueWith), pipeline);
    g_signal_connect(element, "autoplug-select", G_CALLBACK(Select), pipeline);
}

} // namespace

void GuardAutoplugging(MediaPipeline& pipeline)
{
    g_signal_connect(pipeline.Element(), "deep-element-added", G_CALLBACK(GuardAutoplugger),
                     &pipeline);
}

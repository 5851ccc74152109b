// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/media_device.h"

#include <gst/gst.h>

// The playbin the devices play files through, and what it tells of the
// medium's video once it is ready.

// A playbin for the file, not yet started, with the sinks the settings name:
// the player's video window unless a video sink is named. Its sound sink
// comes once it is ready (MakeSoundOutputPlace).
GstElement* MakePlaybin(const QString& fileName, const DeviceSettings& settings);

// The medium's video stream as a ready pipeline tells it; only a playbin
// tells one, other pipelines carry sound.
struct VideoStream {
    bool present = false;
    // Frames a rateDenominator seconds; 0 for a variable rate or no pictures.
    int rateNumerator = 0;
    int rateDenominator = 1;
};
VideoStream ProbeVideoStream(GstElement* pipeline);

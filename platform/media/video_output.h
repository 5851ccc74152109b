// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <gst/gst.h>

// Where a device shows a video when no video sink is named: the player's own
// window, which lives above the devices and which they know only by this.
class VideoOutput {
public:
    // A sink that plays the frames out into the window, in time, once
    // ShowFramesOf says so: a medium opened ahead of its turn shows nothing.
    virtual GstElement* MakeSink() = 0;
    // The window shows the frames of a sink it made from now on, starting
    // with the one the sink holds; the number tells this showing from the
    // ones after it, for Withdraw.
    virtual int ShowFramesOf(GstElement* sink) = 0;
    // A video plays: the window shows, named after the file.
    virtual void ShowPlaying(const QString& fileName) = 0;
    // The video stands still.
    virtual void ShowResting() = 0;
    // The medium of that showing is closed: the window goes, with its last
    // frame, unless a later medium shows in it already. A play list's video
    // that ended goes down only once the next one plays.
    virtual void Withdraw(int showing) = 0;

protected:
    ~VideoOutput() = default; // the window's owner deletes it, never a device
};

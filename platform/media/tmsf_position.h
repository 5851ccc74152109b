// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A place on an audio CD as the media control interface counts it: the track
// (from 1), then minutes, seconds and frames (75 a second) into that track.
// The player's positions carry it packed into one number, a byte each from
// the lowest: track + minutes·2^8 + seconds·2^16 + frames·2^24.
struct TmsfPosition {
    static constexpr int FramesPerSecond = 75;

    int track = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;

    // The place `frames` into the track.
    static constexpr TmsfPosition InTrack(int track, qint64 frames)
    {
        return {track, int(frames / FramesPerSecond / 60), int(frames / FramesPerSecond % 60),
                int(frames % FramesPerSecond)};
    }

    static constexpr TmsfPosition Unpack(qint64 packed)
    {
        return {int(packed & 0xff), int(packed >> 8 & 0xff), int(packed >> 16 & 0xff),
                int(packed >> 24 & 0xff)};
    }

    constexpr qint64 Pack() const
    {
        return qint64(track) | qint64(minutes) << 8 | qint64(seconds) << 16 | qint64(frames) << 24;
    }

    // How many frames into the track.
    constexpr qint64 Frames() const
    {
        return (qint64(minutes) * 60 + seconds) * FramesPerSecond + frames;
    }

    friend constexpr bool operator==(const TmsfPosition&, const TmsfPosition&) = default;
};

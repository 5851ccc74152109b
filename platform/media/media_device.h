// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/media/media_types.h"

#include <QString>
#include <QStringList>

class VideoOutput;

// What a device is built with: GStreamer sink descriptions (empty for the
// system's own outputs), the CD drive or disc image (empty for the system's
// default drive), the folders holding soundfonts (empty for the system's) and
// the window video plays in when no video sink is named.
struct DeviceSettings {
    QString audioSink;
    QString videoSink;
    QString cdDevice;
    QStringList soundFontFolders;
    VideoOutput* videoOutput = nullptr;
};

// One kind of media device behind the player control. The player keeps the
// rules every device shares (what needs an open device, rewinding before
// playing at the end); a device does the media work in its own time formats.
class MediaDevice {
public:
    virtual ~MediaDevice() = default; // closes the medium and releases everything

    // Opens the medium and waits until it is ready; raises EMCIDeviceError
    // with the device's own text when it cannot.
    virtual void Open(const QString& fileName) = 0;
    // Starts opening the medium ahead of its turn, while another plays, and
    // returns at once: it sounds and shows nothing until TakeTurn. False when
    // the device opens nothing ahead, and Open is to open the medium; raises
    // what Open would before any of the medium is read.
    virtual bool OpenAhead(const QString&) { return false; }
    // Does, of the opening OpenAhead started, what needs nothing of the
    // medium before, once the medium has prerolled, so that TakeTurn waits
    // for less; returns at once while the medium prerolls. A failure waits
    // for TakeTurn.
    virtual void GetReadyAhead() {}
    // Finishes opening the medium OpenAhead started, and waits until it is
    // ready; it takes the sound output and the video window over from the
    // one before, closed now. Raises as Open does.
    virtual void TakeTurn() {}
    virtual void Play() = 0; // returns at once
    virtual void Pause() = 0;
    virtual void Stop() = 0;                // waits
    virtual void Seek(qint64 position) = 0; // waits; leaves the device stopped
    virtual TMPModes Mode() = 0;
    virtual qint64 Position() = 0;
    virtual qint64 Length() = 0;
    virtual TMPTimeFormats TimeFormat() const = 0;
    // False when the device refuses the format and keeps its own.
    virtual bool SetTimeFormat(TMPTimeFormats format) = 0;

    // Track moves; a device without tracks goes to the medium's start or end.
    virtual void Previous() { Seek(0); }
    virtual void Next() { Seek(Length()); }
    // One frame of a video, a short step of anything else.
    virtual void Step(int direction) = 0;
    virtual void Eject() = 0;

    // What went wrong with the medium after it was opened (a file cut short
    // while playing, a video window closed), in the device's words; empty
    // while all is well. A failed device reports itself stopped.
    virtual QString Failure() { return {}; }

    // The monitor's tick: a video that played to its end or failed since the
    // last command stands still, and the screen saver may come back. Mode and
    // the other queries only answer.
    virtual void UpdateVideoWindow() {}
};

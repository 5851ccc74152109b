// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <variant>
#include <vector>

// A standard MIDI file (or the one a RIFF "RMID" file wraps) as the player
// needs it: its tempo map, which gives its length and turns times into ticks
// for seeking, and its music as one track in time order for FluidSynth's
// file player. That player reads at most 128 tracks, walks every track at
// every 64 samples it renders, plays no SMPTE time division, and is handed
// the music here in a form it plays as it is.
struct MidiSong {
    // A format-0 standard MIDI file of one track, ticks a quarter division.
    QByteArray smf;
    int division = 0;
    // Where the tempo changes, in ticks and in nanoseconds from the start;
    // the first entry is at tick 0.
    struct Tempo {
        qint64 tick;
        qint64 microsecondsPerQuarter;
        qint64 nanoseconds;
    };
    std::vector<Tempo> tempos;
    qint64 lastTick = 0; // of the last event, end of track included
    qint64 lengthNs = 0; // when the last event sounds
};

// The song in a file's bytes, or why it cannot be played, in words for the
// user. A pure function over bytes, so that damaged files can be thrown at
// it freely.
std::variant<MidiSong, QString> ReadMidiFile(QByteArrayView bytes);

// When the tick sounds, in nanoseconds from the start.
qint64 MidiTickTime(const MidiSong& song, qint64 tick);
// The last tick that sounds at or before the time.
qint64 MidiTickAt(const MidiSong& song, qint64 nanoseconds);

// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged MIDI and RMI files against the tempo-map reader: besides the
// sanitizers' findings, a song it answers must read back from the one track
// it hands the synthesizer with the same ticks and length, and its times
// and ticks must turn into each other.
#include "platform/media/midi_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::variant<MidiSong, QString> read = ReadMidiFile(bytes);
    const MidiSong* song = std::get_if<MidiSong>(&read);
    if (!song) {
        if (std::get<QString>(read).isEmpty())
            std::abort();
        return 0;
    }
    // A tempo of a few microseconds a quarter at a fine division gives several
    // ticks to one nanosecond; the tick found for a time is the last of them.
    const qint64 half = song->lastTick / 2;
    const qint64 halfNs = MidiTickTime(*song, half);
    const qint64 halfBack = MidiTickAt(*song, halfNs);
    if (song->tempos.empty() || song->tempos.front().tick != 0 || song->lengthNs < 0
        || MidiTickTime(*song, song->lastTick) != song->lengthNs
        || MidiTickAt(*song, song->lengthNs) != song->lastTick || halfBack < half
        || MidiTickTime(*song, halfBack) != halfNs)
        std::abort();
    const std::variant<MidiSong, QString> again = ReadMidiFile(song->smf);
    const MidiSong* merged = std::get_if<MidiSong>(&again);
    if (!merged || merged->lastTick != song->lastTick || merged->lengthNs != song->lengthNs)
        std::abort();
    return 0;
}

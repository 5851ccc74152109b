// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/midi_file.h"

#include <QtEndian>
#include <queue>

#include <algorithm>
#include <array>
#include <limits>

namespace {

const QString NotMidi = QStringLiteral("The file is not a standard MIDI file");
const QString CutShort = QStringLiteral("The MIDI file is cut short");
const QString Damaged = QStringLiteral("The MIDI file is damaged");
// FluidSynth counts ticks in an int, and the samples it renders in 32 bits:
// at 44.1 kHz, 27 hours.
const QString TooLong = QStringLiteral("The MIDI file plays longer than the synthesizer can count");
constexpr qint64 MaxTick = INT_MAX;
constexpr qint64 MaxLengthNs = (qint64(1) << 32) * 1'000'000'000 / 44100;
// FluidSynth takes 15 s to start 50,000 notes struck at one moment, 0.2 s for
// 30,000: a moment beyond this cannot be rendered in time.
constexpr int MaxEventsAtOneMoment = 65536;
constexpr qint64 DefaultTempo = 500'000; // 120 quarters a minute
constexpr quint8 Meta = 0xff, SysEx = 0xf0, Escape = 0xf7, EndOfTrack = 0x2f, SetTempo = 0x51;

quint32 BigU32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

quint16 BigU16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.data() + at);
}

// One event of a track; its data lies in the file's bytes.
struct Event {
    qint64 tick = 0;
    quint8 status = 0;
    quint8 metaType = 0;
    QByteArrayView data;
};

// Walks one track's events, running status resolved. A channel's running
// status lasts across meta and system exclusive events, as most readers
// take it, and as many files are written.
class TrackReader {
public:
    explicit TrackReader(QByteArrayView track) : track_(track) {}

    enum Result { Read, End, Fault };
    // The next event; End after the end of the track or its last byte.
    Result Next(Event& event, QString& fault)
    {
        if (ended_ || at_ >= track_.size())
            return End;
        qint64 delta = 0;
        if (!VarLen(delta))
            return Fail(fault, Damaged);
        tick_ += delta;
        if (tick_ > MaxTick)
            return Fail(fault, TooLong);
        if (at_ >= track_.size())
            return Fail(fault, Damaged);
        quint8 status = quint8(track_[at_]);
        if (status & 0x80)
            ++at_;
        else if (running_)
            status = running_;
        else
            return Fail(fault, Damaged);
        event = Event{tick_, status, 0, {}};
        if (status == Meta) {
            if (at_ >= track_.size())
                return Fail(fault, Damaged);
            event.metaType = quint8(track_[at_++]);
        } else if (status < 0xf0) {
            running_ = status;
            const qsizetype size = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
            if (at_ + size > track_.size())
                return Fail(fault, Damaged);
            event.data = track_.sliced(at_, size);
            at_ += size;
            for (char byte : event.data)
                if (byte & 0x80)
                    return Fail(fault, Damaged);
            return Read;
        } else if (status != SysEx && status != Escape) {
            return Fail(fault, Damaged);
        }
        qint64 size = 0;
        if (!VarLen(size) || at_ + size > track_.size())
            return Fail(fault, Damaged);
        event.data = track_.sliced(at_, size);
        at_ += size;
        if (status == Meta && event.metaType == EndOfTrack)
            ended_ = true;
        if (status == Meta && event.metaType == SetTempo
            && (size != 3
                || (quint8(event.data[0]) | quint8(event.data[1]) | quint8(event.data[2])) == 0))
            return Fail(fault, Damaged);
        return Read;
    }

    qint64 Tick() const { return tick_; }

private:
    // A variable-length number of at most four bytes, as the format allows.
    bool VarLen(qint64& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= track_.size())
                return false;
            const quint8 byte = quint8(track_[at_++]);
            value = (value << 7) | (byte & 0x7f);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    Result Fail(QString& fault, const QString& why)
    {
        fault = why;
        return Fault;
    }

    QByteArrayView track_;
    qsizetype at_ = 0;
    qint64 tick_ = 0;
    quint8 running_ = 0;
    bool ended_ = false;
};

void AppendVarLen(QByteArray& out, quint32 value)
{
    char bytes[4];
    int count = 0;
    do {
        bytes[count++] = char(value & 0x7f);
        value >>= 7;
    } while (value);
    while (count--)
        out.append(char(bytes[count] | (count ? 0x80 : 0)));
}

void AppendBigU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendTempo(QByteArray& out, qint64 microseconds)
{
    out.append(char(Meta)).append(char(SetTempo)).append(char(3));
    out.append(char(microseconds >> 16)).append(char(microseconds >> 8)).append(char(microseconds));
}

// Several tracks often say the same at the same moment (every track of a
// file made by copying sets the tempo and strikes the same note): the
// synthesizer would do the same work again for nothing. What does not
// change the channel's state at that moment is left out.
class SameMoment {
public:
    // False when the event repeats what this moment already set.
    bool Changes(const Event& event)
    {
        Slot* slot = nullptr;
        quint32 value = 0;
        const int channel = event.status & 0x0f;
        const auto data = [&](int i) { return quint32(quint8(event.data[i])); };
        switch (event.status & 0xf0) {
        case 0x80:
        case 0x90: {
            const bool on = (event.status & 0xf0) == 0x90 && data(1) != 0;
            slot = &notes_[channel * 128 + data(0)];
            value = on ? 0x100 | data(1) : 0;
            break;
        }
        case 0xa0: slot = &pressures_[channel * 128 + data(0)], value = data(1); break;
        case 0xb0: slot = &controls_[channel * 128 + data(0)], value = data(1); break;
        case 0xc0: slot = &channels_[channel * 3], value = data(0); break;
        case 0xd0: slot = &channels_[channel * 3 + 1], value = data(0); break;
        case 0xe0: slot = &channels_[channel * 3 + 2], value = data(0) | data(1) << 7; break;
        default:
            if (event.status != Meta)
                return true;
            slot = &tempo_, value = data(0) << 16 | data(1) << 8 | data(2);
        }
        if (slot->tick == event.tick && slot->value == value)
            return false;
        *slot = {event.tick, value};
        return true;
    }

private:
    struct Slot {
        qint64 tick = -1;
        quint32 value = 0;
    };
    std::array<Slot, 16 * 128> notes_, pressures_, controls_;
    std::array<Slot, 16 * 3> channels_;
    Slot tempo_;
};

struct Header {
    int tracks = 0;
    int division = 0;      // ticks a quarter of the song as written
    qint64 smpteTempo = 0; // for a time code division: the one tempo it stands for
};

// Reads the header and finds the track chunks; an error text when it cannot.
QString ReadChunks(QByteArrayView bytes, Header& header, std::vector<QByteArrayView>& tracks)
{
    if (bytes.size() < 8 || bytes.first(4) != "MThd")
        return NotMidi;
    const quint32 headerSize = BigU32(bytes, 4);
    if (headerSize < 6)
        return NotMidi;
    if (bytes.size() < 14 || headerSize > quint32(bytes.size() - 8))
        return CutShort;
    const int format = BigU16(bytes, 8);
    header.tracks = BigU16(bytes, 10);
    const qint8 frames = qint8(bytes[12]);
    const quint8 resolution = quint8(bytes[13]);
    if (format > 2)
        return NotMidi;
    if (frames < 0) {
        // Time code: ticks of 1/frames/resolution s. As a metric division
        // of the same ticks it is one tempo; 29 stands for 29.97 frames.
        if ((frames != -24 && frames != -25 && frames != -29 && frames != -30) || resolution == 0)
            return NotMidi;
        const int nominal = frames == -29 ? 30 : -frames;
        header.division = nominal * resolution;
        header.smpteTempo = frames == -29 ? 1'001'000 : 1'000'000;
    } else {
        header.division = BigU16(bytes, 12);
        if (header.division == 0)
            return NotMidi;
    }
    if (header.tracks == 0)
        return QStringLiteral("The MIDI file holds no tracks");
    // Chunks of other kinds are skipped, as the format asks.
    for (qint64 at = 8 + qint64(headerSize); int(tracks.size()) < header.tracks;) {
        if (at + 8 > bytes.size())
            return CutShort;
        const qint64 size = BigU32(bytes, at + 4);
        if (at + 8 + size > bytes.size())
            return CutShort;
        if (bytes.sliced(at, 4) == "MTrk")
            tracks.push_back(bytes.sliced(at + 8, size));
        at += 8 + size;
    }
    return {};
}

// The standard MIDI file a RIFF "RMID" file wraps in its data chunk; the
// bytes as they are when they are no RIFF file.
std::variant<QByteArrayView, QString> Unwrap(QByteArrayView bytes)
{
    if (bytes.size() < 12 || bytes.first(4) != "RIFF")
        return bytes;
    if (bytes.sliced(8, 4) != "RMID")
        return NotMidi;
    for (qint64 at = 12; at + 8 <= bytes.size();) {
        const qint64 size = qFromLittleEndian<quint32>(bytes.data() + at + 4);
        if (bytes.sliced(at, 4) == "data") {
            if (at + 8 + size > bytes.size())
                return CutShort;
            return bytes.sliced(at + 8, size);
        }
        at += 8 + size + (size & 1);
    }
    return NotMidi;
}

// Where a track stands in the merge: its next event.
struct Cursor {
    TrackReader reader;
    Event event;
    int track;
};

// Earliest first; at the same tick, the first track first.
struct Later {
    bool operator()(const Cursor* a, const Cursor* b) const
    {
        return a->event.tick != b->event.tick ? a->event.tick > b->event.tick : a->track > b->track;
    }
};

__int128 TimeAt(const MidiSong& song, qint64 tick);

} // namespace

std::variant<MidiSong, QString> ReadMidiFile(QByteArrayView file)
{
    const std::variant<QByteArrayView, QString> unwrapped = Unwrap(file);
    if (const QString* error = std::get_if<QString>(&unwrapped))
        return *error;
    const QByteArrayView bytes = std::get<QByteArrayView>(unwrapped);
    Header header;
    std::vector<QByteArrayView> tracks;
    if (QString error = ReadChunks(bytes, header, tracks); !error.isEmpty())
        return error;

    // Every track read through once: whether it can be played, where it ends
    // and where the tempo changes, whichever track changes it.
    MidiSong song;
    song.division = header.division;
    struct Change {
        qint64 tick;
        qint64 tempo;
    };
    std::vector<Change> changes;
    QString fault;
    for (QByteArrayView track : tracks) {
        TrackReader reader(track);
        Event event;
        TrackReader::Result result;
        while ((result = reader.Next(event, fault)) == TrackReader::Read)
            if (event.status == Meta && event.metaType == SetTempo && !header.smpteTempo)
                changes.push_back({event.tick, qint64(quint8(event.data[0])) << 16
                                                   | quint8(event.data[1]) << 8
                                                   | quint8(event.data[2])});
        if (result == TrackReader::Fault)
            return fault;
        song.lastTick = qMax(song.lastTick, reader.Tick());
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });
    song.tempos.push_back({0, header.smpteTempo ? header.smpteTempo : DefaultTempo, 0});
    for (const Change& change : changes) {
        if (change.tick != song.tempos.back().tick) {
            const __int128 start = TimeAt(song, change.tick);
            if (start > MaxLengthNs)
                return TooLong;
            song.tempos.push_back({change.tick, 0, qint64(start)});
        }
        song.tempos.back().microsecondsPerQuarter = change.tempo;
    }
    if (TimeAt(song, song.lastTick) > MaxLengthNs)
        return TooLong;
    song.lengthNs = MidiTickTime(song, song.lastTick);

    // The tracks merged into one in time order. Only what sounds goes in:
    // meta events other than the tempo tell FluidSynth nothing, and it
    // refuses some that are damaged in ways that change no note.
    QByteArray& out = song.smf;
    out.append("MThd");
    AppendBigU32(out, 6);
    out.append('\0').append('\0').append('\0').append(char(1));
    out.append(char(song.division >> 8)).append(char(song.division));
    out.append("MTrk");
    AppendBigU32(out, 0); // filled in below
    if (header.smpteTempo)
        AppendTempo(out.append('\0'), header.smpteTempo);
    std::vector<Cursor> cursors;
    cursors.reserve(tracks.size());
    std::priority_queue<Cursor*, std::vector<Cursor*>, Later> next;
    for (QByteArrayView track : tracks) {
        cursors.push_back({TrackReader(track), {}, int(cursors.size())});
        if (cursors.back().reader.Next(cursors.back().event, fault) == TrackReader::Read)
            next.push(&cursors.back());
    }
    SameMoment moment;
    qint64 written = 0;
    qint64 crowdTick = -1;
    int crowd = 0;
    while (!next.empty()) {
        Cursor* cursor = next.top();
        next.pop();
        const Event& event = cursor->event;
        const bool sounds =
            event.status < 0xf0 || event.status == SysEx
            || (event.status == Meta && event.metaType == SetTempo && !header.smpteTempo);
        if (sounds && moment.Changes(event)) {
            crowd = event.tick == crowdTick ? crowd + 1 : 1;
            crowdTick = event.tick;
            if (crowd > MaxEventsAtOneMoment)
                return QStringLiteral("The MIDI file holds more than %1 events at one moment, "
                                      "more than the synthesizer can play")
                    .arg(MaxEventsAtOneMoment);
            // A gap longer than a delta can count is bridged by empty markers.
            qint64 delta = event.tick - written;
            for (; delta > 0x0fffffff; delta -= 0x0fffffff)
                AppendVarLen(out, 0x0fffffff), out.append(char(Meta)).append(char(6)).append('\0');
            AppendVarLen(out, quint32(delta));
            written = event.tick;
            if (event.status == Meta) {
                AppendTempo(out, qint64(quint8(event.data[0])) << 16 | quint8(event.data[1]) << 8
                                     | quint8(event.data[2]));
            } else {
                out.append(char(event.status));
                if (event.status == SysEx)
                    AppendVarLen(out, quint32(event.data.size()));
                out.append(event.data.data(), event.data.size());
            }
        }
        if (cursor->reader.Next(cursor->event, fault) == TrackReader::Read)
            next.push(cursor);
    }
    qint64 delta = song.lastTick - written;
    for (; delta > 0x0fffffff; delta -= 0x0fffffff)
        AppendVarLen(out, 0x0fffffff), out.append(char(Meta)).append(char(6)).append('\0');
    AppendVarLen(out, quint32(delta));
    out.append(char(Meta)).append(char(EndOfTrack)).append('\0');
    qToBigEndian(quint32(out.size() - 22), out.data() + 18);
    return song;
}

namespace {

__int128 TimeAt(const MidiSong& song, qint64 tick)
{
    const auto after =
        std::upper_bound(song.tempos.begin(), song.tempos.end(), tick,
                         [](qint64 t, const MidiSong::Tempo& tempo) { return t < tempo.tick; });
    const MidiSong::Tempo& tempo = *(after - 1);
    return tempo.nanoseconds
           + __int128(tick - tempo.tick) * tempo.microsecondsPerQuarter * 1000 / song.division;
}

} // namespace

qint64 MidiTickTime(const MidiSong& song, qint64 tick)
{
    return qint64(qMin<__int128>(TimeAt(song, tick), std::numeric_limits<qint64>::max()));
}

qint64 MidiTickAt(const MidiSong& song, qint64 nanoseconds)
{
    const auto after = std::upper_bound(
        song.tempos.begin(), song.tempos.end(), nanoseconds,
        [](qint64 ns, const MidiSong::Tempo& tempo) { return ns < tempo.nanoseconds; });
    const MidiSong::Tempo& tempo =
        after == song.tempos.begin() ? song.tempos.front() : *(after - 1);
    // The last tick whose time, rounded down as MidiTickTime rounds it, is
    // not later.
    const __int128 since = qMax<qint64>(0, nanoseconds - tempo.nanoseconds);
    const __int128 ticks =
        ((since + 1) * song.division - 1) / (__int128(tempo.microsecondsPerQuarter) * 1000);
    return qMin<qint64>(tempo.tick + qint64(qMin<__int128>(ticks, song.lastTick)), song.lastTick);
}

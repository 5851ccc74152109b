// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/program_stream.h"

#include <algorithm>
#include <optional>

// GStreamer's own figure for a program stream's length is short for small
// files and, for clips joined end to end, only the last clip's; reading the
// whole file to learn better takes longer than a user waits. The stream's
// clock at its two ends says it at once.

namespace {

constexpr qint64 ClockRate = 90000; // ticks a second of every MPEG time stamp
constexpr char StartCode[] = {0, 0, 1};

quint8 At(QByteArrayView bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

// A 33-bit time stamp in the five bytes at `at`, laid out alike in MPEG-1
// and MPEG-2 packet headers and in MPEG-1 pack headers; -1 when it runs past
// the bytes or its marker bits are not set.
qint64 TimeStamp(QByteArrayView bytes, qsizetype at)
{
    if (at + 5 > bytes.size() || !(At(bytes, at) & 1) || !(At(bytes, at + 2) & 1)
        || !(At(bytes, at + 4) & 1))
        return -1;
    return qint64(At(bytes, at) >> 1 & 7) << 30 | qint64(At(bytes, at + 1)) << 22
           | qint64(At(bytes, at + 2) >> 1) << 15 | qint64(At(bytes, at + 3)) << 7
           | At(bytes, at + 4) >> 1;
}

struct Pack {
    qint64 scr;     // system clock, in ticks
    qint64 muxRate; // bytes a second
    qsizetype size; // of the pack header
};

// The pack header whose start code is at `at`.
std::optional<Pack> ReadPack(QByteArrayView bytes, qsizetype at)
{
    const qsizetype p = at + 4;
    if (p + 10 > bytes.size())
        return std::nullopt;
    const quint8 first = At(bytes, p);
    if ((first & 0xc0) == 0x40) { // MPEG-2
        if (!(first & 4) || !(At(bytes, p + 2) & 4) || !(At(bytes, p + 4) & 4))
            return std::nullopt;
        const qint64 scr = qint64(first >> 3 & 7) << 30 | qint64(first & 3) << 28
                           | qint64(At(bytes, p + 1)) << 20 | qint64(At(bytes, p + 2) >> 3) << 15
                           | qint64(At(bytes, p + 2) & 3) << 13 | qint64(At(bytes, p + 3)) << 5
                           | At(bytes, p + 4) >> 3;
        const qint64 rate =
            qint64(At(bytes, p + 6)) << 14 | At(bytes, p + 7) << 6 | At(bytes, p + 8) >> 2;
        return Pack{scr, rate * 50, 14 + (At(bytes, p + 9) & 7)};
    }
    if ((first & 0xf0) == 0x20) { // MPEG-1
        const qint64 scr = TimeStamp(bytes, p);
        if (scr < 0)
            return std::nullopt;
        const qint64 rate =
            qint64(At(bytes, p + 5) & 0x7f) << 15 | At(bytes, p + 6) << 7 | At(bytes, p + 7) >> 1;
        return Pack{scr, rate * 50, 12};
    }
    return std::nullopt;
}

// The presentation time stamp of the packet whose start code is at `at`, or
// -1 when it carries none.
qint64 PacketTimeStamp(QByteArrayView bytes, qsizetype at)
{
    qsizetype p = at + 6;
    if (p + 3 > bytes.size())
        return -1;
    if ((At(bytes, p) & 0xc0) == 0x80) // MPEG-2
        return At(bytes, p + 1) & 0x80 ? TimeStamp(bytes, p + 3) : -1;
    // MPEG-1: up to 16 stuffing bytes, perhaps the buffer size, then the stamps.
    while (p < bytes.size() && p < at + 6 + 16 && At(bytes, p) == 0xff)
        ++p;
    if (p < bytes.size() && (At(bytes, p) & 0xc0) == 0x40)
        p += 2;
    return p < bytes.size() && (At(bytes, p) & 0xe0) == 0x20 ? TimeStamp(bytes, p) : -1;
}

// What a stretch of a program stream tells of its clock.
struct Clock {
    qint64 firstScr = -1; // the system clock of its first pack
    qint64 firstPts = -1; // the earliest and the latest presentation time stamp
    qint64 lastPts = -1;
    qint64 muxRate = 0;    // the highest rate its packs declare, bytes a second
    bool restarts = false; // its system clock goes back
    // Its first run of packets before the clock starts anew: where the run
    // ends, and the earliest and latest time stamps in it.
    qsizetype runBytes = 0;
    qint64 runFirstPts = -1;
    qint64 runLastPts = -1;
};

Clock ReadClock(QByteArrayView bytes)
{
    Clock clock;
    qint64 lastScr = -1;
    const QByteArrayView startCode(StartCode, sizeof StartCode);
    for (qsizetype at = bytes.indexOf(startCode); at >= 0 && at + 4 <= bytes.size();
         at = bytes.indexOf(startCode, at)) {
        const quint8 code = At(bytes, at + 3);
        qsizetype next = at + 3;
        if (code == 0xba) {
            if (const std::optional<Pack> pack = ReadPack(bytes, at)) {
                clock.muxRate = std::max(clock.muxRate, pack->muxRate);
                clock.firstScr = clock.firstScr < 0 ? pack->scr : clock.firstScr;
                clock.restarts = clock.restarts || pack->scr < lastScr;
                lastScr = pack->scr;
                next = at + pack->size;
            }
        } else if (code >= 0xbb && at + 6 <= bytes.size()) {
            // Packets of every kind say how long they are; those of sound,
            // pictures and private stream 1 (a DVD's AC-3 sound) carry time.
            if (code == 0xbd || (code >= 0xc0 && code <= 0xef)) {
                if (const qint64 pts = PacketTimeStamp(bytes, at); pts >= 0) {
                    clock.firstPts = clock.firstPts < 0 ? pts : std::min(clock.firstPts, pts);
                    clock.lastPts = std::max(clock.lastPts, pts);
                    if (!clock.restarts) {
                        clock.runFirstPts =
                            clock.runFirstPts < 0 ? pts : std::min(clock.runFirstPts, pts);
                        clock.runLastPts = std::max(clock.runLastPts, pts);
                    }
                }
            }
            next = at + 6 + (At(bytes, at + 4) << 8 | At(bytes, at + 5));
        }
        if (!clock.restarts)
            clock.runBytes = std::min(next, bytes.size());
        at = next;
    }
    return clock;
}

} // namespace

qint64 ProgramStreamLength(QByteArrayView head, QByteArrayView tail, qint64 fileSize,
                           qint64 lastFrameNs)
{
    const Clock start = ReadClock(head);
    const Clock end = ReadClock(tail);
    if (start.firstPts < 0 || end.lastPts < 0)
        return -1;
    const qint64 span = end.lastPts - start.firstPts;
    // The start's first run of one clock, in nanoseconds and bytes: the
    // stream's own rate.
    const double runNs =
        double(start.runLastPts - start.runFirstPts) * 1e9 / ClockRate + lastFrameNs;
    const double byteRate = runNs > 0 ? start.runBytes * 1e9 / runNs : 0;
    // A clock that goes back where it was read, or ends before it begins,
    // starts anew somewhere. Between the two stretches, where nothing was
    // read: a stream delivers its bytes no faster than its packs declare,
    // so a file holding more than twice what its clock's span carries at
    // that rate (or at its start's rate, which some multiplexers declare
    // short) starts anew there.
    const bool seenWhole = head.size() >= fileSize;
    const double fastest = std::max<double>({double(start.muxRate), double(end.muxRate), byteRate});
    const bool oneClock = !start.restarts && !end.restarts && span > 0
                          && (seenWhole || fileSize / 2 <= double(span) / ClockRate * fastest);
    if (oneClock)
        return span * 100'000 / 9 + lastFrameNs; // 90 kHz ticks to nanoseconds
    // A damaged first clip may claim a rate that makes the length beyond counting.
    const double length = byteRate > 0 ? fileSize * 1e9 / byteRate : -1;
    return length < 0x1p62 ? qint64(length) : -1;
}

qint64 ProgramStreamStart(QByteArrayView head)
{
    const Clock clock = ReadClock(head);
    if (clock.firstScr < 0 || clock.runFirstPts < 0)
        return -1;
    // Whatever is stamped before the clock's start shows at its start.
    return std::max<qint64>(0, clock.runFirstPts - clock.firstScr) * 100'000 / 9;
}

// GStreamer reckons an elementary stream's length from its bit rate, which
// changes as the pictures do: the length shown moved while it played, and
// the position ran past it. Its pictures and their time codes say it exactly.

namespace {

struct FrameRate {
    int numerator;
    int denominator;
    int nominal; // pictures a second of the time codes
};

// By the sequence header's frame_rate_code, 1 to 8.
constexpr FrameRate FrameRates[] = {{24000, 1001, 24}, {24, 1, 24}, {25, 1, 25},
                                    {30000, 1001, 30}, {30, 1, 30}, {50, 1, 50},
                                    {60000, 1001, 60}, {60, 1, 60}};

// A group of pictures' time code as a count of pictures from 00:00:00:00,
// or -1 when it is not one.
qint64 TimeCodePictures(QByteArrayView bytes, qsizetype at, const FrameRate& rate)
{
    if (at + 8 > bytes.size())
        return -1;
    const quint32 code = quint32(At(bytes, at + 4)) << 24 | At(bytes, at + 5) << 16
                         | At(bytes, at + 6) << 8 | At(bytes, at + 7);
    const bool dropFrame = code >> 31;
    const qint64 hours = code >> 26 & 31;
    const qint64 minutes = code >> 20 & 63;
    const qint64 seconds = code >> 13 & 63;
    const qint64 pictures = code >> 7 & 63;
    if (!(code >> 19 & 1) || minutes > 59 || seconds > 59 || pictures >= rate.nominal)
        return -1;
    const qint64 allMinutes = hours * 60 + minutes;
    qint64 count = (allMinutes * 60 + seconds) * rate.nominal + pictures;
    // NTSC's drop-frame time codes skip two numbers a minute (four at 60),
    // except every tenth minute.
    if (dropFrame && rate.denominator == 1001)
        count -= rate.nominal / 15 * (allMinutes - allMinutes / 10);
    return count;
}

// Pictures are counted in fields, two a frame: an interlaced MPEG-2 stream
// may code each field as a picture of its own.
struct Pictures {
    qint64 fields = 0;       // of all pictures
    qint64 firstGop = -1;    // the first group's time code, in pictures
    qint64 lastGop = -1;     // the last group's
    qint64 afterLastGop = 0; // fields since the last group began
    bool timeCodesBroken = false;
};

Pictures ReadPictures(QByteArrayView bytes, const FrameRate& rate)
{
    Pictures pictures;
    const QByteArrayView startCode(StartCode, sizeof StartCode);
    for (qsizetype at = bytes.indexOf(startCode); at >= 0 && at + 4 <= bytes.size();
         at = bytes.indexOf(startCode, at + 3)) {
        const quint8 code = At(bytes, at + 3);
        if (code == 0x00) {
            pictures.fields += 2;
            pictures.afterLastGop += 2;
        } else if (code == 0xb5 && at + 7 <= bytes.size() && At(bytes, at + 4) >> 4 == 8
                   && pictures.fields > 0) {
            // The picture coding extension of the picture before: one field.
            if (const int structure = At(bytes, at + 6) & 3; structure == 1 || structure == 2) {
                pictures.fields -= 1;
                pictures.afterLastGop = std::max<qint64>(0, pictures.afterLastGop - 1);
            }
        } else if (code == 0xb8) {
            const qint64 gop = TimeCodePictures(bytes, at, rate);
            pictures.timeCodesBroken =
                pictures.timeCodesBroken || gop < 0 || gop < pictures.lastGop;
            if (pictures.firstGop < 0)
                pictures.firstGop = gop;
            pictures.lastGop = gop;
            pictures.afterLastGop = 0;
        }
    }
    return pictures;
}

} // namespace

qint64 VideoStreamLength(QByteArrayView head, QByteArrayView tail, qint64 fileSize)
{
    // A stream opens with its sequence header: size, shape and frame rate.
    if (head.size() < 12 || !head.startsWith(QByteArrayView("\0\0\1\xb3", 4)))
        return -1;
    const int rateCode = At(head, 7) & 15;
    if (rateCode < 1 || rateCode > 8)
        return -1;
    const FrameRate& rate = FrameRates[rateCode - 1];
    const auto toNs = [&rate](qint64 pictures) -> qint64 {
        return qint64(double(pictures) * 1e9 * rate.denominator / rate.numerator);
    };
    const Pictures start = ReadPictures(head, rate);
    if (head.size() >= fileSize)
        return start.fields > 0 ? toNs((start.fields + 1) / 2) : -1;
    const Pictures end = ReadPictures(tail, rate);
    if (start.firstGop < 0 || end.lastGop < 0 || start.timeCodesBroken || end.timeCodesBroken)
        return -1;
    const qint64 pictures = end.lastGop - start.firstGop + (end.afterLastGop + 1) / 2;
    // Time codes that start anew somewhere between the two ends (streams
    // joined end to end) can still run forwards, to far fewer pictures than
    // the file's bytes hold at the rate its start's pictures take them.
    if (pictures <= 0 || start.fields == 0)
        return -1;
    const double bytesPerPicture = 2.0 * head.size() / start.fields;
    if (fileSize / bytesPerPicture > 8.0 * pictures)
        return -1;
    return toNs(pictures);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Open-to-ready time and the length found for valid media of sizes that
// small fixtures never reach, made at run time in a temporary folder: a
// sparse 4 GiB WAV, two multi-GB MPEG program streams with valid packs at
// their start and end and a hole between (one whose clock runs on to the
// end, one whose clock starts anew, as in clips joined end to end), a MIDI
// file of 65,535 tracks and one whose track holds 5 million events at its
// first tick.
//
//   bench_big_files
#include "bench/measure.h"
#include "platform/base/errors.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/media_files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 GiB = qint64(1) << 30;

// A format-1 file of `tracks` copies of one four-note track, all playing at
// once.
QString WriteManyTrackMidi(const QString& folder, int tracks)
{
    const QByteArray single = MidiBytes(4, 100);
    QByteArray bytes = single.left(14);
    bytes = Put(Put(bytes, 8, Be16(1)), 10, Be16(quint16(tracks)));
    const QByteArray track = single.mid(14);
    bytes.reserve(bytes.size() + tracks * track.size());
    for (int i = 0; i < tracks; ++i)
        bytes.append(track);
    return WriteFile(folder, "tracks.mid", bytes);
}

// One track that strikes and releases `events` / 2 notes at its first tick,
// then plays four notes.
QString WriteCrowdedMidi(const QString& folder, int events)
{
    const QByteArray single = MidiBytes(4, 100);
    const QByteArray head = single.left(22); // the header, the track's header, its tempo
    QByteArray crowd;
    crowd.reserve(events * 4);
    for (int i = 0; i < events / 2; ++i) {
        const char key = char(36 + i % 60);
        crowd.append('\0').append(char(0x90)).append(key).append(char(100));
        crowd.append('\0').append(char(0x80)).append(key).append('\0');
    }
    QByteArray bytes = head + crowd + single.mid(22);
    bytes = Put(bytes, 18, Be32(quint32(bytes.size() - 22)));
    return WriteFile(folder, "crowded.mid", bytes);
}

} // namespace

int main(int argc, char** argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir folder;

    struct Case {
        const char* name;
        QString file;
        qint64 expectedMs;
    };
    std::vector<Case> cases;
    // As many bytes of sound as the RIFF header can count.
    const WavFormat cd{1000, 44100, 2, 16};
    const quint32 wavBytes = (0xffffffffu - 36) / 4 * 4;
    cases.push_back({"WAV, 4 GiB, 44.1 kHz stereo",
                     WriteSparseWav(folder.path(), "big.wav", cd, wavBytes),
                     wavBytes / 4 * qint64(1000) / cd.rate});

    // A clip of 4 s, and the same clip whose clock reads as if it had run on
    // for as long as the bytes between them take at the clip's own rate.
    const int clipMs = 4000;
    const QByteArray clip = ReadBytes(WriteMpeg(folder.path(), "clip.mpg", clipMs / 40, 25));
    const qint64 continuousSize = 4 * GiB;
    const qint64 tailStartMs = (continuousSize - clip.size()) * clipMs / clip.size();
    const QByteArray lateClip =
        ReadBytes(WriteMpeg(folder.path(), "late.mpg", clipMs / 40, 25, tailStartMs));
    cases.push_back({"MPEG PS, 4 GiB, one clock",
                     WriteSpread(folder.path(), "one_clock.mpg", clip, lateClip, continuousSize),
                     tailStartMs + clipMs});
    // Expected: as long as the clip, repeated to fill the file.
    const qint64 joinedSize = 12'000'000'000;
    cases.push_back({"MPEG PS, 12 GB, clock starts anew",
                     WriteSpread(folder.path(), "joined.mpg", clip, clip, joinedSize),
                     joinedSize * clipMs / clip.size()});
    cases.push_back(
        {"MIDI, 65,535 tracks of 4 notes", WriteManyTrackMidi(folder.path(), 65535), 400});
    cases.push_back(
        {"MIDI, 5,000,000 events at tick 0", WriteCrowdedMidi(folder.path(), 5'000'000), 400});

    TMediaPlayer player(nullptr);
    player.SetAudioSink("fakesink sync=true");
    player.SetVideoSink("fakesink sync=true");
    // Plugins load on the first opening of each kind; not counted.
    for (const QString& small : {WriteWav(folder.path(), "a.wav"),
                                 WriteMidi(folder.path(), "a.mid"), folder.filePath("clip.mpg")}) {
        player.SetFileName(small);
        player.Open();
        player.Close();
    }

    std::printf("%-36s %12s %14s %14s  %s\n", "file", "open (ms)", "length (ms)", "expected (ms)",
                "bytes / error");
    for (const Case& c : cases) {
        player.SetFileName(c.file);
        QElapsedTimer timer;
        timer.start();
        QString error;
        try {
            player.Open();
        } catch (const EMCIDeviceError& e) {
            error = e.Text();
        }
        const double openMs = timer.nsecsElapsed() / 1e6;
        const QString expected = QString::number(c.expectedMs);
        if (!error.isEmpty()) {
            std::printf("%-36s %12.1f %14s %14s  %s\n", c.name, openMs, "-", qPrintable(expected),
                        qPrintable(error));
            continue;
        }
        const qint64 length = player.Length();
        player.SetTimeFormat(tfBytes);
        const QString bytes =
            player.TimeFormat() == tfBytes ? QString::number(player.Length()) : "-";
        std::printf("%-36s %12.1f %14lld %14s  %s\n", c.name, openMs, length, qPrintable(expected),
                    qPrintable(bytes));
        player.Close();
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Open, play, close, COUNT times for each media kind: resident memory and
// open file descriptors before and after, which must not grow.
//
//   bench_media_cycles [COUNT] [KIND...]      KIND: wav mid avi mpg cd
#include "bench/measure.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/descriptors.h"
#include "tests/fixtures/media_files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

// Runs each kind through one player in turn and prints a row per kind, with memory and descriptors
// read after a warm-up and again after the counted cycles, the player closed both times. What an
// earlier kind left behind is already in the next row's first figures, so only the difference
// within a row counts. The program passes no verdict itself; the reader compares the columns.
int main(int argc, char** argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000;
    QStringList kinds;
    for (int i = 2; i < argc; ++i)
        kinds << argv[i];
    if (kinds.isEmpty())
        kinds = {"wav", "mid", "avi", "mpg", "cd"};

    QTemporaryDir folder;
    TMediaPlayer player(nullptr);
    // fakesink discards what it gets, and sync=true makes it keep to the clock as a real device
    // does, so the cycles need no sound hardware.
    player.SetAudioSink("fakesink sync=true");
    player.SetVideoSink("fakesink sync=true");
    player.SetCDDevice(WriteDiscImage(folder.path(), "disc"));
    std::printf("%-5s %7s %12s %12s %9s %9s %8s\n", "kind", "cycles", "RSS before", "RSS after",
                "fds bef.", "fds aft.", "seconds");
    for (const QString& kind : kinds) {
        const QString file = kind == "wav"   ? WriteWav(folder.path(), "a.wav")
                             : kind == "mid" ? WriteMidi(folder.path(), "a.mid")
                             : kind == "avi" ? WriteAvi(folder.path(), "a.avi")
                             : kind == "mpg" ? WriteMpeg(folder.path(), "a.mpg")
                                             : folder.filePath("Track01.cda");
        player.SetFileName(file);
        // Set for each kind because the player is kept: after "cd", a following "wav" would
        // otherwise still be opened as CD audio.
        player.SetDeviceType(kind == "cd" ? dtCDAudio : dtAutoSelect);
        // Warm up: plugins, caches and GStreamer's thread pools settle first.
        for (int i = 0; i < 20; ++i) {
            player.Open();
            player.Play();
            player.Close();
        }
        const long rssBefore = ResidentKiB();
        const int fdsBefore = OpenDescriptors();
        QElapsedTimer timer;
        timer.start();
        // Close() follows Play() at once, so a cycle breaks off playback instead of waiting for
        // the medium's end.
        for (int i = 0; i < count; ++i) {
            player.Open();
            player.Play();
            player.Mode();
            player.Close();
        }
        std::printf("%-5s %7d %9ld KiB %9ld KiB %9d %9d %8.1f\n", qPrintable(kind), count,
                    rssBefore, ResidentKiB(), fdsBefore, OpenDescriptors(),
                    timer.elapsed() / 1000.0);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Open-to-ready time of the player control for each media kind: the median
// and the spread of RUNS openings of a small file, each from a closed player.
//
//   bench_media_open [RUNS]
#include "bench/measure.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/media_files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

// Times Open() alone for a fixed table of small media, all written before the first opening, and
// prints one row per kind. One player serves the whole table, and each timed opening is followed
// by a Close(), so that the next one starts from a closed player. The sinks discard sound and
// pictures, which leaves real output devices out of the figures.
int main(int argc, char** argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? atoi(argv[1]) : 50;
    QTemporaryDir folder;
    const QString disc = WriteDiscImage(folder.path(), "disc");
    struct Kind {
        const char* name;
        QString file;
        TMPDeviceTypes type;
    };
    const Kind kinds[] = {
        {"wave audio (0.5 s WAV)", WriteWav(folder.path(), "a.wav"), dtAutoSelect},
        {"sequencer (MIDI, 4 notes)", WriteMidi(folder.path(), "a.mid"), dtAutoSelect},
        {"sequencer (RMI)", WriteRmi(folder.path(), "a.rmi"), dtAutoSelect},
        {"AVI video (10 frames MJPEG)", WriteAvi(folder.path(), "a.avi"), dtAutoSelect},
        {"MPEG video (13 frames MPEG-1 PS)", WriteMpeg(folder.path(), "a.mpg"), dtAutoSelect},
        {"CD audio (2-track .cue image)", folder.filePath("Track02.cda"), dtCDAudio},
    };
    TMediaPlayer player(nullptr);
    player.SetAudioSink("fakesink sync=true");
    player.SetVideoSink("fakesink sync=true");
    player.SetCDDevice(disc);
    std::printf("%-34s %10s %10s %10s  (%d runs, ms)\n", "kind", "median", "min", "max", runs);
    for (const Kind& kind : kinds) {
        player.SetFileName(kind.file);
        // The type stays on the player between kinds, so it is set along with each file.
        player.SetDeviceType(kind.type);
        player.Open(); // plugins load on the first opening; not counted
        player.Close();
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            player.Open();
            // The clock is read before Close(), which keeps closing out of the figure; nanoseconds
            // are divided down to milliseconds, so 2,500,000 becomes 2.5.
            times.push_back(timer.nsecsElapsed() / 1e6);
            player.Close();
        }
        // Once sorted, the ends are the fastest and slowest runs. With the default 50 runs the
        // median is element 25, the upper of the two middle times, not their mean.
        std::sort(times.begin(), times.end());
        std::printf("%-34s %10.2f %10.2f %10.2f\n", kind.name, times[times.size() / 2],
                    times.front(), times.back());
    }
}

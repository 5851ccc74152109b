// One side of bench_media_cpu.sh: writes the benchmark's files, or plays one
// file to its end through the player control, asking it every INTERVAL ms
// what the monitor asks on each tick (modes, the byte format, position and
// length).
//
//   bench_media_cpu write FOLDER SECONDS     writes FOLDER/bench.wav and bench.mid
//   bench_media_cpu play FILE SINK INTERVAL [VIDEOSINK]
//                                   a video in the player's own window, or
//                                   to VIDEOSINK when one is given
#include "platform/media_player.h"
#include "tests/fixtures/media_files.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "write") {
        const int seconds = atoi(argv[3]);
        WriteWav(argv[2], "bench.wav", {seconds * 1000, 44100, 2, 16});
        // Eight notes a second, one tick a millisecond.
        WriteMidi(argv[2], "bench.mid", seconds * 8, 125);
        return 0;
    }
    if (argc < 5 || argc > 6 || QByteArray(argv[1]) != "play") {
        std::fprintf(stderr,
                     "usage: %s write FOLDER SECONDS | play FILE SINK INTERVAL [VIDEOSINK]\n",
                     argv[0]);
        return 2;
    }
    TMediaPlayer player(nullptr);
    player.SetAudioSink(argv[3]);
    if (argc == 6)
        player.SetVideoSink(argv[5]);
    player.SetFileName(argv[2]);
    player.Open();
    player.Play();
    QTimer monitor;
    QObject::connect(&monitor, &QTimer::timeout, [&] {
        if (player.Mode() == mpPlaying) {
            player.SetTimeFormat(tfBytes);
            player.Position();
            player.Position();
            player.Length();
        }
        if (player.Mode() == mpStopped && player.Mode() == mpStopped && player.Mode() == mpStopped)
            app.quit();
    });
    monitor.start(atoi(argv[4]));
    return app.exec();
}

// CPU time of playing one WAV to its end: the player (both windows, the real
// player control and the 10 ms monitor, everything but main()) against
// gst-play-1.0 playing the same file to the same sink, one after the other.
//
//   bench_playback_cpu [SECONDS] [SINK]      (see playback.sh)
#include "platform/image_button.h"
#include "platform/media/media_player.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Cost {
    double wallS;
    double userS;
    double systemS;
};

double Seconds(const timeval& time)
{
    return time.tv_sec + time.tv_usec / 1e6;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads the file as a play list of one (PlayList, OK), presses Play and lets
// the monitor run until the file has played to its end.
Cost PlayInPlayer(const QString& file, const QString& sink)
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(sink);
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    windows.ChoosePlayList({file});
    form1.PlayBtnClick();
    // The monitor releases Play when the player stops at the end.
    if (!QTest::qWaitFor([&] { return !form1.PlayBtn->Down() && form1.MediaPlayer1->Mode() == mpStopped; },
                         3'600'000))
        qFatal("the file did not play to its end");
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    return {Since(start), Seconds(after.ru_utime) - Seconds(before.ru_utime),
            Seconds(after.ru_stime) - Seconds(before.ru_stime)};
}

Cost PlayInGstPlay(const QString& file, const QString& sink)
{
    QByteArray sinkOption = "--audiosink=" + sink.toUtf8();
    QByteArray path = file.toUtf8();
    char* argv[] = {const_cast<char*>("gst-play-1.0"), const_cast<char*>("-q"),
                    const_cast<char*>("--no-interactive"), sinkOption.data(),
                    path.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "gst-play-1.0", nullptr, nullptr, argv, environ) != 0)
        qFatal("cannot start gst-play-1.0");
    int status;
    rusage usage;
    wait4(pid, &status, 0, &usage);
    return {Since(start), Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
}

void Print(const char* name, const Cost& cost)
{
    std::printf("%-34s %8.2f %8.3f %8.3f %8.3f\n", name, cost.wallS, cost.userS, cost.systemS,
                cost.userS + cost.systemS);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const QString sink = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("fakesink sync=true");

    QTemporaryDir folder;
    const QString file = WriteWav(folder.path(), QStringLiteral("long.wav"),
                                  {seconds * 1000, 44100, 2, 16});
    std::printf("%d s WAV, 44.1 kHz stereo, sink \"%s\"\n", seconds, qPrintable(sink));
    std::printf("%-34s %8s %8s %8s %8s\n", "", "wall s", "user s", "sys s", "cpu s");
    const Cost player = PlayInPlayer(file, sink);
    const Cost gstPlay = PlayInGstPlay(file, sink);
    Print("tunovar (player + 10 ms monitor)", player);
    Print("gst-play-1.0", gstPlay);
    std::printf("cpu ratio tunovar / gst-play-1.0: %.2f\n",
                (player.userS + player.systemS) / (gstPlay.userS + gstPlay.systemS));
}

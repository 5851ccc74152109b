// CPU time of playing one WAV to its end: gst-play-1.0, then the player (both
// windows, the real player control and the 10 ms monitor, everything but
// main()) playing the same file to the same sink, in one run. Last, the least
// a program with the player's monitor can spend: a bare playbin playing the
// file to that sink while a Qt event loop looks at its bus every 10 ms and
// does nothing else.
//
//   bench_playback_cpu [SECONDS] [SINK]      (see playback.sh)
#include "platform/image_button.h"
#include "platform/media/media_player.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QApplication>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <gst/gst.h>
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

Cost Usage(std::chrono::steady_clock::time_point start)
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return {Since(start), Seconds(usage.ru_utime), Seconds(usage.ru_stime)};
}

Cost operator-(const Cost& a, const Cost& b)
{
    return {a.wallS - b.wallS, a.userS - b.userS, a.systemS - b.systemS};
}

// Loads the file as a play list of one (PlayList, OK), presses Play and lets
// the monitor run until the file has played to its end, with the main window
// shown (its displays and bar repainted as the user sees them) or hidden
// (the monitor's work alone). Answers the cost of loading and of playing.
std::pair<Cost, Cost> PlayInPlayer(const QString& file, const QString& sink, bool shown)
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(sink);
    form1.setVisible(shown);
    const auto start = std::chrono::steady_clock::now();
    const Cost before = Usage(start);
    windows.ChoosePlayList({file});
    const Cost loaded = Usage(start);
    form1.PlayBtnClick();
    // Looked at seldom, so that the looking costs next to nothing; the
    // monitor releases Play when the player stops at the end.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!form1.PlayBtn->Down())
            loop.quit();
    });
    look.start(250);
    loop.exec();
    const Cost played = Usage(start);
    return {loaded - before, played - loaded};
}

Cost PlayWithBareTimer(const QString& file, const QString& sink)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(file).constData(), nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink",
                 gst_parse_bin_from_description(sink.toUtf8().constData(), TRUE, nullptr),
                 nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(playbin);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (GstMessage* end = gst_bus_pop_filtered(
                bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            gst_message_unref(end);
            loop.quit();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const Cost before = Usage(start);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    tick.start();
    loop.exec();
    gst_element_set_state(playbin, GST_STATE_NULL);
    const Cost played = Usage(start) - before;
    gst_object_unref(bus);
    gst_object_unref(playbin);
    return played;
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
    std::printf("%-30s %8.2f %8.3f %8.3f %8.3f\n", name, cost.wallS, cost.userS, cost.systemS,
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
    std::printf("%-30s %8s %8s %8s %8s\n", "", "wall s", "user s", "sys s", "cpu s");
    const Cost gstPlay = PlayInGstPlay(file, sink);
    Print("gst-play-1.0, start to end", gstPlay);
    for (const bool shown : {true, false}) {
        const auto [loading, playing] = PlayInPlayer(file, sink, shown);
        const Cost both{loading.wallS + playing.wallS, loading.userS + playing.userS,
                        loading.systemS + playing.systemS};
        std::printf("tunovar, window %s:\n", shown ? "shown" : "hidden");
        Print("  loading", loading);
        Print("  playing, 10 ms monitor", playing);
        Print("  both", both);
        std::printf("  cpu ratio to gst-play-1.0: %.2f\n",
                    (both.userS + both.systemS) / (gstPlay.userS + gstPlay.systemS));
    }
    const Cost floor = PlayWithBareTimer(file, sink);
    Print("playbin + bare 10 ms Qt timer", floor);
    std::printf("  cpu ratio to gst-play-1.0: %.2f\n",
                (floor.userS + floor.systemS) / (gstPlay.userS + gstPlay.systemS));
}

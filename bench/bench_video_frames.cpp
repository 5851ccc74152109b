// SPDX-License-Identifier: GPL-3.0-or-later
// Motion JPEG videos of huge pictures in the player's own video window: the peak
// resident memory, the time to open and to play, and the longest the event
// loop went without turning, each video in a process of its own and beside a
// 640 x 480 one. The window's screen is the offscreen platform's, 800 x 600,
// unless QT_QPA_PLATFORM says otherwise.
//
//   bench_video_frames [SIZE...]     SIZE: WIDTHxHEIGHT, by default 640x480
//                                    4096x4096 16384x16384
#include "bench/measure.h"
#include "platform/base/errors.h"
#include "platform/player/media_player.h"
#include "platform/player/video_window.h"
#include "tests/fixtures/media_files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Plays the file once in the video window and prints one row.
int PlayOne(const QString& file, const QString& label)
{
    TMediaPlayer player(nullptr);
    player.SetAudioSink("fakesink sync=true");
    player.SetFileName(file);
    // The loop's longest stall, seen from a 10 ms timer.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    QElapsedTimer timer;
    timer.start();
    try {
        player.Open();
    } catch (const EPlatformError& error) {
        std::printf("%-13s error: %s\n", qPrintable(label), qPrintable(error.Text()));
        return 1;
    }
    const double openMs = timer.nsecsElapsed() / 1e6;
    sinceTick.start();
    ticks.start(10);
    timer.restart();
    player.Play();
    while (player.Mode() == mpPlaying && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double playMs = timer.nsecsElapsed() / 1e6;
    const QSize frame = player.findChild<TVideoWindow*>()->FrameSize();
    const QSize window = player.findChild<TVideoWindow*>()->size();
    std::printf("%-13s %9ld %9.0f %9.0f %9lld   %dx%d %11dx%d\n", qPrintable(label),
                PeakResidentKiB() / 1024, openMs, playMs, longestStall, frame.width(),
                frame.height(), window.width(), window.height());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    DefaultToOffscreen();
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--play")
        return PlayOne(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QStringList sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]);
    if (sizes.isEmpty())
        sizes = {"640x480", "4096x4096", "16384x16384"};
    QTemporaryDir folder;
    std::printf("%-13s %9s %9s %9s %9s   %s\n", "video (MJPEG)", "peak MiB", "open ms", "play ms",
                "stall ms", "frame shown  window");
    std::fflush(stdout);
    for (const QString& size : sizes) {
        const QStringList sides = size.split('x');
        // Two frames: the opening decodes one, playing the other. In a
        // QuickTime file, since GStreamer's AVI writer takes no picture wider
        // or taller than 4096 (and its Matroska reader none this large); the
        // decoding and everything after it is the same.
        const QString file = QDir(folder.path()).filePath(size + ".mov");
        RenderToFile(QStringLiteral("videotestsrc num-buffers=2 ! video/x-raw,width=%1,height=%2,"
                                    "framerate=10/1 ! jpegenc ! qtmux ! filesink name=out")
                         .arg(sides.value(0), sides.value(1))
                         .toUtf8()
                         .constData(),
                     file);
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(), {"--play", file, size});
        one.waitForFinished(-1);
    }
}

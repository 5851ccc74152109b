// SPDX-License-Identifier: GPL-3.0-or-later
// The program of the CPU benchmarks, which peers/playback.sh starts under an
// X server of its own and peers/media_cpu.sh headless, and which measure it
// from outside (its CPU, and the server's):
//
//   bench_playback_cpu files FOLDER WAV_SECONDS MIDI_SECONDS [NOTE_MS]
//       writes FOLDER/long.wav (44.1 kHz stereo) and FOLDER/long.mid, whose
//       notes last NOTE_MS (250) with one tick a millisecond;
//   bench_playback_cpu control FILE SINK INTERVAL [VIDEOSINK]
//       the player control alone plays FILE to its end, asked every INTERVAL
//       ms what the monitor asks on each tick (modes, the byte format,
//       position and length); a video in the player's own window, or to
//       VIDEOSINK when one is given;
//   bench_playback_cpu shown|hidden FILE [SINK]
//       the player (both windows, the real player control and the 10 ms
//       monitor, the process set up as main() sets it up) plays FILE as a
//       play list of one, with the main window shown or hidden, and exits at
//       its end;
//   bench_playback_cpu idle|paused FILE [SINK]
//       the player's windows shown with nothing loaded, or with FILE loaded,
//       played and paused at once (the monitor ticking on); both until killed;
//   bench_playback_cpu floor FILE [SINK]
//       the least a Qt program with the player's monitor can spend: a bare
//       playbin plays FILE while a Qt event loop looks at its bus every 10 ms
//       and does nothing else;
//   bench_playback_cpu timer
//       a Qt event loop with a 10 ms timer that does nothing, until killed.
#include "bench/measure.h"
#include "platform/controls/image_button.h"
#include "platform/media/gst_helpers.h"
#include "platform/media/process_setup.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <gst/gst.h>

namespace {

// Loads the file as a play list of one (PlayList, OK), presses Play and lets
// the monitor run until the player stops at the end, which releases Play.
void PlayInPlayer(const QString& file, const QString& sink, bool shown)
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(sink);
    form1.setVisible(shown);
    windows.ChoosePlayList({file});
    form1.PlayBtnClick();
    // Looked at seldom, so that the looking costs next to nothing.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!form1.PlayBtn->Down())
            loop.quit();
    });
    look.start(250);
    loop.exec();
}

// The player control without the windows, asked as the monitor asks it.
int PlayInControl(const QString& file, const QString& sink, int intervalMs,
                  const QString& videoSink)
{
    TMediaPlayer player(nullptr);
    player.SetAudioSink(sink);
    if (!videoSink.isEmpty())
        player.SetVideoSink(videoSink);
    player.SetFileName(file);
    player.Open();
    player.Play();
    QTimer monitor;
    QObject::connect(&monitor, &QTimer::timeout, [&] {
        player.UpdateVideoWindow();
        if (player.Mode() == mpPlaying) {
            player.SetTimeFormat(tfBytes);
            player.Position();
            player.Position();
            player.Length();
        }
        if (player.Mode() == mpStopped && player.Mode() == mpStopped && player.Mode() == mpStopped)
            QApplication::quit();
    });
    monitor.start(intervalMs);
    return QApplication::exec();
}

// The windows shown, idle or with the file paused, until the process is killed.
void WaitInPlayer(const QString& file, const QString& sink, bool paused)
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(sink);
    form1.show();
    if (paused) {
        windows.ChoosePlayList({file});
        form1.PlayBtnClick();
        form1.MediaPlayer1->Pause();
    }
    QApplication::exec();
}

void PlayWithBareTimer(const QString& file, const QString& sink)
{
    // No player control here to start GStreamer.
    InitGStreamer();
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    g_object_set(playbin, "uri", FileUri(file).constData(), "audio-sink", MakeSink(sink), nullptr);
    GstBus* bus = gst_element_get_bus(playbin);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (GstMessage* end =
                gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            gst_message_unref(end);
            loop.quit();
        }
    });
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    tick.start();
    loop.exec();
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(playbin);
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s files FOLDER WAV_SECONDS MIDI_SECONDS [NOTE_MS]\n"
                 "       %s control FILE SINK INTERVAL [VIDEOSINK]\n"
                 "       %s shown|hidden|idle|paused|floor FILE [SINK]\n"
                 "       %s timer\n",
                 program, program, program, program);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        return Usage(argv[0]);
    const QByteArray mode = argv[1];
    if (mode == "files") {
        if (argc < 5)
            return Usage(argv[0]);
        const QString folder = QString::fromLocal8Bit(argv[2]);
        WriteWav(folder, QStringLiteral("long.wav"), {std::atoi(argv[3]) * 1000, 44100, 2, 16});
        const int noteMs = argc > 5 ? std::atoi(argv[5]) : 250;
        WriteMidi(folder, QStringLiteral("long.mid"), std::atoi(argv[4]) * 1000 / noteMs, noteMs);
        return 0;
    }
    // The control alone, as a program that has it set up no further.
    if (mode == "control") {
        if (argc < 5 || argc > 6)
            return Usage(argv[0]);
        DefaultToOffscreen();
        QApplication application(argc, argv);
        return PlayInControl(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             std::atoi(argv[4]),
                             argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
    }
    SetUpMediaProcess();
    TApplication::SetUpWindowSystem();
    QApplication application(argc, argv);
    if (mode == "timer") {
        QTimer tick;
        tick.start(10);
        return QApplication::exec();
    }
    if (argc < 3)
        return Usage(argv[0]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const QString sink =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("fakesink sync=true");
    if (mode == "shown" || mode == "hidden")
        PlayInPlayer(file, sink, mode == "shown");
    else if (mode == "idle" || mode == "paused")
        WaitInPlayer(file, sink, mode == "paused");
    else if (mode == "floor")
        PlayWithBareTimer(file, sink);
    else
        return Usage(argv[0]);
    return 0;
}

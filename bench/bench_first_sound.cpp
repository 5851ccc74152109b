// SPDX-License-Identifier: GPL-3.0-or-later
// The time from Play to the first sound at a real sound server, however long
// the medium sat loaded: a PulseAudio (or PipeWire) server of its own with a
// null sink, whose monitor is recorded.
//
//   bench_first_sound CASE KIND HELD_MS ROUNDS [pipewire] [desktop]   (see peers/first_sound.sh)
//
// The player plays to the pulse sink named with the server, or with
// "desktop" to GStreamer's automatic choice of sink, as the program does,
// on a desktop whose sound server this one is.
// CASE is what the user does, through the program's windows (the main window
// and the Open Files window, made as start-up makes them) unless said:
//   first    Open, the file chosen, OK; HELD_MS later Play
//   stop     the same, played half a second, Stop; HELD_MS later Play
//   pause    the same, played half a second, paused with the player control's
//            own pause; HELD_MS later paused again, which plays on
//   repeat   Repeat down, the file played to its end: the silence before the
//            monitor's restart sounds (HELD_MS unused)
//   list     a play list of three entries of KIND, or of a disc's two tracks:
//            the longest silence between them (HELD_MS unused); for WAV, AVI
//            and MPEG also the silence the file itself holds where two
//            entries join, at its end and its start, decoded by GStreamer
//            alone: the encoder's delay of MPEG's MP2 sound is part of it
//   gst-play gst-play-1.0 started on the file: from its start to its sound
// KIND is wav, midi, avi, mpeg (their sound) or cd (a disc image's first track).
// Prints the median and every round's figure in milliseconds.
#include "platform/controls/image_button.h"
#include "platform/files/filter_combo_box.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/sound_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <gst/app/gstappsink.h>
#include <vector>

namespace {

constexpr int WaitMs = 90000;
// The Open Files window's file types, in the order it lists them.
constexpr int CDAudioFiles = 3;

// The medium of a kind, written into the folder; a CD's device is set on the
// player.
QString WriteMedium(const QString& folder, const QString& kind, const QString& name, QString* disc)
{
    if (kind == QLatin1String("wav"))
        return WriteWav(folder, name + QStringLiteral(".wav"), {2000, 44100, 2, 16});
    if (kind == QLatin1String("midi"))
        return WriteMidi(folder, name + QStringLiteral(".mid"), 8, 250);
    if (kind == QLatin1String("avi"))
        return WriteVideoWithSound(folder, name + QStringLiteral(".avi"), 2);
    if (kind == QLatin1String("mpeg"))
        return WriteVideoWithSound(folder, name + QStringLiteral(".mpg"), 2);
    if (kind == QLatin1String("cd")) {
        *disc = WriteDiscImage(folder, QStringLiteral("disc"), {150, 150});
        return *disc;
    }
    qFatal("unknown kind %s", qPrintable(kind));
}

// Milliseconds of silence at the file's end and at its start, by the
// recorder's measure, of its sound decoded as fast as it can be.
qint64 SilenceAtJoinMs(const QString& file)
{
    constexpr int Rate = 48000;
    gchar* uri = gst_filename_to_uri(file.toLocal8Bit().constData(), nullptr);
    const QByteArray description =
        QStringLiteral("uridecodebin uri=\"%1\" caps=audio/x-raw ! audioconvert ! audioresample ! "
                       "audio/x-raw,format=S16LE,channels=2,rate=%2 ! appsink name=out sync=false")
            .arg(QString::fromUtf8(uri))
            .arg(Rate)
            .toUtf8();
    g_free(uri);
    GstElement* pipeline = gst_parse_launch(description.constData(), nullptr);
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    // GStreamer's MPEG demuxer leaves out the sound before a file's first
    // picture unless it is sought to its start, as the player's opening does.
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    gst_element_get_state(pipeline, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    qint64 frames = 0;
    qint64 firstSound = -1;
    qint64 lastSound = -1;
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(out))) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* samples = reinterpret_cast<const gint16*>(map.data);
            for (gsize frame = 0; frame < map.size / 4; ++frame, ++frames) {
                if (!SoundRecorder::IsSound(samples + 2 * frame))
                    continue;
                if (firstSound < 0)
                    firstSound = frames;
                lastSound = frames;
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(out);
    gst_object_unref(pipeline);
    if (firstSound < 0)
        qFatal("%s decoded to silence", qPrintable(file));
    return (firstSound + frames - 1 - lastSound) * 1000 / Rate;
}

// Runs the event loop until the recorder hears sound; milliseconds since
// its Listen(), or -1.
qint64 WaitForSound(const SoundRecorder& recorder)
{
    QElapsedTimer waited;
    waited.start();
    qint64 heard = -1;
    while (heard < 0 && waited.elapsed() < WaitMs) {
        QCoreApplication::processEvents();
        heard = recorder.WaitForSound(1);
    }
    return heard;
}

qint64 Round(const QString& scenario, const QString& kind, int heldMs, const SoundServer& server,
             const QString& sink, SoundRecorder& recorder, const QString& folder)
{
    QString disc;
    const QString medium = WriteMedium(folder, kind, QStringLiteral("a"), &disc);
    if (scenario == QLatin1String("gst-play")) {
        if (kind == QLatin1String("cd"))
            return -1; // it takes no disc image for its CD source
        const auto play = [&] {
            QProcess player;
            player.setProcessEnvironment(server.Environment());
            player.setStandardOutputFile(QProcess::nullDevice());
            player.setStandardErrorFile(QProcess::nullDevice());
            recorder.Listen();
            player.start(QStringLiteral("gst-play-1.0"),
                         {QStringLiteral("--no-interactive"), QStringLiteral("-q"),
                          QStringLiteral("--audiosink=") + server.Sink(),
                          QStringLiteral("--videosink=fakesink sync=true"), medium});
            const qint64 heard = WaitForSound(recorder);
            player.kill();
            player.waitForFinished();
            return heard;
        };
        // Its first start in a while reads GStreamer's registry from a cold disk.
        static const qint64 warmUp = play();
        Q_UNUSED(warmUp);
        QTest::qWait(500);
        return play();
    }

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(sink);
    form1.MediaPlayer1->SetVideoSink(QStringLiteral("fakesink sync=true"));
    if (!disc.isEmpty())
        form1.MediaPlayer1->SetCDDevice(disc);
    form1.show();
    if (scenario == QLatin1String("list")) {
        QStringList list;
        if (disc.isEmpty()) {
            list << medium;
            for (const char* name : {"b", "c"})
                list << WriteMedium(folder, kind, QLatin1String(name), &disc);
        } else {
            // A list of CD audio holds the disc's tracks, played by the CD
            // device as the "CD Audio Files" type chooses it.
            form1.MediaPlayer1->SetDeviceType(dtCDAudio);
            for (int track : {1, 2})
                list << WriteFile(folder,
                                  QStringLiteral("Track%1.cda").arg(track, 2, 10, QLatin1Char('0')),
                                  CdaBytes(track));
        }
        windows.ChoosePlayList(list);
        recorder.Listen();
        emit form1.PlayBtn->Click();
        if (!QTest::qWaitFor([&] { return form1.Label1->text() == QLatin1String("Finished!"); },
                             WaitMs))
            qFatal("the play list did not finish");
        return recorder.LongestGap();
    }
    if (disc.isEmpty()) {
        windows.OpenSingleFile(medium);
    } else {
        // "CD Audio Files" closes the window at once, on the disc's first track.
        windows.WhenOpenFilesShows([&] {
            windows.form2.FilterComboBox1->setCurrentIndex(CDAudioFiles);
            emit windows.form2.FilterComboBox1->activated(CDAudioFiles);
        });
        emit form1.OpenBtn->Click();
    }
    if (scenario == QLatin1String("repeat")) {
        form1.ContBtn->SetDown(true);
        recorder.Listen();
        emit form1.PlayBtn->Click();
        // Played out once (every medium here lasts two seconds), and again.
        QTest::qWait(3500);
        emit form1.StopBtn->Click();
        return recorder.LongestGap();
    }
    if (scenario == QLatin1String("stop") || scenario == QLatin1String("pause")) {
        emit form1.PlayBtn->Click();
        QTest::qWait(500);
        if (scenario == QLatin1String("stop"))
            emit form1.StopBtn->Click();
        else
            form1.MediaPlayer1->Pause();
    }
    QTest::qWait(heldMs);
    recorder.Listen();
    if (scenario == QLatin1String("pause"))
        form1.MediaPlayer1->Pause();
    else
        emit form1.PlayBtn->Click();
    const qint64 heard = WaitForSound(recorder);
    emit form1.StopBtn->Click();
    return heard;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 5)
        qFatal("usage: bench_first_sound CASE KIND HELD_MS ROUNDS [pipewire] [desktop]");
    const QString scenario = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const int heldMs = std::atoi(argv[3]);
    const int rounds = std::atoi(argv[4]);
    const QByteArrayList options(argv + 5, argv + argc);
    const bool pipeWire = options.contains("pipewire");

    const SoundServer server(pipeWire ? SoundServer::PipeWire : SoundServer::PulseAudio);
    if (server.Address().isEmpty())
        qFatal("no sound server: %s", qPrintable(server.Failure()));
    const bool desktop = options.contains("desktop");
    if (desktop)
        qputenv("PULSE_SERVER", server.Address().toLocal8Bit());
    SoundRecorder recorder(server.Address());
    if (!recorder.Recording())
        qFatal("the null sink's monitor cannot be recorded");

    std::vector<qint64> figures;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        figures.push_back(Round(scenario, kind, heldMs, server, desktop ? QString() : server.Sink(),
                                recorder, folder.path()));
        // What the server still had to play of the last round is heard out.
        QTest::qWait(500);
    }
    std::vector<qint64> sorted = figures;
    std::sort(sorted.begin(), sorted.end());
    QString all;
    for (const qint64 figure : figures)
        all += QStringLiteral(" %1").arg(figure);
    QString inFiles;
    if (scenario == QLatin1String("list")
        && QStringList{QStringLiteral("wav"), QStringLiteral("avi"), QStringLiteral("mpeg")}
               .contains(kind)) {
        QTemporaryDir folder;
        QString disc;
        inFiles =
            QStringLiteral("  in the files: %1 ms")
                .arg(SilenceAtJoinMs(WriteMedium(folder.path(), kind, QStringLiteral("a"), &disc)));
    }
    std::printf("%s %s held %d ms: median %lld ms  (rounds:%s)%s\n", qPrintable(scenario),
                qPrintable(kind), heldMs, static_cast<long long>(sorted[sorted.size() / 2]),
                qPrintable(all), qPrintable(inFiles));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A held media key against the player: 500 Next and 500 Play calls over the
// desktop's media-player interface in 2 s (a key repeating 250 times a
// second each way, far above a keyboard's 30), on a bus of the benchmark's
// own, with a play list of real WAV files on GStreamer. It prints how many
// tracks were stepped, the longest time the window's event loop was held,
// and how long after the last call the window answered a press of Stop.
//
//   bench_mpris_flood [TRACKS] [system]
//
// "system" plays through the system's own audio sink instead of a fake one.
#include "app/mpris.h"
#include "bench/measure.h"
#include "platform/controls/image_button.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

int main(int argc, char** argv)
{
    DefaultToOffscreen();
    PrivateBus bus;
    QApplication app(argc, argv);
    const int tracks = argc > 1 ? atoi(argv[1]) : 40;
    QTemporaryDir folder;
    QStringList entries;
    for (int i = 0; i < tracks; ++i)
        entries << WriteWav(folder.path(), QStringLiteral("%1.wav").arg(i),
                            {.milliseconds = 10000});

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    if (argc <= 2 || QLatin1String(argv[2]) != QLatin1String("system"))
        form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
    TMpris mpris(form1.MprisControls());
    if (!mpris.Register(bus.Connect(QStringLiteral("player")))) {
        std::fprintf(stderr, "no bus\n");
        return 1;
    }
    windows.ChoosePlayList(entries);
    form1.PlayBtnClick();

    QElapsedTimer clock;
    clock.start();
    // The longest gap between turns of the window's event loop.
    qint64 lastTurn = 0;
    qint64 longestStall = 0;
    QTimer turns;
    turns.callOnTimeout([&] {
        const qint64 now = clock.elapsed();
        longestStall = qMax(longestStall, now - lastTurn);
        lastTurn = now;
    });
    turns.start(5);

    std::atomic<qint64> firstSent{-1};
    std::atomic<qint64> lastSent{-1};
    std::atomic<qint64> answered{-1};
    bool stoppedAtOnce = false;
    bool stopPressed = false;
    QObject probe;
    QThread* client = QThread::create([&] {
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("media key"));
        const auto message = [&](const QString& interface, const QString& method) {
            return QDBusMessage::createMethodCall(mpris.Name(), TMpris::ObjectPath, interface,
                                                  method);
        };
        firstSent = clock.elapsed();
        for (int i = 0; i < 500; ++i) {
            for (const QString& method : {QStringLiteral("Next"), QStringLiteral("Play")})
                connection.send(message(QStringLiteral("org.mpris.MediaPlayer2.Player"), method));
            QThread::usleep(4000);
        }
        lastSent = clock.elapsed();
        // Answered from the window's event loop once it has taken every call
        // before it: when the window is the user's again.
        QDBusMessage get =
            message(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
        connection.call(get, QDBus::Block, 120000);
        answered = clock.elapsed();
        QDBusConnection::disconnectFromBus(QStringLiteral("media key"));
        // The user's click on Stop just then.
        QMetaObject::invokeMethod(
            &probe,
            [&] {
                form1.StopBtn->Press();
                stoppedAtOnce = form1.MediaPlayer1->Mode() == mpStopped;
                stopPressed = true;
            },
            Qt::QueuedConnection);
    });
    client->start();
    while (!stopPressed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Whatever was still waiting has its second to undo the Stop.
    const qint64 settle = clock.elapsed() + 1000;
    while (clock.elapsed() < settle)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    client->wait();
    delete client;

    std::printf("1000 calls (500 Next, 500 Play) in %.2f s over %d 10-s WAV tracks\n",
                (lastSent - firstSent) / 1000.0, tracks);
    std::printf("tracks stepped:                %d\n", form1.TrackNumber - 1);
    std::printf("longest event-loop stall:      %lld ms\n", longestStall);
    std::printf("window answered after the last: %lld ms\n", answered - lastSent);
    std::printf("Stop took at once and held:    %s\n",
                stoppedAtOnce && form1.MediaPlayer1->Mode() == mpStopped ? "yes" : "no");
    return 0;
}

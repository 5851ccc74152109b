// SPDX-License-Identifier: GPL-3.0-or-later
// The player on a Wayland desktop: weston's (or sway's) headless compositor
// in a runtime folder of the test's own, the test itself and the program both its
// clients through Qt's Wayland plug-in, with a session bus of the test's own.

#include "app/form1.h"
#include "app/mpris.h"
#include "open_files/form2.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

// A Wayland compositor on its headless back end, for as long as the fixture
// lives: weston, or sway, which refuses to run as root and so runs as the
// user "nobody" when the test is root.
class Compositor {
public:
    explicit Compositor(const QString& kind) : kind_(kind)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(log_.filePath(QStringLiteral("compositor.log")));
        // A test that crashes takes its compositor with it.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        if (kind_ == QLatin1String("sway")) {
            if (!StartSway(environment))
                return;
        } else {
            process_.setProcessEnvironment(environment);
            // No idle time: nothing locks the screen in the middle of the test.
            process_.start(QStringLiteral("weston"),
                           {QStringLiteral("--backend=headless-backend.so"),
                            QStringLiteral("--socket=wayland-test"),
                            QStringLiteral("--idle-time=0")});
        }
        // weston's shell comes up after its socket, and a window made before
        // it has no shell to map it; sway is ready once it listens.
        const bool sway = kind_ == QLatin1String("sway");
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            for (const QFileInfo& entry : QDir(runtime_.path()).entryInfoList(QDir::System))
                if (entry.fileName().startsWith(QLatin1String("wayland-"))
                    && !entry.fileName().endsWith(QLatin1String(".lock")))
                    socket_ = entry.absoluteFilePath();
            if (!socket_.isEmpty()
                && (sway
                    || ReadLog().contains("launching '/usr/lib/x86_64-linux-gnu/"
                                          "weston-desktop-shell'")))
                break;
            QThread::msleep(20);
        }
        if (socket_.isEmpty() && problem_.isEmpty())
            problem_ = QStringLiteral("%1 did not start: %2").arg(kind_, ReadLog());
    }
    ~Compositor()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }

    QString Kind() const { return kind_; }
    // Empty when it runs.
    QString Problem() const { return problem_; }
    // Its socket as a full path, which Wayland clients take in WAYLAND_DISPLAY.
    QString Socket() const { return socket_; }
    QByteArray ReadLog() const
    {
        QFile log(log_.filePath(QStringLiteral("compositor.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    bool StartSway(QProcessEnvironment environment)
    {
        QFile config(runtime_.filePath(QStringLiteral("sway.conf")));
        config.open(QIODevice::WriteOnly);
        config.write("output HEADLESS-1 resolution 1024x768\n");
        config.close();
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        process_.setProcessEnvironment(environment);
        QStringList command = {QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
        if (geteuid() == 0) {
            // Its runtime folder and log must be the user's.
            if (chown(QFile::encodeName(runtime_.path()).constData(), 65534, 65534) != 0
                || chown(QFile::encodeName(log_.path()).constData(), 65534, 65534) != 0) {
                problem_ = QStringLiteral("the folders cannot be given to the user nobody");
                return false;
            }
            command =
                QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")}
                + command;
            process_.start(QStringLiteral("runuser"), command);
        } else {
            process_.start(command.takeFirst(), command);
        }
        return true;
    }

    const QString kind_;
    QTemporaryDir runtime_;
    QTemporaryDir log_;
    QProcess process_;
    QString socket_;
    QString problem_;
};

// Started before the application, which connects to them as it is made.
std::unique_ptr<Compositor> compositor;
std::unique_ptr<PrivateBus> bus;

} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bothWindowsShowAndAWavPlays();
    void raiseBringsTheMinimizedWindowBack();
    void programStartsNativelyAndQuits();
};

void TestWayland::initTestCase()
{
    if (!compositor->Problem().isEmpty())
        QSKIP(qPrintable(compositor->Problem()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void TestWayland::bothWindowsShowAndAWavPlays()
{
    QTemporaryDir media;
    const QString wav = WriteWav(media.path(), QStringLiteral("tone.wav"), {.milliseconds = 400});
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
    form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form1));

    bool openFilesShown = false;
    const QFileInfo file(wav);
    windows.WhenOpenFilesShows([&] {
        openFilesShown = QTest::qWaitForWindowExposed(&windows.form2);
        TFileListBox& files = *windows.form2.FileListBox1;
        files.SetDirectory(file.absolutePath());
        files.SetMask(QStringLiteral("*.wav"));
        files.setCurrentItem(files.findItems(file.fileName(), Qt::MatchExactly).value(0));
        emit windows.form2.AccessBtn2->Click();
    });
    form1.OpenBtnClick();
    QVERIFY(openFilesShown);
    QCOMPARE(form1.Label1->text(), QStringLiteral("tone.wav"));

    form1.PlayBtnClick();
    QTRY_COMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    QTRY_COMPARE_WITH_TIMEOUT(form1.MediaPlayer1->Mode(), mpStopped, 10000);
    QCOMPARE(form1.MediaPlayer1->Position(), form1.MediaPlayer1->Length());
}

void TestWayland::raiseBringsTheMinimizedWindowBack()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form1));
    TApplication::Instance().Minimize(&form1);
    // weston hides the window and stops asking it for frames, and Qt then
    // takes it for unexposed; sway has no minimizing and leaves it shown.
    if (compositor->Kind() == QLatin1String("weston"))
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                form1.update();
                return !form1.windowHandle()->isExposed();
            }(),
            10000);

    // What MPRIS Raise does.
    TApplication::Instance().Restore(&form1);
    QVERIFY(QTest::qWaitForWindowExposed(&form1));
    QVERIFY(!form1.isMinimized());
    // The window drawn again is the compositor's frames coming back.
    form1.update();
    QTRY_VERIFY(form1.windowHandle()->isExposed());
    // sway gives the focus to a window it maps; headless weston has no seat
    // and so no focus to give.
    if (compositor->Kind() == QLatin1String("sway"))
        QTRY_VERIFY(form1.isActiveWindow());
}

void TestWayland::programStartsNativelyAndQuits()
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment environment = bus->Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor->Socket());
    // Wayland alone: without it Qt would end the program, not fall back.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(TUNOVAR_BINARY, {});
    QVERIFY(program.waitForStarted());

    QDBusConnection client = bus->Connect(QStringLiteral("program client"));
    QTRY_VERIFY_WITH_TIMEOUT(client.interface()->isServiceRegistered(TMpris::ServiceName).value(),
                             30000);
    QCOMPARE(program.state(), QProcess::Running);
    client.asyncCall(QDBusMessage::createMethodCall(TMpris::ServiceName, TMpris::ObjectPath,
                                                    QStringLiteral("org.mpris.MediaPlayer2"),
                                                    QStringLiteral("Quit")));
    QVERIFY(program.waitForFinished(10000));
    const QByteArray errors = program.readAllStandardError();
    if (!errors.isEmpty())
        qInfo().noquote() << errors;
    // On sway, now and then, Qt 6.4's Wayland plug-in lets go of one of its
    // proxies twice as the program ends, and libwayland aborts on its
    // assertion: a fault reported against Qt 6.4 under sway (unguarded access
    // from its event thread) and mended in Qt 6.5, which we cannot mend here.
    // Quit has been taken by then; the abort is all that is allowed.
    const bool qtAbortOnLeaving = compositor->Kind() == QLatin1String("sway")
                                  && program.exitStatus() == QProcess::CrashExit
                                  && errors.contains("wl_proxy_unref: Assertion");
    if (!qtAbortOnLeaving) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
}

int main(int argc, char* argv[])
{
    // "--compositor=sway" runs the tests on sway instead of weston.
    QString kind = QStringLiteral("weston");
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (const QString argument = QString::fromLocal8Bit(argv[i]);
            argument.startsWith(QLatin1String("--compositor=")))
            kind = argument.mid(13);
        else
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    compositor = std::make_unique<Compositor>(kind);
    bus = std::make_unique<PrivateBus>();
    QTemporaryDir runtime;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", compositor->Socket().toLocal8Bit());
    // Natively on Wayland, or, should the compositor not have started,
    // offscreen so that the first test can say why.
    qputenv("QT_QPA_PLATFORM", compositor->Problem().isEmpty() ? "wayland" : "offscreen");
    int result = 0;
    {
        QApplication application(count, arguments.data());
        TestWayland test;
        result = QTest::qExec(&test, count, arguments.data());
    }
    bus.reset();
    compositor.reset();
    return result;
}

#include "test_wayland.moc"

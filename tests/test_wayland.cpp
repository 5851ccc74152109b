// The player on a Wayland desktop: weston's headless compositor in a
// runtime folder of the test's own, the test itself and the program both its
// clients through Qt's Wayland plug-in, with a session bus of the test's own.

#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/application.h"
#include "platform/media_player.h"
#include "platform/mpris.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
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

namespace {

const QString Socket = QStringLiteral("tunovar-test");

// weston on its headless back end, for as long as the fixture lives.
class Weston {
public:
    Weston()
    {
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        weston_.setStandardOutputFile(runtime_.filePath(QStringLiteral("weston.log")));
        // A test that crashes takes its compositor with it.
        weston_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        weston_.setProcessEnvironment(environment);
        // No idle time: nothing locks the screen in the middle of the test.
        weston_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"),
                       QStringLiteral("--socket=") + Socket, QStringLiteral("--idle-time=0")});
        const QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(runtime_.filePath(Socket)) && !deadline.hasExpired()
               && weston_.state() != QProcess::NotRunning)
            QThread::msleep(20);
        // The shell comes up after the socket; a window made before it has no
        // shell to map it.
        while (!ReadLog().contains("launching '/usr/lib/x86_64-linux-gnu/weston-desktop-shell'")
               && !deadline.hasExpired() && weston_.state() != QProcess::NotRunning)
            QThread::msleep(20);
        running_ = QFileInfo::exists(runtime_.filePath(Socket));
    }
    ~Weston()
    {
        weston_.terminate();
        weston_.waitForFinished(5000);
    }

    bool Running() const { return running_; }
    QString RuntimeFolder() const { return runtime_.path(); }
    QByteArray ReadLog() const
    {
        QFile log(runtime_.filePath(QStringLiteral("weston.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    QTemporaryDir runtime_;
    QProcess weston_;
    bool running_ = false;
};

// Started before the application, which connects to them as it is made.
std::unique_ptr<Weston> weston;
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
    QVERIFY2(weston->Running(), weston->ReadLog().constData());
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
    // The compositor hides the window and stops asking it for frames; Qt then
    // takes it for unexposed.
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
}

void TestWayland::programStartsNativelyAndQuits()
{
    QTemporaryDir home;
    QProcessEnvironment environment = bus->Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), weston->RuntimeFolder());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), Socket);
    // Wayland alone: without it Qt would end the program, not fall back.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char* argv[])
{
    weston = std::make_unique<Weston>();
    bus = std::make_unique<PrivateBus>();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", weston->RuntimeFolder().toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", Socket.toLocal8Bit());
    // Natively on Wayland, or, should weston not have started, offscreen so
    // that the first test can say why.
    qputenv("QT_QPA_PLATFORM", weston->Running() ? "wayland" : "offscreen");
    int result = 0;
    {
        QApplication application(argc, argv);
        TestWayland test;
        result = QTest::qExec(&test, argc, argv);
    }
    bus.reset();
    weston.reset();
    return result;
}

#include "test_wayland.moc"

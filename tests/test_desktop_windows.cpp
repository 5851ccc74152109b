// SPDX-License-Identifier: GPL-3.0-or-later
// Our windows as a desktop sees them: on an X server of the test's own with a
// window manager (Openbox) and a session bus with a screen saver on it, read
// through the window system's properties as taskbars and window managers
// read them, and restored from the taskbar as a taskbar asks the window
// manager.
#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/controls/image_button.h"
#include "platform/player/media_player.h"
#include "platform/player/video_window.h"
#include "platform/window/application.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"
#include "tests/fixtures/x_server.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// A program run for the whole test, ended with it, or by the kernel when the
// test dies first. What it writes on its standard output is read by lines.
class Child {
public:
    ~Child()
    {
        if (output_ >= 0)
            close(output_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    void Start(const QList<QByteArray>& args)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            close(out[0]);
            std::vector<char*> argv;
            for (const QByteArray& arg : args)
                argv.push_back(const_cast<char*>(arg.constData()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        output_ = out[0];
    }
    // The next line it writes; null once it has ended.
    QByteArray ReadLine()
    {
        QByteArray line("");
        char c;
        while (true) {
            if (output_ < 0 || read(output_, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line += c;
        }
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// A stand-in for the desktop's screen saver: it counts the inhibits held.
// It answers on a thread of its own, since the player waits for its answers.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    int Held()
    {
        const std::lock_guard lock(mutex_);
        return int(cookies_.size());
    }
public slots:
    uint Inhibit(const QString&, const QString&)
    {
        const std::lock_guard lock(mutex_);
        cookies_.insert(++lastCookie_);
        return lastCookie_;
    }
    void UnInhibit(uint cookie)
    {
        const std::lock_guard lock(mutex_);
        cookies_.remove(cookie);
    }

private:
    std::mutex mutex_;
    QSet<uint> cookies_;
    uint lastCookie_ = 0;
};

} // namespace

class TestDesktopWindows : public QObject {
    Q_OBJECT
public:
    explicit TestDesktopWindows(const QString& busAddress) : busAddress_(busAddress) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsBelongToTheMainWindow_data();
    void windowsBelongToTheMainWindow();
    void closingTheVideoWindowStopsItUntilThenextPlay();
    void screenSaverComesBackWhenThePlayerGoes();
    void screenSaverComesBackWhenTheVideoEnds();
    void minimizeAndRestoreKeepThePlace();

private:
    QByteArray Property(xcb_window_t window, const char* name);
    QList<xcb_atom_t> Atoms(xcb_window_t window, const char* name);
    xcb_atom_t Atom(const char* name);
    bool Viewable(xcb_window_t window);
    static xcb_window_t Id(QWidget* widget) { return xcb_window_t(widget->winId()); }
    // The window manager's close, as a taskbar or title bar asks it.
    void CloseByWindowManager(xcb_window_t window);
    // What a taskbar asks of the window manager when its entry is chosen.
    void ActivateByTaskbar(xcb_window_t window);
    void SendToWindowManager(xcb_window_t window, const char* type, int sourceField);
    bool OnTaskbar(xcb_window_t window);
    QString Clip();

    const QString busAddress_;
    xcb_connection_t* x_ = nullptr;
    QThread screenSaverThread_;
    FakeScreenSaver* screenSaver_ = nullptr;
    QTemporaryDir folder_;
    QString clip_;
    std::unique_ptr<PlayerWindows> windows_;
};

void TestDesktopWindows::initTestCase()
{
    x_ = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(x_));
    screenSaver_ = new FakeScreenSaver;
    screenSaver_->moveToThread(&screenSaverThread_);
    screenSaverThread_.start();
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, "saver");
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver_,
                               QDBusConnection::ExportAllSlots));

    // The windows as start-up makes them, a video playing.
    windows_ = std::make_unique<PlayerWindows>();
    TForm1& form1 = windows_->form1;
    form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
    form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form1));
    form1.MediaPlayer1->SetFileName(Clip());
    form1.MediaPlayer1->Open();
    form1.PlayBtnClick();
    QTRY_VERIFY(Viewable(Id(form1.MediaPlayer1->findChild<TVideoWindow*>())));
}

void TestDesktopWindows::cleanupTestCase()
{
    windows_.reset();
    delete screenSaver_;
    screenSaverThread_.quit();
    screenSaverThread_.wait();
    QDBusConnection::disconnectFromBus("saver");
    if (x_)
        xcb_disconnect(x_);
}

QString TestDesktopWindows::Clip()
{
    // Long enough to play throughout the test.
    if (clip_.isEmpty())
        clip_ = WriteAvi(folder_.path(), QStringLiteral("Clip_One.avi"), 600, 10);
    return clip_;
}

xcb_atom_t TestDesktopWindows::Atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

QByteArray TestDesktopWindows::Property(xcb_window_t window, const char* name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x_, xcb_get_property(x_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

QList<xcb_atom_t> TestDesktopWindows::Atoms(xcb_window_t window, const char* name)
{
    const QByteArray value = Property(window, name);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(value.constData());
    return QList<xcb_atom_t>(atoms, atoms + value.size() / sizeof(xcb_atom_t));
}

bool TestDesktopWindows::Viewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return viewable;
}

void TestDesktopWindows::CloseByWindowManager(xcb_window_t window)
{
    SendToWindowManager(window, "_NET_CLOSE_WINDOW", 1);
}

void TestDesktopWindows::ActivateByTaskbar(xcb_window_t window)
{
    SendToWindowManager(window, "_NET_ACTIVE_WINDOW", 0);
}

bool TestDesktopWindows::OnTaskbar(xcb_window_t window)
{
    return !Atoms(window, "_NET_WM_STATE").contains(Atom("_NET_WM_STATE_SKIP_TASKBAR"));
}

void TestDesktopWindows::SendToWindowManager(xcb_window_t window, const char* type, int sourceField)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(type);
    event.data.data32[sourceField] = 2; // asked by a pager or taskbar
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
    xcb_send_event(x_, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x_);
}

void TestDesktopWindows::windowsBelongToTheMainWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("transient");
    QTest::newRow("main window") << "main" << QByteArray("_NET_WM_WINDOW_TYPE_NORMAL") << false;
    QTest::newRow("Open Files") << "open files" << QByteArray("_NET_WM_WINDOW_TYPE_DIALOG") << true;
    QTest::newRow("video") << "video" << QByteArray("_NET_WM_WINDOW_TYPE_DIALOG") << true;
}

void TestDesktopWindows::windowsBelongToTheMainWindow()
{
    QFETCH(QString, window);
    QFETCH(QByteArray, type);
    QFETCH(bool, transient);
    TForm1& form1 = windows_->form1;
    const QHash<QString, QWidget*> windows{
        {"main", &form1},
        {"open files", &windows_->form2},
        {"video", form1.MediaPlayer1->findChild<TVideoWindow*>()}};
    QWidget* widget = windows.value(window);

    // The Open Files window is looked at while it is up, as the user opens it
    // for a play list, while the video goes on.
    const auto check = [&] {
        const xcb_window_t id = Id(widget);
        QTRY_VERIFY(Viewable(id));
        QTRY_VERIFY(!OnTaskbar(id));
        QVERIFY(Atoms(id, "_NET_WM_WINDOW_TYPE").contains(Atom(type.constData())));
        QCOMPARE(Atoms(id, "WM_TRANSIENT_FOR").value(0),
                 transient ? Id(&form1) : xcb_window_t(XCB_NONE));
        QCOMPARE(Property(id, "WM_CLASS").split('\0').value(1), QByteArray("tunovar"));
        // An icon: its width and height, then that many pixels.
        const QByteArray icon = Property(id, "_NET_WM_ICON");
        const auto* cardinals = reinterpret_cast<const quint32*>(icon.constData());
        QVERIFY(icon.size() >= int(2 * sizeof(quint32)));
        QVERIFY(cardinals[0] > 0 && cardinals[1] > 0);
        QVERIFY(icon.size() >= int((2 + cardinals[0] * cardinals[1]) * sizeof(quint32)));
    };
    if (widget != &windows_->form2) {
        check();
        return;
    }
    bool checked = false;
    windows_->WhenOpenFilesShows(
        [&] {
            check();
            checked = true;
        },
        mrCancel);
    form1.PlayListBtnClick();
    QVERIFY(checked);
}

void TestDesktopWindows::closingTheVideoWindowStopsItUntilThenextPlay()
{
    TForm1& form1 = windows_->form1;
    TMediaPlayer& player = *form1.MediaPlayer1;
    // Closing a window ends its native window; showing it again makes a new one.
    auto* video = player.findChild<TVideoWindow*>();
    ErrorBoxes boxes;
    QTRY_VERIFY(Viewable(Id(video)));
    QCOMPARE(Property(Id(video), "WM_NAME"), QByteArray("Clip_One.avi"));
    QCOMPARE(player.Mode(), mpPlaying);
    QCOMPARE(screenSaver_->Held(), 1);

    const xcb_window_t closed = Id(video);
    CloseByWindowManager(closed);
    QTRY_VERIFY(!video->isVisible());
    QVERIFY(!Viewable(closed));
    QVERIFY(player.IsOpen());
    QVERIFY(player.Mode() != mpPlaying);
    const qint64 stoppedAt = player.Position();
    QTRY_COMPARE(screenSaver_->Held(), 0);

    form1.PlayBtnClick();
    QTRY_VERIFY(Viewable(Id(video)));
    QCOMPARE(player.Mode(), mpPlaying);
    QTRY_VERIFY(player.Position() > stoppedAt);
    QCOMPARE(screenSaver_->Held(), 1);

    form1.StopBtnClick();
    QCOMPARE(screenSaver_->Held(), 0);
    form1.PlayBtnClick();
    QCOMPARE(screenSaver_->Held(), 1);
    const xcb_window_t shown = Id(video);
    player.Close();
    QTRY_VERIFY(!Viewable(shown));
    QCOMPARE(screenSaver_->Held(), 0);
    QCOMPARE(boxes.texts, QStringList());
}

void TestDesktopWindows::screenSaverComesBackWhenThePlayerGoes()
{
    const int held = screenSaver_->Held();
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    player->SetAudioSink(QStringLiteral("fakesink sync=true"));
    player->SetFileName(Clip());
    player->Open();
    player->Play();
    QCOMPARE(screenSaver_->Held(), held + 1);
    player.reset(); // as at the program's end
    QCOMPARE(screenSaver_->Held(), held);
}

void TestDesktopWindows::screenSaverComesBackWhenTheVideoEnds()
{
    TForm1& form1 = windows_->form1;
    const int held = screenSaver_->Held();
    form1.MediaPlayer1->SetFileName(WriteAvi(folder_.path(), QStringLiteral("Short.avi")));
    form1.MediaPlayer1->Open();
    form1.PlayBtnClick();
    QCOMPARE(screenSaver_->Held(), held + 1);
    // Only the monitor follows the video to its end; the window stays with
    // its last picture until the medium is closed.
    QTRY_VERIFY_WITH_TIMEOUT(!form1.PlayBtn->Down(), 10000);
    QTRY_COMPARE(screenSaver_->Held(), held);
    QVERIFY(form1.MediaPlayer1->findChild<TVideoWindow*>()->isVisible());
    form1.MediaPlayer1->Close();
}

void TestDesktopWindows::minimizeAndRestoreKeepThePlace()
{
    // A main window of its own: once shown, its entry stays on the taskbar.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const xcb_window_t id = Id(&form);
    QTRY_VERIFY(!OnTaskbar(id));
    form.move(120, 90);
    QTRY_COMPARE(form.pos(), QPoint(120, 90));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(333, 30));
    QTRY_VERIFY(!Viewable(id));
    QVERIFY(form.isMinimized());
    QTRY_VERIFY(OnTaskbar(id));
    ActivateByTaskbar(id);
    QTRY_VERIFY(Viewable(id));
    QTRY_VERIFY(!form.isMinimized());
    QCOMPARE(form.pos(), QPoint(120, 90));
    QVERIFY(OnTaskbar(id));
}

int main(int argc, char* argv[])
{
    // Whatever the children write goes into a folder of the test's own.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, home.path().toUtf8());
    const XServer server;
    if (server.Display().isEmpty()) {
        qWarning("Xvfb did not start");
        return 1;
    }
    qputenv("DISPLAY", server.Display());
    // Openbox runs its start-up command once it manages the screen.
    Child windowManager;
    windowManager.Start({"openbox", "--sm-disable", "--startup", "echo started"});
    QByteArray line;
    while (!(line = windowManager.ReadLine()).isNull() && line != "started") {
    }
    if (line.isNull()) {
        qWarning("openbox did not start");
        return 1;
    }
    // Qt's platform pieces connect to the session bus as the application
    // starts, so the bus comes first.
    const PrivateBus bus;
    if (bus.Address().isEmpty()) {
        qWarning("dbus-daemon did not start");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    TApplication::Initialize();
    TestDesktopWindows test(bus.Address());
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_windows.moc"

// The desktop's media-player interface on a bus of the test's own: what a
// client such as playerctl or a sound menu sees and can do, against a
// scripted device.

#include "platform/image_button.h"
#include "platform/mpris.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"
#include "tests/fixtures/scripted_device.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The Player interface's changes as a client hears them.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;

public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == PlayerInterface)
            changes << changed;
    }
};

// The player's windows over a scripted device, offered on the bus as start-up
// offers them, and a client on the same bus. Calls from the client wait for
// their reply while the event loop runs, since the service answers from it.
struct Session {
    explicit Session(PrivateBus& bus)
        : serviceBus(bus.Connect(QStringLiteral("service"))),
          client(bus.Connect(QStringLiteral("client")))
    {
        registered = mpris.Register(serviceBus);
        client.connect(TMpris::ServiceName, TMpris::ObjectPath, PropertiesInterface,
                       QStringLiteral("PropertiesChanged"), &recorder,
                       SLOT(Changed(QString, QVariantMap, QStringList)));
    }

    // The next session starts on fresh connections, the name given up.
    ~Session()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    static QDBusMessage Message(const QString& interface, const QString& method,
                                const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            TMpris::ServiceName, TMpris::ObjectPath, interface, method);
        message.setArguments(arguments);
        return message;
    }

    QDBusMessage Call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusPendingCall call = client.asyncCall(Message(interface, method, arguments));
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 10000))
            return {}; // an invalid message, which no check takes for a reply
        return call.reply();
    }

    // A command of the Player interface. It runs just after its reply, so the
    // reply to a later call shows what it did.
    void Command(const QString& method)
    {
        QCOMPARE(Call(PlayerInterface, method).type(), QDBusMessage::ReplyMessage);
        Property(QStringLiteral("PlaybackStatus"));
    }

    QVariant Property(const QString& name, const QString& interface = PlayerInterface)
    {
        const QDBusMessage reply =
            Call(PropertiesInterface, QStringLiteral("Get"), {interface, name});
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        if (value.canConvert<QDBusArgument>())
            return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        return value;
    }

    QVariantMap Metadata() { return Property(QStringLiteral("Metadata")).toMap(); }

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices{*form1.MediaPlayer1};
    TMpris mpris{form1.MprisControls()};
    QDBusConnection serviceBus;
    QDBusConnection client;
    ChangeRecorder recorder;
    bool registered = false;
};

// Empty files to stand for media, so that each has a URI.
QStringList MediaFiles(const QTemporaryDir& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
}

} // namespace

class TestMpris : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playListDrivenByPlayerctl();
    void nothingLoadedNothingToControl();
    void canFollowTheButtons_data();
    void canFollowTheButtons();
    void changesToldOncePerChange();
    void failedCommandShowsErrorBox_data();
    void failedCommandShowsErrorBox();
    void noPressWhileAModalWindowIsShown();
    void raiseAndQuit();
    void noBusOrNameTaken();
    void programOffersItselfAndQuits();

private:
    QString Playerctl(const QStringList& arguments);

    std::unique_ptr<PrivateBus> bus_;
    QTemporaryDir folder_;
};

void TestMpris::initTestCase()
{
    bus_ = std::make_unique<PrivateBus>();
    QVERIFY2(!bus_->Address().isEmpty(), "dbus-daemon did not start");
}

QString TestMpris::Playerctl(const QStringList& arguments)
{
    QProcess playerctl;
    playerctl.setProcessEnvironment(bus_->Environment());
    playerctl.start(QStringLiteral("playerctl"),
                    QStringList{QStringLiteral("--player=tunovar")} + arguments);
    // playerctl waits for our answers, which come from this event loop.
    if (!QTest::qWaitFor([&] { return playerctl.state() == QProcess::NotRunning; }, 10000))
        playerctl.kill();
    const QString output = QString::fromLocal8Bit(playerctl.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(playerctl.readAllStandardError()).trimmed();
    // The session as a user would have typed it, for a failing run's log.
    qInfo().noquote() << "$ playerctl" << arguments.join(QLatin1Char(' '))
                      << '\n' + output + errors;
    return output;
}

void TestMpris::playListDrivenByPlayerctl()
{
    Session session(*bus_);
    QVERIFY(session.registered);
    const QStringList files =
        MediaFiles(folder_, {QStringLiteral("One.WAV"), QStringLiteral("two.mid"),
                             QStringLiteral("Three.wav")});
    for (int i = 0; i < files.size(); ++i)
        session.devices.Script(files[i], {.length = 1000 * (i + 1)});
    session.windows.ChoosePlayList(files);

    const QString format = QStringLiteral("{{xesam:title}} {{mpris:length}} {{xesam:url}}");
    const auto shows = [&](int track) {
        return QStringLiteral("%1 %2 %3")
            .arg(TForm1::TrackName(files[track]))
            .arg(1000000 * (track + 1))
            .arg(QUrl::fromLocalFile(files[track]).toString());
    };
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(0));

    Playerctl({QStringLiteral("play")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    QVERIFY(session.form1.Timer1->isActive());
    QVERIFY(session.form1.PlayBtn->Down());

    Playerctl({QStringLiteral("next")});
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(1));
    QCOMPARE(session.form1.TrackNumber, 2);
    Playerctl({QStringLiteral("next")});
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(2));
    Playerctl({QStringLiteral("previous")});
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(1));
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));

    Playerctl({QStringLiteral("pause")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    Playerctl({QStringLiteral("pause")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    Playerctl({QStringLiteral("play-pause")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));

    // Stopped by a single file's Stop (a play list's monitor may step on at
    // once), it starts again from the one media key.
    session.windows.OpenSingleFile(files[0]);
    Playerctl({QStringLiteral("play")});
    Playerctl({QStringLiteral("stop")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    QVERIFY(!session.form1.Timer1->isActive());
    QVERIFY(!session.form1.PlayBtn->Down());
    Playerctl({QStringLiteral("play-pause")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    QVERIFY(session.form1.Timer1->isActive());
}

void TestMpris::nothingLoadedNothingToControl()
{
    Session session(*bus_);
    const QStringList can = {QStringLiteral("CanControl"), QStringLiteral("CanPlay"),
                             QStringLiteral("CanPause"), QStringLiteral("CanGoNext"),
                             QStringLiteral("CanGoPrevious")};
    for (const QString& name : can)
        QCOMPARE(session.Property(name), QVariant(false));
    QCOMPARE(session.Metadata(), QVariantMap());
    session.Command(QStringLiteral("Play"));
    session.Command(QStringLiteral("PlayPause"));
    QVERIFY(!session.form1.Timer1->isActive());

    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.windows.OpenSingleFile(file);
    QTRY_VERIFY(!session.recorder.changes.isEmpty());
    for (const QString& name : can) {
        QCOMPARE(session.recorder.changes.first().value(name), QVariant(true));
        QCOMPARE(session.Property(name), QVariant(true));
    }
    QCOMPARE(session.Metadata().value(QStringLiteral("xesam:title")), QVariant("single.wav"));
}

void TestMpris::canFollowTheButtons_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("button");   // which of Play, Stop, previous, next
    QTest::addColumn<QString>("done"); // the device's last command when pressed

    QTest::newRow("Play") << "Play"
                          << "CanPlay" << 0 << "play";
    QTest::newRow("Stop") << "Stop"
                          << "CanControl" << 1 << "stop";
    QTest::newRow("Previous") << "Previous"
                              << "CanGoPrevious" << 2 << "seek 0";
    QTest::newRow("Next") << "Next"
                          << "CanGoNext" << 3 << "seek 0";
}

void TestMpris::canFollowTheButtons()
{
    QFETCH(QString, method);
    QFETCH(QString, property);
    QFETCH(int, button);
    QFETCH(QString, done);
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.windows.OpenSingleFile(file);
    TForm1& form1 = session.form1;
    TImageButton* transport[] = {form1.PlayBtn, form1.StopBtn, form1.PrevBtn, form1.NextBtn};
    const auto lastTold = [&] {
        const QList<QVariantMap>& changes = session.recorder.changes;
        return changes.isEmpty() ? QVariant() : changes.last().value(property);
    };
    QTRY_COMPARE(lastTold(), QVariant(true));
    // Stop alone among the buttons has no Can* of its own: CanControl stays
    // true while any transport button can be pressed.
    if (button == 1)
        for (TImageButton* other : transport)
            other->setEnabled(false);
    transport[button]->setEnabled(false);

    QCOMPARE(session.Property(property), QVariant(false));
    QTRY_COMPARE(lastTold(), QVariant(false));
    const QStringList before = session.devices.Log();
    session.Command(method);
    QCOMPARE(session.devices.Log(), before);

    transport[button]->setEnabled(true);
    QCOMPARE(session.Property(property), QVariant(true));
    QTRY_COMPARE(lastTold(), QVariant(true));
    session.Command(method);
    QVERIFY(session.devices.Log().size() > before.size());
    QCOMPARE(session.devices.Log().last(), done);
}

void TestMpris::changesToldOncePerChange()
{
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.devices.Script(file, {.length = 5000});
    session.windows.OpenSingleFile(file);
    QTRY_VERIFY(!session.recorder.changes.isEmpty());
    session.recorder.changes.clear();

    session.Command(QStringLiteral("Play"));
    QTRY_COMPARE(session.recorder.changes.size(), 1);
    QCOMPARE(session.recorder.changes.first(),
             (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));
    // The monitor ticks many times while the position moves and nothing
    // else changes: nothing more is told.
    for (qint64 position = 100; position <= 1000; position += 100) {
        session.devices.Current()->MoveTo(position);
        QVERIFY(session.windows.LetMonitorTick(10));
    }
    QCOMPARE(session.Property(QStringLiteral("Position")), QVariant(qlonglong(1000000)));
    QCOMPARE(session.recorder.changes.size(), 1);

    // The medium ends by itself: one change, and no more however long it rests.
    session.devices.Current()->Finish();
    QTRY_COMPARE(session.recorder.changes.size(), 2);
    QCOMPARE(session.recorder.changes.last(),
             (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")}}));
    QVERIFY(session.windows.LetMonitorTick(60));
    QCOMPARE(session.recorder.changes.size(), 2);
}

void TestMpris::failedCommandShowsErrorBox_data()
{
    QTest::addColumn<QString>("method");
    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
        QTest::newRow(method) << method;
}

void TestMpris::failedCommandShowsErrorBox()
{
    QFETCH(QString, method);
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.windows.OpenSingleFile(file);
    // Open, then Cancel: the player is closed, the buttons stay enabled.
    session.windows.WhenOpenFilesShows({}, mrCancel);
    session.form1.OpenBtnClick();
    QVERIFY(!session.form1.MediaPlayer1->IsOpen());

    // The client has its answer while the box still waits for the user: the
    // box is closed once the answer is in, or, should it never come, after a
    // while that fails the test.
    const QDBusPendingCall call =
        session.client.asyncCall(session.Message(PlayerInterface, method));
    QStringList texts;
    bool answeredWhileShown = false;
    QElapsedTimer shown;
    QTimer boxWatch;
    boxWatch.callOnTimeout([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!shown.isValid())
            shown.start();
        answeredWhileShown = call.isFinished();
        if (!answeredWhileShown && shown.elapsed() < 3000)
            return;
        texts << box->text();
        box->done(QMessageBox::Ok);
    });
    boxWatch.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(texts, QStringList{QStringLiteral("No MCI device open.")}, 10000);
    QVERIFY(answeredWhileShown);
    QCOMPARE(call.reply().type(), QDBusMessage::ReplyMessage);
}

void TestMpris::noPressWhileAModalWindowIsShown()
{
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.windows.OpenSingleFile(file);
    QStringList logWhileShown;
    QVariant canPlayWhileShown;
    // PlayList leaves the loaded file loaded while its window is shown.
    session.windows.WhenOpenFilesShows(
        [&] {
            canPlayWhileShown = session.Property(QStringLiteral("CanPlay"));
            session.Command(QStringLiteral("Play"));
            logWhileShown = session.devices.Log();
        },
        mrCancel);
    const QStringList before = session.devices.Log();
    session.form1.PlayListBtnClick();
    QCOMPARE(canPlayWhileShown, QVariant(false));
    QCOMPARE(logWhileShown, before);
    QTRY_COMPARE(session.Property(QStringLiteral("CanPlay")), QVariant(true));
}

void TestMpris::raiseAndQuit()
{
    Session session(*bus_);
    session.form1.show();
    session.form1.showMinimized();
    QTRY_VERIFY(session.form1.isMinimized());
    QCOMPARE(session.Property(QStringLiteral("CanRaise"), RootInterface), QVariant(true));
    QCOMPARE(session.Call(RootInterface, QStringLiteral("Raise")).type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY(!session.form1.isMinimized());
    QVERIFY(session.form1.isVisible());

    QCOMPARE(session.Call(RootInterface, QStringLiteral("Quit")).type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY(!session.form1.isVisible());
}

void TestMpris::noBusOrNameTaken()
{
    PlayerWindows windows;
    TMpris noBus(windows.form1.MprisControls());
    QVERIFY(!noBus.Register(QDBusConnection(QStringLiteral("not connected"))));

    Session first(*bus_);
    QVERIFY(first.registered);
    PlayerWindows others;
    TMpris second(others.form1.MprisControls());
    QVERIFY(!second.Register(bus_->Connect(QStringLiteral("second"))));
    // The first keeps the name and still answers.
    QCOMPARE(first.Property(QStringLiteral("Identity"), RootInterface), QVariant("Tunovar"));
}

void TestMpris::programOffersItselfAndQuits()
{
    QTemporaryDir runtime;
    QProcessEnvironment environment = bus_->Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(TUNOVAR_BINARY, {});
    QVERIFY(program.waitForStarted());

    QDBusConnection client = bus_->Connect(QStringLiteral("program client"));
    QTRY_VERIFY(client.interface()->isServiceRegistered(TMpris::ServiceName).value());
    client.asyncCall(Session::Message(RootInterface, QStringLiteral("Quit")));
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QTRY_VERIFY(!client.interface()->isServiceRegistered(TMpris::ServiceName).value());
}

QTEST_MAIN(TestMpris)
#include "test_mpris.moc"

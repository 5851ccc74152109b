// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media-player interface on a bus of the test's own: what a
// client such as playerctl or a sound menu sees and can do, against a
// scripted device.

#include "app/mpris.h"
#include "platform/base/file_name.h"
#include "platform/controls/image_button.h"
#include "tests/fixtures/media_files.h"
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

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// Checks the player's D-Bus side from both ends: what a client reads, sends and hears, and what
// the form and the scripted device did about it. Most tests build a Session on the one private
// bus, load media through the windows, send commands or property calls from the client connection
// or a real playerctl, and compare the replies with the device's log. Signals land in a recorder
// some time after the call that caused them, so they are polled for rather than read at once. The
// bus has to be up before a Session is built, and waits in the test must keep the event loop
// turning, because player and client share it.
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The Player interface's changes as a client hears them.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // One entry per PropertiesChanged signal, in order of arrival. Tests compare both the number
    // of entries and their exact contents, so properties must not be merged or split here.
    QList<QVariantMap> changes;
    // Positions in microseconds, as the signal carries them.
    QList<qlonglong> seeked;

public slots:
    // QtDBus matches the slot by its signature string, so the parameter has to stay a 64-bit
    // integer for the signal to be delivered.
    void Seeked(qlonglong position) { seeked << position; }
    // PropertiesChanged is one signal for all interfaces of an object, so the interface name in
    // its first argument decides what is kept. The list of invalidated names is dropped.
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // Without this test a change of the root interface would count as one of the player's and
        // upset the exact counts.
        if (interface == PlayerInterface)
            changes << changed;
    }
};

// The player's windows over a scripted device, offered on the bus as start-up
// offers them, and a client on the same bus. Calls from the client wait for
// their reply while the event loop runs, since the service answers from it.
struct Session {
    // Real devices, with fake sinks, unless `scripted`.
    explicit Session(PrivateBus& bus, bool scripted = true)
        : serviceBus(bus.Connect(QStringLiteral("service"))),
          client(bus.Connect(QStringLiteral("client")))
    {
        // Emplaced before any file is opened, so that the first opening already meets the scripted
        // device. With `scripted` false the optional stays empty and `devices->` must not be used.
        if (scripted)
            devices.emplace(*form1.MediaPlayer1);
        // With sync=true the fake sinks keep to the clock, so playing takes real time and the
        // position moves as it would for a listener. Without it the medium would run to its end at
        // once.
        form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
        form1.MediaPlayer1->SetVideoSink(QStringLiteral("fakesink sync=true"));
        // Registered before the client subscribes, because Name() is used as the sender to listen
        // to and is not the plain service name when another program holds that.
        registered = mpris.Register(serviceBus);
        client.connect(mpris.Name(), TMpris::ObjectPath, PropertiesInterface,
                       QStringLiteral("PropertiesChanged"), &recorder,
                       SLOT(Changed(QString, QVariantMap, QStringList)));
        client.connect(mpris.Name(), TMpris::ObjectPath, PlayerInterface, QStringLiteral("Seeked"),
                       &recorder, SLOT(Seeked(qlonglong)));
    }

    // The next session starts on fresh connections, the name given up.
    ~Session()
    {
        // This drops only Qt's entry for the name. The connection itself closes when the last copy
        // goes, which here are the members destroyed right after this body. Both steps are needed
        // before the next Session can ask for the same names again.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    // Static, so that a test can address a player without a Session, such as the separate program.
    // The default service is the plain name; pass mpris.Name() where the player may have had to
    // take another.
    static QDBusMessage Message(const QString& interface, const QString& method,
                                const QVariantList& arguments = {},
                                const QString& service = TMpris::ServiceName)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, TMpris::ObjectPath, interface, method);
        message.setArguments(arguments);
        return message;
    }

    // Returns error replies like any other, so callers check the type. On a time-out the message
    // is neither a reply nor an error, and a comparison with either type fails.
    QDBusMessage Call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        // Addressed by the name the player really got. Under the default name the call would go to
        // the holder in the test where the name is taken.
        QDBusPendingCall call =
            client.asyncCall(Message(interface, method, arguments, mpris.Name()));
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 10000))
            return {}; // an invalid message, which no check takes for a reply
        return call.reply();
    }

    // A command of the Player interface. It runs just after its reply, so the
    // reply to a later call shows what it did.
    void Command(const QString& method, const QVariantList& arguments = {})
    {
        // A failing QCOMPARE leaves this function only. The failure is recorded, but the calling
        // test goes on to its next line.
        QCOMPARE(Call(PlayerInterface, method, arguments).type(), QDBusMessage::ReplyMessage);
        Property(QStringLiteral("PlaybackStatus"));
    }

    // Get wraps its answer in a variant, which is taken off here. A map such as Metadata is still
    // in its marshalled form then and is converted separately. A failed call gives an invalid
    // QVariant, which equals none of the values the tests expect.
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

    // The answer to setting a property: empty when taken, else the error's name.
    QString Set(const QString& name, const QVariant& value)
    {
        // Set takes its value as a D-Bus variant. Without the QDBusVariant around it, the value
        // would be sent as its bare type and the call would have the wrong signature.
        const QDBusMessage reply =
            Call(PropertiesInterface, QStringLiteral("Set"),
                 {PlayerInterface, name, QVariant::fromValue(QDBusVariant(value))});
        return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorName();
    }

    // The id travels as an object path, not as a string, so it is read as QDBusObjectPath. Without
    // a track the result is empty.
    QString TrackId()
    {
        return Metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    }

    // Members are built in this order whatever the constructor lists: `form1` refers into
    // `windows`, and `mpris` takes its controls from `form1`. Destruction runs backwards, so the
    // recorder and both connections go first, while the player still stands.
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    std::optional<ScriptedDevices> devices;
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
        // The folder is shared by the tests, and several use the same name; opening for writing
        // empties the earlier file. Each QFile closes at the end of its turn, before a player
        // opens the path.
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
}

} // namespace

// QTest runs the private slots in the order of declaration, initTestCase first and each _data slot
// before the test it feeds. Playerctl is no slot, so it is not taken for a test. The bus and the
// folder last for the whole run, while a Session lives inside one test and takes its windows and
// connections with it.
class TestMpris : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playListDrivenByPlayerctl();
    void urlKeepsEveryByteOfTheName();
    void nothingLoadedNothingToControl();
    void canFollowTheButtons_data();
    void canFollowTheButtons();
    void changesToldOncePerChange();
    void failedCommandShowsErrorBox_data();
    void failedCommandShowsErrorBox();
    void noPressWhileAModalWindowIsShown();
    void positionInMicrosecondsForEveryKind_data();
    void positionInMicrosecondsForEveryKind();
    void seekMovesThePosition_data();
    void seekMovesThePosition();
    void jumpsAreTold();
    void loopStatusFollowsRepeat_data();
    void loopStatusFollowsRepeat();
    void wrongValuesAreInvalidArgs_data();
    void wrongValuesAreInvalidArgs();
    void heldMediaKeyIsCoalesced();
    void raiseAndQuit();
    void noBusOrNameTaken();
    void programOffersItselfAndQuits();

private:
    QString Playerctl(const QStringList& arguments);

    // Empty until initTestCase has run; the tests dereference it without asking.
    std::unique_ptr<PrivateBus> bus_;
    QTemporaryDir folder_;
};

void TestMpris::initTestCase()
{
    // QTest runs no test after a failed initTestCase, so the check below spares the tests a bus
    // that is not there.
    bus_ = std::make_unique<PrivateBus>();
    QVERIFY2(!bus_->Address().isEmpty(), "dbus-daemon did not start");
}

QString TestMpris::Playerctl(const QStringList& arguments)
{
    QProcess playerctl;
    // Points the tool at the test's own bus, so that it does not meet the players of the desktop
    // the test runs on.
    playerctl.setProcessEnvironment(bus_->Environment());
    // Started without blocking. If the program cannot be started, its state is also NotRunning, so
    // the wait below ends and the empty output fails the caller's comparison.
    playerctl.start(QStringLiteral("playerctl"),
                    QStringList{QStringLiteral("--player=tunovar")} + arguments);
    // playerctl waits for our answers, which come from this event loop.
    if (!QTest::qWaitFor([&] { return playerctl.state() == QProcess::NotRunning; }, 10000))
        playerctl.kill();
    // playerctl ends its output with a newline; trimmed, it can be compared with plain text.
    const QString output = QString::fromLocal8Bit(playerctl.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(playerctl.readAllStandardError()).trimmed();
    // The session as a user would have typed it, for a failing run's log.
    qInfo().noquote() << "$ playerctl" << arguments.join(QLatin1Char(' '))
                      << '\n' + output + errors;
    // Error output goes to the log alone, so a complaint from playerctl shows as an empty or short
    // answer.
    return output;
}

void TestMpris::playListDrivenByPlayerctl()
{
    Session session(*bus_);
    QVERIFY(session.registered);
    const QStringList files =
        MediaFiles(folder_, {QStringLiteral("One.WAV"), QStringLiteral("two.mid"),
                             QStringLiteral("Three.wav")});
    // Each track gets a length of its own, so that a wrong track's metadata cannot pass for the
    // right one.
    for (int i = 0; i < files.size(); ++i)
        session.devices->Script(files[i], {.length = 1000 * (i + 1)});
    session.windows.ChoosePlayList(files);

    const QString format = QStringLiteral("{{xesam:title}} {{mpris:length}} {{xesam:url}}");
    // The line playerctl should print for a track, counted from 0. The script is in milliseconds
    // and the interface in microseconds: track 1 is scripted with 2000 and shown as 2000000.
    const auto shows = [&](int track) {
        return QStringLiteral("%1 %2 %3")
            .arg(TForm1::TrackName(files[track]))
            .arg(1000000 * (track + 1))
            .arg(QUrl::fromLocalFile(files[track]).toString());
    };
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    // The first track is described before anything has played, so choosing the list is enough to
    // load it.
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(0));

    Playerctl({QStringLiteral("play")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
    // The answer on the bus is matched with the form itself: the monitor runs and the button is
    // down, as after a press by the user.
    QVERIFY(session.form1.Timer1->isActive());
    QVERIFY(session.form1.PlayBtn->Down());

    Playerctl({QStringLiteral("next")});
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(1));
    // TrackNumber counts from 1, so index 1 of the files is number 2.
    QCOMPARE(session.form1.TrackNumber, 2);
    Playerctl({QStringLiteral("next")});
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(2));
    Playerctl({QStringLiteral("previous")});
    QCOMPARE(Playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}), shows(1));
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));

    Playerctl({QStringLiteral("pause")});
    QCOMPARE(Playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    // Pause is no toggle: asked a second time, it leaves the player paused. Only play-pause goes
    // back to playing.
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

// A Latin-1 name from an old disk reaches the desktop's controls as the file
// it is, not as the U+FFFD Qt's own conversion would put in its place.
void TestMpris::urlKeepsEveryByteOfTheName()
{
    Session session(*bus_);
    QVERIFY(session.registered);
    // The byte E9 is an accented e in Latin-1 but no valid UTF-8 before a dot, which is what makes
    // the name hard to carry.
    const QString path =
        PathInFolder(folder_.path(), FileNameFromBytes(QByteArrayView("caf\xe9.wav")));
    // Made with the system call and the raw bytes. MediaFiles goes through QFile, whose conversion
    // of the name would make a different file.
    const int made = ::open(FileNameBytes(path).constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(made >= 0);
    ::close(made);
    session.devices->Script(path, {.length = 1000});
    session.windows.ChoosePlayList({path});

    // The answer is kept and compared only after the file is removed, since a failing QCOMPARE
    // returns at once and would leave the file behind.
    const QString url = Playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")});
    // QTemporaryDir would remove it through Qt's conversion, which misses it.
    ::unlink(FileNameBytes(path).constData());
    // The one byte comes out as %E9. Had the name been read as the letter and encoded as UTF-8, it
    // would be %C3%A9. The arg call fills only %1, because a letter after the percent sign is no
    // place marker.
    QCOMPARE(url, QStringLiteral("file://%1/caf%E9.wav").arg(folder_.path()));
}

void TestMpris::nothingLoadedNothingToControl()
{
    Session session(*bus_);
    // The properties that depend on a medium. All five are false now and must all turn true with
    // the first file.
    const QStringList can = {QStringLiteral("CanPlay"), QStringLiteral("CanPause"),
                             QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious"),
                             QStringLiteral("CanSeek")};
    for (const QString& name : can)
        QCOMPARE(session.Property(name), QVariant(false));
    // Clients take CanControl for fixed: it says the interface can be used.
    QCOMPARE(session.Property(QStringLiteral("CanControl")), QVariant(true));
    QCOMPARE(session.Metadata(), QVariantMap());
    // Command also checks that the call is answered: with nothing loaded the two are taken without
    // an error, and nothing starts.
    session.Command(QStringLiteral("Play"));
    session.Command(QStringLiteral("PlayPause"));
    QVERIFY(!session.form1.Timer1->isActive());

    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.windows.OpenSingleFile(file);
    QTRY_VERIFY(!session.recorder.changes.isEmpty());
    for (const QString& name : can) {
        // Looking at the first change alone means that all five must come in a single signal. A
        // client never sees a player half ready.
        QCOMPARE(session.recorder.changes.first().value(name), QVariant(true));
        QCOMPARE(session.Property(name), QVariant(true));
    }
    QCOMPARE(session.Metadata().value(QStringLiteral("xesam:title")), QVariant("single.wav"));
    QCOMPARE(session.Property(QStringLiteral("CanControl")), QVariant(true));
    for (const QVariantMap& change : session.recorder.changes)
        QVERIFY(!change.contains(QStringLiteral("CanControl")));
}

void TestMpris::canFollowTheButtons_data()
{
    // The rows pair a method with the button it stands for. `button` is an index into the array of
    // buttons in the test, so the order there and here must agree.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("button");   // which of Play, Stop, previous, next
    QTest::addColumn<QString>("done"); // the device's last command when pressed

    QTest::newRow("Play") << "Play"
                          << "CanPlay" << 0 << "play";
    // The empty property makes the test leave out the checks on Can* and test the command alone.
    QTest::newRow("Stop") << "Stop"
                          << "" << 1 << "stop";
    QTest::newRow("Previous") << "Previous"
                              << "CanGoPrevious" << 2 << "seek 0";
    // On a single file both Next and Previous end at its start, so the last command is a seek to 0
    // for either.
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
    // Reads the latest signal only. When that one does not name the property, or none has come,
    // the result is an invalid QVariant and the wait goes on.
    const auto lastTold = [&] {
        const QList<QVariantMap>& changes = session.recorder.changes;
        return changes.isEmpty() ? QVariant() : changes.last().value(property);
    };
    // Stop alone among the buttons has no Can* of its own.
    const bool told = !property.isEmpty();
    // Waits for the signal of the loading first, so that the later waits cannot be met by it.
    if (told)
        QTRY_COMPARE(lastTold(), QVariant(true));
    transport[button]->setEnabled(false);

    if (told) {
        // Asked directly, the property must be right at once; the signal may come later and is
        // waited for.
        QCOMPARE(session.Property(property), QVariant(false));
        QTRY_COMPARE(lastTold(), QVariant(false));
    }
    const QStringList before = session.devices->Log();
    session.Command(method);
    // Command has checked the reply, so the call is answered as usual while the disabled button
    // keeps it from the device.
    QCOMPARE(session.devices->Log(), before);

    transport[button]->setEnabled(true);
    if (told) {
        QCOMPARE(session.Property(property), QVariant(true));
        QTRY_COMPARE(lastTold(), QVariant(true));
    }
    session.Command(method);
    // The log must have grown as well: an equal last entry could also be one from before the
    // press.
    QVERIFY(session.devices->Log().size() > before.size());
    QCOMPARE(session.devices->Log().last(), done);
}

void TestMpris::changesToldOncePerChange()
{
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.devices->Script(file, {.length = 5000});
    session.windows.OpenSingleFile(file);
    QTRY_VERIFY(!session.recorder.changes.isEmpty());
    // Clears what the loading told, so that the counts below start from 0.
    session.recorder.changes.clear();

    session.Command(QStringLiteral("Play"));
    QTRY_COMPARE(session.recorder.changes.size(), 1);
    // The whole map is compared, so a property sent along without having changed fails the test.
    QCOMPARE(session.recorder.changes.first(),
             (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));
    // The monitor ticks many times while the position moves and nothing
    // else changes: nothing more is told.
    for (qint64 position = 100; position <= 1000; position += 100) {
        session.devices->Current()->MoveTo(position);
        QVERIFY(session.windows.LetMonitorTick(10));
    }
    // The last move is to 1000 ms, which is 1000000 in the interface's microseconds. The position
    // can be read at any time, though its moving is not told as a change.
    QCOMPARE(session.Property(QStringLiteral("Position")), QVariant(qlonglong(1000000)));
    QCOMPARE(session.recorder.changes.size(), 1);

    // The medium ends by itself: one change, and no more however long it rests.
    session.devices->Current()->Finish();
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
    // The callback set above answers the window that this opens; without it the modal window would
    // wait for a user.
    session.form1.OpenBtnClick();
    QVERIFY(!session.form1.MediaPlayer1->IsOpen());

    // The client has its answer while the box still waits for the user: the
    // box is closed once the answer is in, or, should it never come, after a
    // while that fails the test.
    const QDBusPendingCall call =
        session.client.asyncCall(session.Message(PlayerInterface, method));
    QStringList texts;
    // Read by the timer below and by the test after the box has closed.
    bool answeredWhileShown = false;
    QElapsedTimer shown;
    // The command opens its box from within the event loop, and the box runs a loop of its own
    // until it is closed. The test's code cannot go on meanwhile, so a timer, which fires in
    // either loop, has to find the box and close it. It is declared after all that its function
    // refers to, and so stops before any of it is destroyed.
    QTimer boxWatch;
    boxWatch.callOnTimeout([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Counts from the first sight of the box, not from the call, so that a slow start does not
        // use up the time allowed for the answer.
        if (!shown.isValid())
            shown.start();
        // Set anew at each tick, so at the end it holds what was true just before the box closed.
        answeredWhileShown = call.isFinished();
        if (!answeredWhileShown && shown.elapsed() < 3000)
            return;
        texts << box->text();
        box->done(QMessageBox::Ok);
    });
    boxWatch.start(5);
    // The limit is well above the 3 seconds the box may stay, so a missing answer is reported by
    // the check below and not as a time-out here.
    QTRY_COMPARE_WITH_TIMEOUT(texts, QStringList{QStringLiteral("No MCI device open.")}, 10000);
    QVERIFY(answeredWhileShown);
    QCOMPARE(call.reply().type(), QDBusMessage::ReplyMessage);
}

void TestMpris::noPressWhileAModalWindowIsShown()
{
    Session session(*bus_);
    // Shown because the end of the test takes the window's disappearing as the sign of Quit.
    session.form1.show();
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.windows.OpenSingleFile(file);
    // The results are gathered while the window is open and compared after it has closed. A
    // QCOMPARE inside the callback would leave only the callback.
    QStringList logWhileShown;
    QVariant canPlayWhileShown;
    QDBusMessage quitWhileShown;
    QString repeatWhileShown;
    // PlayList leaves the loaded file loaded while its window is shown.
    session.windows.WhenOpenFilesShows(
        [&] {
            canPlayWhileShown = session.Property(QStringLiteral("CanPlay"));
            session.Command(QStringLiteral("Play"));
            // Command has waited for a later answer by now, so a Play that was going to run would
            // be in the log.
            logWhileShown = session.devices->Log();
            // A Quit that answered success would leave the client sure the
            // player has gone, which it has not.
            quitWhileShown = session.Call(RootInterface, QStringLiteral("Quit"));
            repeatWhileShown = session.Set(QStringLiteral("LoopStatus"), QStringLiteral("Track"));
        },
        mrCancel);
    const QStringList before = session.devices->Log();
    session.form1.PlayListBtnClick();
    QCOMPARE(canPlayWhileShown, QVariant(false));
    QCOMPARE(logWhileShown, before);
    QCOMPARE(quitWhileShown.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(repeatWhileShown, QStringLiteral("org.freedesktop.DBus.Error.Failed"));
    // The refused LoopStatus must have left Repeat up too, not only answered with an error.
    QVERIFY(!session.form1.ContBtn->Down());
    QVERIFY(session.form1.isVisible());
    QTRY_COMPARE(session.Property(QStringLiteral("CanPlay")), QVariant(true));

    // Once the window has closed, Quit quits.
    QCOMPARE(session.Call(RootInterface, QStringLiteral("Quit")).type(),
             QDBusMessage::ReplyMessage);
    // Polled, because the window goes only after the reply has been sent.
    QTRY_VERIFY(!session.form1.isVisible());
}

void TestMpris::positionInMicrosecondsForEveryKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("start"); // microseconds, where the opening leaves it
    QTest::addColumn<qint64>("seekTo");
    QTest::addColumn<qint64>("length");
    // The expected length of 2000000 is the 2000 milliseconds the file is written with.
    QTest::newRow("wave audio, counted in bytes once it plays")
        << "a.wav" << 0LL << 600000LL << 2000000LL;
    // 20 frames at 10 a second make the 2 seconds.
    QTest::newRow("avi, counted in frames") << "a.avi" << 0LL << 1200000LL << 2000000LL;
    // The disc is the medium; its second track starts 2 s into it.
    QTest::newRow("cd audio, counted in tracks")
        << "Track02.cda" << 2000000LL << 3000000LL << 4000000LL;
}

void TestMpris::positionInMicrosecondsForEveryKind()
{
    QFETCH(QString, name);
    QFETCH(qint64, start);
    QFETCH(qint64, seekTo);
    QFETCH(qint64, length);
    // No script here: the units are those the real devices count in, which a scripted one would
    // not show.
    Session session(*bus_, false);
    TMediaPlayer& player = *session.form1.MediaPlayer1;
    QTemporaryDir media;
    QString file;
    if (name.endsWith(QLatin1String(".wav")))
        file = WriteWav(media.path(), name, {.milliseconds = 2000});
    else if (name.endsWith(QLatin1String(".avi")))
        file = WriteAvi(media.path(), name, 20, 10);
    else {
        // The device and its type are set before the file is opened, since opening is when they
        // are used.
        player.SetCDDevice(WriteDiscImage(media.path(), QStringLiteral("disc"), {150, 150}));
        player.SetDeviceType(dtCDAudio);
        file = WriteFile(media.path(), name, CdaBytes(2));
    }
    session.windows.OpenSingleFile(file);
    QVERIFY(player.IsOpen());
    // Accepts up to a tenth of a second late and nothing early: for 600000 the range is 600000 to
    // 699999.
    const auto near = [](qint64 position, qint64 wanted) {
        return position >= wanted && position < wanted + 100000;
    };
    QVERIFY2(near(session.Property(QStringLiteral("Position")).toLongLong(), start),
             qPrintable(session.Property(QStringLiteral("Position")).toString()));
    QCOMPARE(session.Metadata().value(QStringLiteral("mpris:length")), QVariant(length));

    // Asked in time, the player goes on counting in the unit the displays
    // read.
    const TMPTimeFormats shown = player.TimeFormat();
    // SetPosition names the track it is meant for, so the current id has to go with the place.
    QCOMPARE(session
                 .Call(PlayerInterface, QStringLiteral("SetPosition"),
                       {QVariant::fromValue(QDBusObjectPath(session.TrackId())), seekTo})
                 .type(),
             QDBusMessage::ReplyMessage);
    QTRY_VERIFY(!session.recorder.seeked.isEmpty());
    QVERIFY(near(session.recorder.seeked.last(), seekTo));
    QVERIFY(near(session.Property(QStringLiteral("Position")).toLongLong(), seekTo));
    QCOMPARE(player.TimeFormat(), shown);

    session.Command(QStringLiteral("Play"));
    QVERIFY(session.windows.LetMonitorTick(5));
    // Read again once playing has begun, because wave audio changes its unit then; from here on,
    // asking for the position must not change it.
    const TMPTimeFormats playing = player.TimeFormat();
    // Beyond the range allowed for the seek, so the position can only have got here by playing on.
    QTRY_VERIFY(session.Property(QStringLiteral("Position")).toLongLong() > seekTo + 100000);
    QCOMPARE(player.TimeFormat(), playing);
    QCOMPARE(session.Property(QStringLiteral("PlaybackStatus")), QVariant("Playing"));
}

void TestMpris::seekMovesThePosition_data()
{
    QTest::addColumn<QString>("method"); // Seek, SetPosition or SetPosition of a stale track
    QTest::addColumn<bool>("paused");
    QTest::addColumn<qint64>("argument");
    QTest::addColumn<QStringList>("done"); // the device's commands
    QTest::addColumn<qint64>("position");  // afterwards, in microseconds
    QTest::addColumn<QString>("status");

    // Loaded at 1000 ms, standing at 200 ms.
    const QStringList moved = {"seek 500", "play"};
    QTest::newRow("forward while playing")
        << "Seek" << false << 300000LL << moved << 500000LL << "Playing";
    QTest::newRow("to a place while playing")
        << "SetPosition" << false << 500000LL << moved << 500000LL << "Playing";
    // The same move, but the second command brings back the pause instead of playing.
    QTest::newRow("paused stays paused")
        << "Seek" << true << 300000LL << QStringList{"seek 500", "pause"} << 500000LL << "Paused";
    // 200 ms less 900 ms would be -700 ms, so the move stops at 0.
    QTest::newRow("back before the start goes to it")
        << "Seek" << false << -900000LL << QStringList{"seek 0", "play"} << 0LL << "Playing";
    // A single file's next: stopped at its start.
    QTest::newRow("past the end is next")
        << "Seek" << false << 900000LL << QStringList{"stop", "next", "seek 0"} << 0LL << "Stopped";
    // One microsecond past the 1000 ms, the nearest place that no longer counts. Seek past the end
    // goes on to the next track, but SetPosition does nothing.
    QTest::newRow("a place past the end is ignored")
        << "SetPosition" << false << 1000001LL << QStringList() << 200000LL << "Playing";
    // Unlike a Seek to before the start, a negative place is not brought up to 0.
    QTest::newRow("a negative place is ignored")
        << "SetPosition" << false << -1LL << QStringList() << 200000LL << "Playing";
    QTest::newRow("a stale track is ignored")
        << "stale" << false << 500000LL << QStringList() << 200000LL << "Playing";
}

void TestMpris::seekMovesThePosition()
{
    QFETCH(QString, method);
    QFETCH(bool, paused);
    QFETCH(qint64, argument);
    QFETCH(QStringList, done);
    QFETCH(qint64, position);
    QFETCH(QString, status);
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.devices->Script(file, {.length = 1000});
    session.windows.OpenSingleFile(file);
    const QString loaded = session.TrackId();
    session.Command(QStringLiteral("Play"));
    // Moves the scripted device itself, without a command, so that all rows start from 200 ms.
    session.devices->Current()->MoveTo(200);
    if (paused)
        session.Command(QStringLiteral("Pause"));
    QCOMPARE(session.Property(QStringLiteral("CanSeek")), QVariant(true));

    // The place in the log where this row's own commands begin; the opening and playing before it
    // are not compared.
    const int before = session.devices->Log().size();
    // With a digit added the id is still a well-formed object path. The message can be sent and is
    // turned down for the track alone.
    const QString trackId = method == QLatin1String("stale") ? loaded + QLatin1Char('0') : loaded;
    const QVariantList arguments =
        method == QLatin1String("Seek")
            ? QVariantList{argument}
            : QVariantList{QVariant::fromValue(QDBusObjectPath(trackId)), argument};
    session.Command(method == QLatin1String("Seek") ? method : QStringLiteral("SetPosition"),
                    arguments);
    QCOMPARE(session.devices->Log().mid(before), done);
    QCOMPARE(session.Property(QStringLiteral("Position")), QVariant(position));
    QCOMPARE(session.Property(QStringLiteral("PlaybackStatus")), QVariant(status));
    // A call that is ignored must not tell a jump either. One that moves tells exactly one, at the
    // place reached.
    if (done.isEmpty())
        QVERIFY(session.recorder.seeked.isEmpty());
    else
        QTRY_COMPARE(session.recorder.seeked, QList<qlonglong>{position});
}

void TestMpris::jumpsAreTold()
{
    Session session(*bus_);
    const QString file = MediaFiles(folder_, {QStringLiteral("single.wav")}).first();
    session.devices->Script(file, {.length = 1000});
    session.windows.OpenSingleFile(file);
    session.Command(QStringLiteral("Play"));
    session.devices->Current()->MoveTo(700);
    // Previous on a single file moves it to its start, several moves in one
    // press that a client hears as one jump.
    session.form1.PrevBtn->Press();
    // Comparing the whole list, not just its last entry, is what shows that the several moves are
    // told once.
    QTRY_COMPARE(session.recorder.seeked, QList<qlonglong>{0});
    // Repeat starts the file again at its end.
    session.Command(QStringLiteral("Stop"));
    // Repeat is switched on while the player is stopped, so that the end reached below starts the
    // file over.
    session.form1.ContBtn->Press();
    session.Command(QStringLiteral("Play"));
    session.devices->Current()->MoveTo(400);
    session.devices->Current()->Finish();
    // The first 0 is from Previous, the second from the repeat. Stopping and starting in between
    // add none.
    QTRY_COMPARE(session.recorder.seeked, (QList<qlonglong>{0, 0}));
    QTRY_COMPARE(session.Property(QStringLiteral("PlaybackStatus")), QVariant("Playing"));
    // Playing on is no jump.
    session.devices->Current()->MoveTo(300);
    QVERIFY(session.windows.LetMonitorTick(30));
    QCOMPARE(session.recorder.seeked.size(), 2);
}

void TestMpris::loopStatusFollowsRepeat_data()
{
    // The rows cover both kinds of medium, with Repeat up or down at first, and what a client asks
    // for. `shown` differs from `set` where the kind asked for is not the one loaded.
    QTest::addColumn<bool>("playList");
    QTest::addColumn<bool>("repeatDown");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("shown"); // LoopStatus afterwards
    QTest::addColumn<int>("clicks");    // Repeat's handler runs

    QTest::newRow("file repeated") << false << false << "Track"
                                   << "Track" << 1;
    // Repeat is a toggle, so a value that already holds must cause no press; one would switch it
    // off.
    QTest::newRow("file, already repeated") << false << true << "Track"
                                            << "Track" << 0;
    QTest::newRow("file, repeat off") << false << true << "None"
                                      << "None" << 1;
    QTest::newRow("file, off already") << false << false << "None"
                                       << "None" << 0;
    QTest::newRow("play list repeated") << true << false << "Playlist"
                                        << "Playlist" << 1;
    // Repeat repeats what is loaded: either kind asks for it.
    QTest::newRow("play list, a track's repeat asked") << true << false << "Track"
                                                       << "Playlist" << 1;
    QTest::newRow("file, the list's repeat asked") << false << false << "Playlist"
                                                   << "Track" << 1;
    QTest::newRow("play list, repeat off") << true << true << "None"
                                           << "None" << 1;
}

void TestMpris::loopStatusFollowsRepeat()
{
    QFETCH(bool, playList);
    QFETCH(bool, repeatDown);
    QFETCH(QString, set);
    QFETCH(QString, shown);
    QFETCH(int, clicks);
    Session session(*bus_);
    const QStringList files =
        MediaFiles(folder_, {QStringLiteral("one.wav"), QStringLiteral("two.wav")});
    if (playList)
        session.windows.ChoosePlayList(files);
    else
        session.windows.OpenSingleFile(files[0]);
    // Goes through all changes and keeps the last value told. A change that does not name
    // LoopStatus leaves the earlier one standing.
    const auto lastTold = [&] {
        QVariant told;
        for (const QVariantMap& change : session.recorder.changes)
            told = change.value(QStringLiteral("LoopStatus"), told);
        return told;
    };
    // What Repeat means depends on what is loaded: when down, it is Playlist for a list and Track
    // for a file.
    const QVariant before(!repeatDown ? "None" : playList ? "Playlist" : "Track");
    if (repeatDown) {
        session.form1.ContBtn->Press();
        QTRY_COMPARE(lastTold(), before);
    }
    QCOMPARE(session.Property(QStringLiteral("LoopStatus")), before);

    // Set up after the press that may have put Repeat down, so only what the property causes is
    // counted.
    QSignalSpy clicked(session.form1.ContBtn, &TImageButton::Click);
    // The count is read straight after the answer with no further wait, so the press has to be
    // done before the reply is sent, unlike the commands.
    QCOMPARE(session.Set(QStringLiteral("LoopStatus"), set), QString());
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(session.form1.ContBtn->Down(), shown != QLatin1String("None"));
    QCOMPARE(session.Property(QStringLiteral("LoopStatus")), QVariant(shown));
    // Where nothing was pressed nothing changed, so there is no signal to wait for.
    if (clicks)
        QTRY_COMPARE(lastTold(), QVariant(shown));
}

void TestMpris::wrongValuesAreInvalidArgs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error");
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    // QVariant would turn this number into a text, and the truth value below into a number. The
    // rows ask for the type itself to be checked, not whether it can be converted.
    QTest::newRow("LoopStatus as a number") << "LoopStatus" << QVariant(1) << invalid;
    QTest::newRow("LoopStatus unknown") << "LoopStatus" << QVariant("Shuffle") << invalid;
    QTest::newRow("Rate as a text") << "Rate" << QVariant("fast") << invalid;
    QTest::newRow("Volume as a truth") << "Volume" << QVariant(true) << invalid;
    // A known property that cannot be set and an unknown one are told apart by their error names.
    QTest::newRow("read-only") << "PlaybackStatus" << QVariant("Playing")
                               << "org.freedesktop.DBus.Error.PropertyReadOnly";
    QTest::newRow("no such property")
        << "Shuffle" << QVariant(true) << "org.freedesktop.DBus.Error.UnknownProperty";
}

void TestMpris::wrongValuesAreInvalidArgs()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    Session session(*bus_);
    session.windows.OpenSingleFile(MediaFiles(folder_, {QStringLiteral("one.wav")}).first());
    QCOMPARE(session.Set(name, value), error);
    // The refused value must leave Repeat as it was, on the form and for clients.
    QVERIFY(!session.form1.ContBtn->Down());
    QCOMPARE(session.Property(QStringLiteral("LoopStatus")), QVariant("None"));
}

void TestMpris::heldMediaKeyIsCoalesced()
{
    Session session(*bus_);
    QStringList entries;
    // Names alone, with no files made. There are more of them than presses, so the list could not
    // run out even if each press took a step.
    for (int i = 0; i < 600; ++i)
        entries << folder_.filePath(QStringLiteral("%1.wav").arg(i));
    session.windows.ChoosePlayList(entries);
    session.Command(QStringLiteral("Play"));

    // A media key held for a while: Next and Play, sent without waiting.
    QList<QDBusPendingCall> calls;
    // The two methods alternate, 1000 calls in all, as from a user who leans on one key and keeps
    // touching the other.
    for (int i = 0; i < 500; ++i)
        for (const QString& method : {QStringLiteral("Next"), QStringLiteral("Play")})
            calls << session.client.asyncCall(
                Session::Message(PlayerInterface, method, {}, session.mpris.Name()));
    // The wait turns the event loop that answers the calls; the limit is generous because all of
    // them have to be answered.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(calls.cbegin(), calls.cend(),
                    [](const QDBusPendingCall& call) { return call.isFinished(); }),
        60000);
    // Presses that are merged are still answered as taken: no client gets an error for a key held
    // down.
    for (const QDBusPendingCall& call : calls)
        QCOMPARE(call.reply().type(), QDBusMessage::ReplyMessage);
    // The presses still waiting then run before this answer.
    QCOMPARE(session.Property(QStringLiteral("PlaybackStatus")), QVariant("Playing"));
    // TrackNumber starts at 1, so this is the number of steps taken.
    const int stepped = session.form1.TrackNumber - 1;
    qInfo() << "500 Next presses stepped" << stepped << "tracks";
    // At least one press must act and fewer than all 500 may. The exact number depends on timing
    // and is only logged.
    QVERIFY(stepped >= 1);
    QVERIFY(stepped < 500);
    // The device was told to step as often as the form counted.
    QCOMPARE(session.devices->Log().count(QStringLiteral("next")), stepped);

    // The user's Stop takes at once, and nothing waiting undoes it.
    session.form1.StopBtn->Press();
    // Compared with no event loop in between: the stop is done when Press returns. The property
    // calls after it let anything still waiting run, and track and state must hold.
    QCOMPARE(session.form1.MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(session.Property(QStringLiteral("PlaybackStatus")), QVariant("Stopped"));
    QVERIFY(!session.form1.Timer1->isActive());
    QCOMPARE(session.form1.TrackNumber - 1, stepped);
}

void TestMpris::raiseAndQuit()
{
    Session session(*bus_);
    session.form1.show();
    // Minimised after being shown, so that Raise has something to undo.
    session.form1.showMinimized();
    QTRY_VERIFY(session.form1.isMinimized());
    // Property asks the Player interface by default, and CanRaise belongs to the root one.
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
    // A connection under a name never connected is a disconnected one. Register has to report that
    // instead of claiming success.
    QVERIFY(!noBus.Register(QDBusConnection(QStringLiteral("not connected"))));

    // Another program holds the name, maybe for good: the player is still
    // found, beside it, and the holder keeps its name.
    QDBusConnection holder = bus_->Connect(QStringLiteral("holder"));
    QVERIFY(holder.registerService(TMpris::ServiceName));
    {
        // The inner scope ends the session before the holder lets go, so the player never gets a
        // chance at the plain name.
        Session session(*bus_);
        QVERIFY(session.registered);
        // The process id makes the other name unique, so a second player can stand beside the
        // first.
        QCOMPARE(session.mpris.Name(), QStringLiteral("%1.instance%2")
                                           .arg(TMpris::ServiceName)
                                           .arg(QCoreApplication::applicationPid()));
        QCOMPARE(session.Property(QStringLiteral("Identity"), RootInterface), QVariant("Tunovar"));
        QCOMPARE(session.client.interface()->serviceOwner(TMpris::ServiceName).value(),
                 holder.baseService());
        // playerctl lists players without the common prefix "org.mpris.MediaPlayer2.", which is 23
        // characters long.
        QVERIFY(Playerctl({QStringLiteral("--list-all")}).contains(session.mpris.Name().mid(23)));
    }
    // Gives the name back for the next test, which waits for a separate program to take it.
    QVERIFY(holder.unregisterService(TMpris::ServiceName));
}

void TestMpris::programOffersItselfAndQuits()
{
    QTemporaryDir runtime;
    // The separate process gets the private bus, a runtime folder of its own and a platform
    // without a display, so it neither needs nor touches the desktop the test runs on.
    QProcessEnvironment environment = bus_->Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    // What the program complains about appears in the test's own output.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(TUNOVAR_BINARY, {});
    QVERIFY(program.waitForStarted());

    QDBusConnection client = bus_->Connect(QStringLiteral("program client"));
    // The name on the bus shows that the program is ready; a Quit sent earlier would have no one
    // to go to.
    QTRY_VERIFY(client.interface()->isServiceRegistered(TMpris::ServiceName).value());
    // The reply is not awaited, as the end of the process is the proof. Blocking in
    // waitForFinished is possible here because the service runs in another process and not in this
    // event loop.
    client.asyncCall(Session::Message(RootInterface, QStringLiteral("Quit")));
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The bus drops the name once it notices the closed connection, which can be a little after
    // the exit, so this is polled.
    QTRY_VERIFY(!client.interface()->isServiceRegistered(TMpris::ServiceName).value());
}

// With the widgets module in use this makes a QApplication, which the player's windows need. The
// moc file is included after it because the classes with Q_OBJECT are defined in this source and
// not in a header.
QTEST_MAIN(TestMpris)
#include "test_mpris.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as a screen reader meets them, through Qt's accessibility
// interface: every button a named push button, toggles that tell whether they
// are pressed, presses that return before the click runs, displays and a bar
// that keep a screen reader up with playback, and every other control named.
#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/controls/access_btn.h"
#include "platform/controls/image.h"
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/files/file_list_box.h"
#include "platform/files/system_tree_view.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"
#include "tests/fixtures/scripted_device.h"
#include "tests/fixtures/x_server.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/prctl.h>

namespace {

QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// When screen readers were told of a change of name or value, by object.
struct Told {
    // Must be running before told points here, since Record reads it for each change it notes.
    QElapsedTimer clock;
    // Milliseconds on the clock, in order of arrival, which is what ShortestGap needs to subtract
    // neighbours.
    QHash<QObject*, QList<qint64>> names;
    QHash<QObject*, QList<qint64>> values;
};
// Record drops events while this is null, so a test counts only from the moment it points this at
// its own Told.
Told* told = nullptr;

// Called by Qt for each accessibility update once initTestCase has installed it. Only name and
// value changes are kept, filed under the object they concern; other kinds of event pass unnoted.
void Record(QAccessibleEvent* event)
{
    if (!told)
        return;
    if (event->type() == QAccessible::NameChanged)
        told->names[event->object()] << told->clock.elapsed();
    else if (event->type() == QAccessible::ValueChanged)
        told->values[event->object()] << told->clock.elapsed();
}

// The shortest time between two tellings; a day when told once or never.
qint64 ShortestGap(const QList<qint64>& times)
{
    // 24 × 60 × 60 × 1000 ms. For times 0, 500 and 1100 the gaps are 500 and 600, so 500 is
    // returned. With fewer than two times the loop does not run and any minimum is met, which is
    // why callers check for emptiness separately.
    qint64 shortest = 86400000;
    for (qsizetype i = 1; i < times.size(); ++i)
        shortest = qMin(shortest, times[i] - times[i - 1]);
    return shortest;
}

} // namespace

// Most tests build their own PlayerWindows and query its widgets' accessible interfaces in this
// process, so they do not depend on each other. The AT-SPI test instead starts the built program
// and reads it from outside. What lasts across tests is the launcher process, which keeps
// accessibility active from initTestCase to cleanupTestCase, and the AT-SPI reading kept in
// atSpi_.
class TestAccessibility : public QObject {
    Q_OBJECT
public:
    explicit TestAccessibility(const PrivateBus& bus) : bus_(bus) {}

private slots:
    // Qt tells of changes only while a screen reader may listen: once the
    // accessibility bus is on the session bus, as a desktop session starts
    // it for a screen reader. Its events come here instead.
    void initTestCase()
    {
        // Installed before the launcher starts, so no event goes elsewhere once accessibility
        // becomes active.
        QAccessible::installUpdateHandler(Record);
        launcher_.setProcessEnvironment(bus_.Environment());
        launcher_.setStandardErrorFile(QProcess::nullDevice());
        // Runs in the child before the launcher is executed: the kernel then sends it SIGTERM when
        // its parent dies, so a crashed test leaves no launcher behind.
        launcher_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                        {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
        // The wait also ends when the launcher exits, so a missing or failing launcher costs no 30
        // seconds.
        const bool active = QTest::qWaitFor(
            [&] { return launcher_.state() == QProcess::NotRunning || QAccessible::isActive(); },
            30000);
        // The wait succeeds on a launcher that has quit too, so isActive() is asked once more.
        // Skipping in initTestCase skips all the tests, as without an active bus Qt would tell
        // Record nothing.
        if (!active || !QAccessible::isActive())
            QSKIP(qPrintable(QStringLiteral("the AT-SPI bus did not start: ")
                             + launcher_.errorString()));
    }

    void cleanupTestCase()
    {
        launcher_.terminate();
        // Gives the launcher up to 10 seconds to end by itself; the destructor of a QProcess kills
        // a process that is still running.
        launcher_.waitForFinished(10000);
    }

    void buttonsAreNamedPushButtons_data()
    {
        // The control column holds a key of the table in the test function. A pointer could not
        // stand here, since the rows are made before any PlayerWindows exists.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // Decides the expected role, the checkable state and which action is looked for.
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("hinted");
        QTest::newRow("Minimize") << "ImageButton1"
                                  << "Minimize" << false << true;
        QTest::newRow("About") << "ImageButton2"
                               << "About" << true << true;
        QTest::newRow("Exit") << "ImageButton3"
                              << "Exit" << false << true;
        QTest::newRow("Play") << "PlayBtn"
                              << "Play" << true << false;
        QTest::newRow("Stop") << "StopBtn"
                              << "Stop" << false << false;
        QTest::newRow("Previous") << "PrevBtn"
                                  << "Previous" << false << false;
        QTest::newRow("Next") << "NextBtn"
                              << "Next" << false << false;
        QTest::newRow("Repeat") << "ContBtn"
                                << "Repeat" << true << false;
        QTest::newRow("Open") << "OpenBtn"
                              << "Open" << false << false;
        QTest::newRow("PlayList") << "PlayListBtn"
                                  << "PlayList" << false << false;
        QTest::newRow("Cancel") << "AccessBtn1"
                                << "Cancel" << false << false;
        QTest::newRow("OK") << "AccessBtn2"
                            << "OK" << false << false;
        QTest::newRow("Add") << "AccessBtn3"
                             << "Add" << false << false;
        QTest::newRow("Delete") << "AccessBtn4"
                                << "Delete" << false << false;
        QTest::newRow("Add All") << "AccessBtn5"
                                 << "Add All" << false << false;
        QTest::newRow("Clear") << "AccessBtn6"
                               << "Clear" << false << false;
    }
    void buttonsAreNamedPushButtons()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(bool, toggle);
        QFETCH(bool, hinted);
        PlayerWindows w;
        const QHash<QString, QWidget*> controls{
            {"ImageButton1", w.form1.ImageButton1}, {"ImageButton2", w.form1.ImageButton2},
            {"ImageButton3", w.form1.ImageButton3}, {"PlayBtn", w.form1.PlayBtn},
            {"StopBtn", w.form1.StopBtn},           {"PrevBtn", w.form1.PrevBtn},
            {"NextBtn", w.form1.NextBtn},           {"ContBtn", w.form1.ContBtn},
            {"OpenBtn", w.form1.OpenBtn},           {"PlayListBtn", w.form1.PlayListBtn},
            {"AccessBtn1", w.form2.AccessBtn1},     {"AccessBtn2", w.form2.AccessBtn2},
            {"AccessBtn3", w.form2.AccessBtn3},     {"AccessBtn4", w.form2.AccessBtn4},
            {"AccessBtn5", w.form2.AccessBtn5},     {"AccessBtn6", w.form2.AccessBtn6}};
        // A row whose control has no entry in the table yields a null widget here, so a new button
        // needs both a row and an entry.
        QWidget* button = controls.value(control);
        QAccessibleInterface* accessible = Accessible(button);
        QVERIFY(accessible);
        // A toggle is what Qt makes of a checkable push button.
        QCOMPARE(accessible->role(), toggle ? QAccessible::CheckBox : QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->state().checkable, toggle);
        // Only an enabled button can be pressed (the transport waits for a track).
        const QString action = toggle ? QAccessibleActionInterface::toggleAction()
                                      : QAccessibleActionInterface::pressAction();
        // Compared both ways: an enabled button must offer the action, and a disabled one must
        // not.
        QCOMPARE(accessible->actionInterface()->actionNames().contains(action),
                 button->isEnabled());
        // Neither Qt's focus policy nor the accessible state may offer the button as a stop for
        // the keyboard.
        QVERIFY(!accessible->state().focusable);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // The hint the pointer shows is the name; buttons without one show none.
        QCOMPARE(button->toolTip(), hinted ? name : QString());
    }

    void aboutToggleShowsANamedPicture()
    {
        PlayerWindows w;
        // Shown first, because the children of a hidden window report isVisible() as false
        // whatever the toggle does.
        w.form1.show();
        QAccessibleInterface* about = Accessible(w.form1.ImageButton2);
        QVERIFY(!about->state().checked);
        about->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // Retried, since the action returns before the click has run and the new state comes with
        // the event loop.
        QTRY_VERIFY(about->state().checked);
        QVERIFY(w.form1.Image2->isVisible());
        // The picture and the track bar take turns: showing one hides the other.
        QVERIFY(!w.form1.TrackBar1->isVisible());
        QAccessibleInterface* picture = Accessible(w.form1.Image2);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("About Tunovar"));
        // The picture's lines, read without its dots.
        const QString description = picture->text(QAccessible::Description);
        QVERIFY2(description.contains(QStringLiteral("MIDI, Wave, CD Audio, AVI, MPEG player")),
                 qPrintable(description));
        // U+00B7 is the middle dot; the check makes sure that none of the picture's dots are read
        // out.
        QVERIFY(!description.contains(QChar(0x00b7)));
        // The same action a second time must undo the first, clearing the checked state and hiding
        // the picture.
        about->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(!about->state().checked);
        QVERIFY(!w.form1.Image2->isVisible());
    }

    // Open and PlayList show the Open Files window modally: the screen
    // reader's press returns first, and the click runs after it.
    void pressReturnsBeforeTheModalWindow_data()
    {
        QTest::addColumn<bool>("playList");
        QTest::newRow("Open") << false;
        QTest::newRow("PlayList") << true;
    }
    void pressReturnsBeforeTheModalWindow()
    {
        QFETCH(bool, playList);
        PlayerWindows w;
        w.form1.show();
        TImageButton* button = playList ? w.form1.PlayListBtn : w.form1.OpenBtn;
        bool shown = false;
        QTimer cancel;
        // Does nothing until the Open Files window is visible, then notes that it was seen and
        // cancels it. Timers also fire inside a modal window's own event loop, so this can end it
        // while the click that opened it is still running.
        connect(&cancel, &QTimer::timeout, &w.form2, [&] {
            if (!w.form2.isVisible())
                return;
            shown = true;
            w.form2.SetModalResult(mrCancel);
        });
        // Repeats every 10 ms, since the moment at which the window appears is not known
        // beforehand.
        cancel.start(10);
        Accessible(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!w.form2.InShowModal());
        QVERIFY(!w.form2.isVisible());
        // Retrying runs the event loop, which delivers the queued click; the timer then sees the
        // window and cancels it.
        QTRY_VERIFY(shown);
        QTRY_VERIFY(!w.form2.InShowModal());
        // Both buttons open the same window, so the mode tells which of them was pressed; it is
        // read after the window has closed.
        QCOMPARE(w.form1.PlayListMode, playList);
    }

    // While a track plays, its displays change every tick and its bar nearly
    // so; a screen reader hears of them at most twice and once a second, and
    // of the last change in any case. A medium standing still tells nothing.
    void playingTellsAtMostTwiceASecond_data()
    {
        // How far the medium moves at each tick of the window's timer, in milliseconds; 0 leaves
        // it where it is.
        QTest::addColumn<int>("stepMs");
        QTest::newRow("playing") << 10;
        QTest::newRow("standing still") << 0;
    }
    void playingTellsAtMostTwiceASecond()
    {
        QFETCH(int, stepMs);
        PlayerWindows w;
        // Takes the place of real playback for MediaPlayer1, so the test decides the position; the
        // path below is only a key for its script.
        ScriptedDevices devices(*w.form1.MediaPlayer1);
        const QString file = QStringLiteral("/music/Long.wav");
        // 60000 is the track's length in milliseconds, which the position display shows after the
        // colon.
        devices.Script(file, {60000, 0, {}});
        w.ChoosePlayList({file});
        w.form1.PlayBtnClick();
        // 30 s in, so that the percentage moves too: a second at 10 ms a tick
        // plays 1.7 % of the minute.
        qint64 position = 30000;
        devices.Current()->MoveTo(position);
        QVERIFY(w.LetMonitorTick(2));
        TDisplay* track = w.form1.Label1;
        TDisplay* place = w.form1.Label2;
        TTrackBar* bar = w.form1.TrackBar1;
        // Past every telling of the loaded track.
        QTRY_COMPARE(Accessible(track)->text(QAccessible::Name), track->text());
        QTRY_COMPARE(Accessible(place)->text(QAccessible::Name), place->text());
        // value() follows Position() with a delay, as the names follow the texts. A telling still
        // due from loading would be counted below and fail the row that expects none.
        QTRY_COMPARE(bar->value(), bar->Position());

        Told counted;
        counted.clock.start();
        // Set only after the clock has started and the loading has settled, so the times begin at
        // the measurement.
        told = &counted;
        int ticks = 0;
        QStringList shown;
        // Hangs on the window's own timer, so the medium moves once per tick and the text shown at
        // that tick is noted. After 1000 ms it leaves everything alone, since the wait below may
        // notice the end a little later and position must not run on.
        const QMetaObject::Connection moving = connect(w.form1.Timer1, &QTimer::timeout, [&] {
            if (counted.clock.elapsed() >= 1000)
                return;
            ++ticks;
            position += stepMs;
            devices.Current()->MoveTo(position);
            shown << place->text();
        });
        QTRY_VERIFY(counted.clock.elapsed() >= 1000);
        // The lambda holds references to this function's locals and has no context object to end
        // it, so the connection is cut by hand.
        disconnect(moving);
        // The last MoveTo came during a tick; one more lets the window take that position in
        // before it is compared exactly.
        QVERIFY(w.LetMonitorTick(1));
        // The texts and the bar show every tick.
        QVERIFY(ticks >= 20);
        // removeDuplicates returns the number of entries it dropped, so 0 means a new text at each
        // tick. A medium standing still repeats its text and is left out.
        if (stepMs > 0)
            QCOMPARE(shown.removeDuplicates(), 0);
        // After 50 ticks of 10 ms, for example, this is 30500:60000.
        QCOMPARE(place->text(), QStringLiteral("%1:60000").arg(position));
        QCOMPARE(bar->Position(), int(position));
        // The last texts and position are told.
        QTRY_COMPARE(Accessible(place)->text(QAccessible::Name), place->text());
        QTRY_COMPARE(Accessible(track)->text(QAccessible::Name), track->text());
        // The accessible value may trail the bar, so it too is waited for.
        QTRY_COMPARE(Accessible(bar)->valueInterface()->currentValue().toInt(), int(position));
        // Recording ends only once the last texts and position are out, so the delayed last
        // telling counts towards the gaps as well.
        told = nullptr;
        // Told at most twice a second, the bar once, with some slack for the
        // clocks' rounding; and only while something changes.
        for (TDisplay* display : {track, place}) {
            // Checks both rows at once: a moving medium must have told something, one standing
            // still nothing.
            QVERIFY2(counted.names.value(display).isEmpty() == (stepMs == 0),
                     qPrintable(display->accessibleDescription()));
            // Half a second less 50 ms of slack. A display told once or never passes here, as its
            // gap is a whole day.
            QVERIFY2(ShortestGap(counted.names.value(display)) >= 450,
                     qPrintable(display->accessibleDescription()));
        }
        QCOMPARE(counted.values.value(bar).isEmpty(), stepMs == 0);
        // One second less 100 ms of slack.
        QVERIFY(ShortestGap(counted.values.value(bar)) >= 900);
    }

    void displaysAndBarSayWhatTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("a text is the name") << "song.mid  45%"
                                            << "song.mid  45%";
        // A CD blanks the displays.
        QTest::newRow("blank is named for what it is") << ""
                                                       << "Track";
    }
    void displaysAndBarSayWhatTheyAre()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        PlayerWindows w;
        w.form1.Label1->setText(text);
        QAccessibleInterface* track = Accessible(w.form1.Label1);
        QCOMPARE(track->role(), QAccessible::StaticText);
        // The name follows the text with a delay, hence the retry.
        QTRY_COMPARE(track->text(QAccessible::Name), name);
        // The same in both rows: when the text serves as the name, the description still says
        // which display it is.
        QCOMPARE(track->text(QAccessible::Description), QStringLiteral("Track"));
        QAccessibleInterface* position = Accessible(w.form1.Label2);
        QCOMPARE(position->text(QAccessible::Name), w.form1.Label2->text());
        QCOMPARE(position->text(QAccessible::Description), QStringLiteral("Position and length"));
        QAccessibleInterface* bar = Accessible(w.form1.TrackBar1);
        QCOMPARE(bar->role(), QAccessible::Slider);
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Position"));
    }

    void playerSaysWhatItsKeysDo()
    {
        PlayerWindows w;
        QAccessibleInterface* player = Accessible(w.form1.MediaPlayer1);
        QVERIFY(player->state().focusable);
        QCOMPARE(player->text(QAccessible::Name), QStringLiteral("Player"));
        const QString keys = player->text(QAccessible::Description);
        // Only the presence of each word is checked, with its capitals; their order and the
        // wording around them are free. The word itself is the message on failure, so it names
        // what is absent.
        for (const char* said : {"Space", "Left", "Right", "Play", "Pause", "Stop", "Next",
                                 "Previous", "Step", "Back", "Record", "Eject"})
            QVERIFY2(keys.contains(QLatin1String(said)), said);
    }

    void openFilesControlsAreNamed_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        // The window itself stands among the controls, as its title and dialog role are what a
        // screen reader says on entering it.
        QTest::newRow("window") << "Form2" << QAccessible::Dialog << "Open Files";
        QTest::newRow("folder tree") << "SystemTreeView1" << QAccessible::Tree << "Folders";
        QTest::newRow("file list") << "FileListBox1" << QAccessible::List << "Files";
        QTest::newRow("play list") << "ListBox1" << QAccessible::List << "Play list";
    }
    void openFilesControlsAreNamed()
    {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        PlayerWindows w;
        const QHash<QString, QWidget*> controls{{"Form2", &w.form2},
                                                {"SystemTreeView1", w.form2.SystemTreeView1},
                                                {"FileListBox1", w.form2.FileListBox1},
                                                {"ListBox1", w.form2.ListBox1}};
        QAccessibleInterface* accessible = Accessible(controls.value(control));
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // What window lists and compositors show.
        QCOMPARE(w.form2.windowTitle(), QStringLiteral("Open Files"));
    }

    // Qt's tree reads its hidden header all the same; there is nothing in it.
    void folderTreeReadsNoHeader()
    {
        PlayerWindows w;
        // The tree is shown so that its rows get filled in, which the wait below relies on.
        w.form2.show();
        QAccessibleInterface* tree = Accessible(w.form2.SystemTreeView1);
        // More than one child means that there is something besides a lone header.
        QTRY_VERIFY(tree->childCount() > 1);
        int headers = 0;
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface* child = tree->child(i);
            if (child->role() != QAccessible::ColumnHeader)
                continue;
            ++headers;
            QCOMPARE(child->text(QAccessible::Name), QString());
        }
        // A tree that exposes no header at all passes too; what matters is that none has a name to
        // read.
        QVERIFY(headers <= 1);
    }

    // Moving the current row by keyboard selects it, in both lists, even
    // where Qt's list would only move the focus; so OK has a file to load.
    void keyboardMovesSelect_data()
    {
        // Chooses the list: the folder's files when true, the play list when false.
        QTest::addColumn<bool>("fileList");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        // The row that must end up both current and selected, counted from 0: Down from the first
        // of three gives 1, End gives 2.
        QTest::addColumn<int>("selected");
        // The focus lands on the first row without selecting it.
        QTest::newRow("files: Down on the only file")
            << true << 1 << int(Qt::Key_Down) << false << 0;
        QTest::newRow("files: Up on the first") << true << 3 << int(Qt::Key_Up) << false << 0;
        QTest::newRow("files: Down") << true << 3 << int(Qt::Key_Down) << false << 1;
        QTest::newRow("files: Ctrl+Down") << true << 3 << int(Qt::Key_Down) << true << 1;
        QTest::newRow("play list: End") << false << 3 << int(Qt::Key_End) << false << 2;
        QTest::newRow("play list: Home on the first")
            << false << 3 << int(Qt::Key_Home) << false << 0;
    }
    void keyboardMovesSelect()
    {
        QFETCH(bool, fileList);
        QFETCH(int, entries);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(int, selected);
        PlayerWindows w;
        QTemporaryDir folder;
        QStringList paths;
        // Makes a.mid, b.mid, c.mid and so on; the names rise in the alphabet, so a row number in
        // the sorted list is also the index into paths.
        for (int i = 0; i < entries; ++i)
            paths << WriteFile(folder.path(), QStringLiteral("%1.mid").arg(char('a' + i)), {});
        // The cast gives both branches the same pointer type, so one variable serves either list
        // from here on.
        TListBox* list = fileList ? static_cast<TListBox*>(w.form2.FileListBox1) : w.form2.ListBox1;
        if (fileList) {
            w.form2.FileListBox1->SetDirectory(folder.path());
        } else {
            w.form2.EnterPlayListMode();
            w.form2.ListBox1->addItems(paths);
        }
        // Makes sure the list is filled before a row is set or an item is looked up.
        QCOMPARE(list->count(), entries);
        // NoUpdate moves the current row without selecting it. A plain setCurrentRow would select
        // row 0 already, and the rows that expect 0 would pass without the key doing anything.
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(list->currentRow(), selected);
        // Exactly one item: the key must select the new row and leave no other selected, with Ctrl
        // held as well.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(selected)});
        if (fileList)
            QCOMPARE(w.form2.ChosenFileName(), QFileInfo(paths[selected]).fileName());
    }

    // Once, end to end: the program as a screen reader reads it over AT-SPI,
    // its tree read by AT-SPI's own client library, Open pressed through
    // its action.
    void screenReaderReadsTheWindowsOverAtSpi_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        // A wildcard pattern that has to match the whole description: "*Space*" accepts any text
        // with Space in it, "Track" only that word.
        QTest::addColumn<QString>("description");
        QTest::newRow("track display") << "Tunovar"
                                       << "label"
                                       << "__"
                                       << "Track";
        QTest::newRow("position display") << "Tunovar"
                                          << "label"
                                          << "0000:0000"
                                          << "Position and length";
        QTest::newRow("bar") << "Tunovar"
                             << "slider"
                             << "Position"
                             << "";
        QTest::newRow("Open") << "Tunovar"
                              << "push button"
                              << "Open"
                              << "";
        QTest::newRow("Play") << "Tunovar"
                              << "check box"
                              << "Play"
                              << "";
        QTest::newRow("Repeat") << "Tunovar"
                                << "check box"
                                << "Repeat"
                                << "";
        QTest::newRow("player") << "Tunovar"
                                << "filler"
                                << "Player"
                                << "*Space*";
        QTest::newRow("About picture") << "Tunovar"
                                       << "image"
                                       << "About Tunovar"
                                       << "*MPEG*";
        QTest::newRow("Open Files") << "Open Files"
                                    << "dialog"
                                    << "Open Files"
                                    << "";
        QTest::newRow("files") << "Open Files"
                               << "list"
                               << "Files"
                               << "";
        QTest::newRow("play list") << "Open Files"
                                   << "list"
                                   << "Play list"
                                   << "";
        QTest::newRow("folders") << "Open Files"
                                 << "tree"
                                 << "Folders"
                                 << "";
    }
    void screenReaderReadsTheWindowsOverAtSpi()
    {
        QFETCH(QString, window);
        QFETCH(QString, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        // Starting the program and walking its tree is slow, so the first row does it and the
        // later rows look into the same result.
        if (!atSpi_)
            atSpi_ = ReadOverAtSpi();
        // A failed reading is kept as well, so each row reports its cause instead of a control not
        // found.
        QVERIFY2(atSpi_->failure.isEmpty(), qPrintable(atSpi_->failure));
        // Window, role and name must all agree, since a name alone is not unique: Play is a check
        // box, while Play list is a list in the other window.
        const auto found = std::find_if(
            atSpi_->objects.begin(), atSpi_->objects.end(), [&](const QJsonObject& object) {
                return object[QLatin1String("window")].toString() == window
                       && object[QLatin1String("role")].toString() == role
                       && object[QLatin1String("name")].toString() == name;
            });
        QVERIFY2(found != atSpi_->objects.end(), qPrintable(window + ": " + role + " " + name));
        // A local string, not the recorder's pointer of the same name, which it hides here.
        const QString told = (*found)[QLatin1String("description")].toString();
        QVERIFY2(QRegularExpression::fromWildcard(description).match(told).hasMatch(),
                 qPrintable(told));
        // The press returned while the window it opened was still to come,
        // and the tree's hidden header says nothing.
        QVERIFY(atSpi_->pressSeconds < 10);
        for (const QJsonObject& object : atSpi_->objects)
            if (object[QLatin1String("role")].toString() == QLatin1String("table column header"))
                QCOMPARE(object[QLatin1String("name")].toString(), QString());
    }

private:
    struct AtSpiTree {
        // Empty when the reading went through; otherwise the reader's own message or a general
        // one.
        QString failure;
        QList<QJsonObject> objects;
        // Stays at -1 until the reader reports how long the press took to return.
        double pressSeconds = -1;
    };
    AtSpiTree ReadOverAtSpi();

    // Not owned: main creates the bus before this object, so the bus outlives it.
    const PrivateBus& bus_;
    QProcess launcher_;
    // Empty until the first AT-SPI row has run.
    std::optional<AtSpiTree> atSpi_;
};

// Runs the program and a Python reader side by side in the same environment, so both meet on the
// private bus. The reader prints one JSON object per line, which is sorted here into a failure,
// the press time or an accessible object. Problems come back in failure rather than as a failed
// check, because this is no test function.
TestAccessibility::AtSpiTree TestAccessibility::ReadOverAtSpi()
{
    AtSpiTree tree;
    QTemporaryDir runtime; // the program's single-instance lock goes here
    QProcessEnvironment environment = bus_.Environment();
    // A directory of its own keeps the lock apart from a copy already running on the desktop,
    // which could otherwise stop this one from starting.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Makes the program's accessibility bridge active without waiting for a screen reader to
    // announce itself.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardErrorFile(QProcess::nullDevice());
    // As for the launcher: the program must not outlive a test that crashes.
    program.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    program.start(QStringLiteral(TUNOVAR_BINARY), {});

    QProcess reader;
    reader.setProcessEnvironment(environment);
    // The reader's error output goes straight to the test's own, so a Python traceback can be seen
    // and does not mix with the JSON lines.
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TUNOVAR_SOURCE_DIR "/tests/atspi_tree.py"),
                  QStringLiteral("tunovar"), QStringLiteral("Player"), QStringLiteral("Open"),
                  QStringLiteral("Open Files")});
    // Keeps this process's event loop running while it waits, for two minutes at most; a reader
    // that hangs is then killed.
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 120000))
        reader.kill();
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        // A line that is not a JSON object, such as the empty piece after the last newline, parses
        // to an empty object and falls through all three branches.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.contains(QLatin1String("error")))
            tree.failure = object[QLatin1String("error")].toString();
        else if (object.contains(QLatin1String("pressed")))
            tree.pressSeconds = object[QLatin1String("seconds")].toDouble();
        else if (!object.isEmpty())
            tree.objects << object;
    }
    // Catches a reader that ended badly without printing an error line of its own, so a partial
    // tree is not taken for a whole one.
    if (tree.failure.isEmpty() && reader.exitCode() != 0)
        tree.failure = QStringLiteral("reading the tree failed");
    // Ended only after the reader is done with it, and waited for so that its runtime directory,
    // declared earlier, is removed last.
    program.terminate();
    program.waitForFinished(10000);
    return tree;
}

// The order is fixed: X server, session bus, environment, application. Each step needs the one
// before it, and locals are destroyed in reverse, so the application goes while its display and
// bus are still there.
int main(int argc, char* argv[])
{
    // Qt tells of accessibility events only on a window system that hands
    // them on: the test runs on an X server of its own, with a session bus
    // of its own for Qt's accessibility bridge to find the screen reader's
    // bus on.
    const XServer server;
    if (server.Display().isEmpty()) {
        qWarning("Xvfb did not start");
        return 1;
    }
    // Set before the QApplication, which picks its platform and connects to the display as it is
    // constructed.
    qputenv("DISPLAY", server.Display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    const PrivateBus bus;
    if (bus.Address().isEmpty()) {
        qWarning("dbus-daemon did not start");
        return 1;
    }
    // From here on Qt's bridge, and children that inherit this environment, find the private bus
    // rather than the desktop's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
    // The bridge waits for a screen reader to say it listens; none will.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    TestAccessibility test(bus);
    // The exit status is qExec's result, which is 0 only when no test failed.
    return QTest::qExec(&test, argc, argv);
}
#include "test_accessibility.moc"

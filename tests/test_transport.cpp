// SPDX-License-Identifier: GPL-3.0-or-later
// Open, PlayList and the transport buttons against a scripted device: what
// gets loaded, what the displays and buttons show, and what the user is told
// when something cannot be done.

#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/files/filter_combo_box.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/scripted_device.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Drives the player's main window through its buttons and handlers while a scripted device answers
// for the media, so lengths, positions and open errors are chosen by each test. A test builds the
// windows, attaches the devices to the media player, scripts what it needs, then loads a file or
// list and compares mode, texts, track bar and device log. Position changes reach the display
// through a running timer, so those checks retry while events are processed. Scripts must be in
// place before the file they name is opened.
class TestTransport : public QObject {
    Q_OBJECT
private slots:
    void openLoadsChosenFile();
    void playListLoadsFirstEntry();
    void openThenCancel();
    void openWithNothingChosen();
    // Qt Test takes a slot ending in _data as the source of rows for the slot of the same name
    // without the ending, which then runs once for each row. The two names must stay in step.
    void cdAudioWithNothingChosen_data();
    void cdAudioWithNothingChosen();
    void failedOpeningKeepsWhatIsShown_data();
    void failedOpeningKeepsWhatIsShown();
    void openingWhileAFilePlays_data();
    void openingWhileAFilePlays();
    void playAndStop();
    void stepInPlayList_data();
    void stepInPlayList();
    void stepInSingleFile_data();
    void stepInSingleFile();
    void nextInPlayListIsFollowed();
    void newPlayListWhilePlaying();

private:
    // One folder serves the whole run and is deleted with the test object. Tests write differently
    // named files into it, so they do not disturb each other.
    QTemporaryDir folder_;
};

namespace {

// The mixed case is deliberate: the file name must reach the player unchanged, while the label and
// caption show it in lower case, as One.WAV becomes one.wav.
const QString One = QStringLiteral("/music/One.WAV");
const QString Two = QStringLiteral("/music/two.wav");
const QString Three = QStringLiteral("/music/Three.wav");

// Play, Stop, previous, next and Repeat: each enabled or not.
QList<bool> TransportEnabled(TForm1& form1)
{
    // The order is fixed and the length is five, which comparisons with AllEnabled depend on. A
    // button added here needs the count there raised too.
    QList<bool> enabled;
    for (TImageButton* button :
         {form1.PlayBtn, form1.StopBtn, form1.PrevBtn, form1.NextBtn, form1.ContBtn})
        enabled << button->isEnabled();
    return enabled;
}

// Parentheses make five copies of true; braces would be read as a list of elements.
const QList<bool> AllEnabled(5, true);

// What the user sees of the loaded track.
struct Shown {
    QString track;
    QString place;
    QString caption;
    int barMaximum;
    int barValue;
    QList<bool> buttonsEnabled;
    // Compares member by member, so a field added to the struct joins every before-and-after check
    // without further work.
    bool operator==(const Shown&) const = default;
};

Shown WhatIsShown(TForm1& form1)
{
    // The values fill the members by position. Swapping two of the texts would still compile, as
    // all three are strings.
    return {form1.Label1->text(),       form1.Label2->text(),        form1.Caption(),
            form1.TrackBar1->maximum(), form1.TrackBar1->Position(), TransportEnabled(form1)};
}

} // namespace

void TestTransport::openLoadsChosenFile()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    // The script is keyed by the bare name because that is the name the player is given here; the
    // full path would not match what is opened.
    devices.Script(QStringLiteral("Song.WAV"), {1234, 0, {}});
    // A play list comes first so that there is a mode to leave and a list to empty when the single
    // file is opened.
    windows.ChoosePlayList({One, Two});
    // A position other than 0, so that the check for 0 after loading proves a reset.
    form1.TrackBar1->setValue(7);

    windows.OpenSingleFile(WriteFile(folder_.path(), QStringLiteral("Song.WAV"), {}));
    // The bare name, found through the current directory, which is the file list's folder.
    QCOMPARE(form1.MediaPlayer1->FileName(), QStringLiteral("Song.WAV"));
    QCOMPARE(QDir::current(), QDir(folder_.path()));
    QVERIFY(!form1.PlayListMode);
    QCOMPARE(windows.form2.PlayListEntries().Count(), 0);
    QCOMPARE(form1.TrackBar1->maximum(), 1234);
    QCOMPARE(form1.TrackBar1->Position(), 0);
    QCOMPARE(form1.Label1->text(), QStringLiteral("song.wav"));
    QCOMPARE(form1.Caption(), QStringLiteral("song.wav - Tunovar"));
    QCOMPARE(TransportEnabled(form1), AllEnabled);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
}

void TestTransport::playListLoadsFirstEntry()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    devices.Script(One, {1234, 0, {}});
    // A stale number, so that the 1 expected below must come from choosing the list.
    form1.TrackNumber = 5;
    form1.TrackBar1->setValue(7);
    QCOMPARE(TransportEnabled(form1), QList<bool>(5, false));

    windows.ChoosePlayList({One, Two});
    QCOMPARE(form1.TrackNumber, 1);
    QVERIFY(form1.PlayListMode);
    QCOMPARE(form1.MediaPlayer1->FileName(), One);
    QCOMPARE(form1.TrackBar1->maximum(), 1234);
    QCOMPARE(form1.TrackBar1->Position(), 0);
    QCOMPARE(form1.Label1->text(), QStringLiteral("one.wav"));
    QCOMPARE(form1.Caption(), QStringLiteral("one.wav - Tunovar"));
    QCOMPARE(TransportEnabled(form1), AllEnabled);
    // Loading waits for Play.
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(devices.Log(), QStringList({"open " + One}));
}

void TestTransport::openThenCancel()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    ErrorBoxes boxes;
    windows.ChoosePlayList({One, Two});

    bool closedBeforeShowing = false;
    // The lambda runs inside the click on Open, while the file window is up. The result is kept in
    // a local and verified afterwards, since a QVERIFY that fails inside the lambda would return
    // only from the lambda.
    windows.WhenOpenFilesShows([&] {
        closedBeforeShowing = !form1.MediaPlayer1->IsOpen();
        emit windows.form2.AccessBtn1->Click(); // Cancel
    });
    emit form1.OpenBtn->Click();
    QVERIFY(closedBeforeShowing);
    QVERIFY(!form1.MediaPlayer1->IsOpen());
    QVERIFY(!form1.PlayListMode);
    QCOMPARE(windows.form2.PlayListEntries().Count(), 0);
    // The buttons stay enabled although nothing is open any more, which is how Play can be clicked
    // next and run into the missing device.
    QCOMPARE(TransportEnabled(form1), AllEnabled);

    emit form1.PlayBtn->Click();
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("No MCI device open.")}));
    QCOMPARE(boxes.captions, QStringList({QStringLiteral("Tunovar")}));
    // The monitor was started before the failure and ticks on, quietly.
    QVERIFY(form1.Timer1->isActive());
    const QString track = form1.Label1->text();
    // Five ticks over a closed player must add no second error box and leave the label alone.
    QVERIFY(windows.LetMonitorTick(5));
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(form1.Label1->text(), track);
}

void TestTransport::openWithNothingChosen()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    ErrorBoxes boxes;
    const Shown before = WhatIsShown(form1);

    windows.WhenOpenFilesShows([&] { emit windows.form2.AccessBtn2->Click(); }); // OK
    emit form1.OpenBtn->Click();
    // With no file selected the index is -1, and the user gets that error as a message. The
    // snapshot taken before must still hold.
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("List index out of bounds (-1)")}));
    QVERIFY(!form1.MediaPlayer1->IsOpen());
    QVERIFY(WhatIsShown(form1) == before);
}

void TestTransport::cdAudioWithNothingChosen_data()
{
    QTest::addColumn<bool>("playList");
    QTest::newRow("Open") << false;
    QTest::newRow("PlayList with an empty list") << true;
}

void TestTransport::cdAudioWithNothingChosen()
{
    QFETCH(bool, playList);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    ErrorBoxes boxes;
    // Picking "CD Audio Files" closes the window at once, with OK.
    windows.WhenOpenFilesShows([&] {
        // In Qt, setCurrentIndex does not emit activated, which is kept for the user's own choice,
        // so the signal is sent by hand.
        windows.form2.FilterComboBox1->setCurrentIndex(3);
        emit windows.form2.FilterComboBox1->activated(3);
    });
    emit(playList ? form1.PlayListBtn : form1.OpenBtn)->Click();

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(form1.MediaPlayer1->FileName(), QStringLiteral("track01.cda"));
    QVERIFY(form1.MediaPlayer1->IsOpen());
    // The mode follows the button that was clicked, even though the play list has no entries in
    // either row.
    QCOMPARE(form1.PlayListMode, playList);
    QCOMPARE(form1.Label1->text(), QStringLiteral("track01.cda"));
    QCOMPARE(form1.Caption(), QStringLiteral("track01.cda - Tunovar"));
    QCOMPARE(TransportEnabled(form1), AllEnabled);
}

void TestTransport::failedOpeningKeepsWhatIsShown_data()
{
    QTest::addColumn<bool>("loadedBefore");
    QTest::newRow("nothing loaded yet") << false;
    QTest::newRow("a track loaded") << true;
}

void TestTransport::failedOpeningKeepsWhatIsShown()
{
    QFETCH(bool, loadedBefore);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    devices.Script(One, {1234, 0, {}});
    devices.Script(Two, {1000, 0, QStringLiteral("The file cannot be played")});
    ErrorBoxes boxes;
    if (loadedBefore)
        windows.ChoosePlayList({One});
    // A bar moved off 0 makes an unwanted reset visible in the comparison.
    form1.TrackBar1->setValue(3);
    const Shown before = WhatIsShown(form1);

    windows.WhenOpenFilesShows([&] { windows.form2.ListBox1->addItem(Two); }, mrOk);
    emit form1.PlayListBtn->Click();
    // The message shown is the device's error text with a full stop added.
    QCOMPARE(boxes.texts, QStringList({QStringLiteral("The file cannot be played.")}));
    QVERIFY(!form1.MediaPlayer1->IsOpen());
    QVERIFY(WhatIsShown(form1) == before);
    // The track number is 1 even though the opening failed.
    QCOMPARE(form1.TrackNumber, 1);
}

void TestTransport::openingWhileAFilePlays_data()
{
    QTest::addColumn<bool>("playList");
    QTest::addColumn<QString>("error");

    QTest::newRow("Open, a good file") << false << QString();
    QTest::newRow("Open, a file that fails") << false << "The file is not a wave file";
    QTest::newRow("PlayList, a good file") << true << QString();
    QTest::newRow("PlayList, a file that fails") << true << "The file is not a wave file";
}

// The monitor runs for the file playing; a new track that loads waits for
// Play, one that fails to open leaves the window as it was.
void TestTransport::openingWhileAFilePlays()
{
    QFETCH(bool, playList);
    QFETCH(QString, error);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    ErrorBoxes boxes;
    const QString chosen = WriteFile(folder_.path(), QStringLiteral("Chosen.wav"), {});
    // Open hands the player a bare name and a play list hands it the full path, so the script's
    // key depends on the row.
    devices.Script(playList ? chosen : QStringLiteral("Chosen.wav"), {1234, 0, error});
    windows.ChoosePlayList({QStringLiteral("/music/Playing.mid")});
    form1.PlayBtnClick();
    devices.Current()->MoveTo(400);
    // A file without a script is 1000 long here, so position 400 gives 40%. Waiting for this text
    // ensures the monitor has run before the snapshot is taken.
    QTRY_COMPARE(form1.Label1->text(), QStringLiteral("playing.mid  40%"));
    const Shown before = WhatIsShown(form1);

    // Through the guard, as the button's click runs its handler.
    TApplication::Guard([&] {
        if (playList)
            windows.ChoosePlayList({chosen});
        else
            windows.OpenSingleFile(chosen);
    });
    if (error.isEmpty()) {
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(form1.MediaPlayer1->IsOpen());
        QCOMPARE(form1.Label1->text(), QStringLiteral("chosen.wav"));
        QCOMPARE(form1.TrackBar1->maximum(), 1234);
        QCOMPARE(form1.TrackBar1->Position(), 0);
        QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
        // A successful load ends the earlier playback completely: the Play button is up and the
        // monitor stopped until Play is used again.
        QVERIFY(!form1.PlayBtn->Down());
        QVERIFY(!form1.Timer1->isActive());
        return;
    }
    QCOMPARE(boxes.texts, QStringList({error + QLatin1Char('.')}));
    QVERIFY(!form1.MediaPlayer1->IsOpen());
    // The monitor goes on, quietly, over the closed player.
    QVERIFY(form1.Timer1->isActive());
    QVERIFY(windows.LetMonitorTick(5));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(WhatIsShown(form1) == before);
    QVERIFY(form1.PlayBtn->Down());
}

void TestTransport::playAndStop()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.ChoosePlayList({One});

    form1.PlayBtnClick();
    QVERIFY(form1.Timer1->isActive());
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    // The mode changes within the call, but the button is given time to go down while events are
    // processed.
    QTRY_VERIFY(form1.PlayBtn->Down());

    form1.StopBtnClick();
    QVERIFY(!form1.Timer1->isActive());
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
}

void TestTransport::stepInPlayList_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("to");

    QTest::newRow("next from the middle") << 2 << true << 3;
    QTest::newRow("previous from the middle") << 2 << false << 1;
    QTest::newRow("previous on the first restarts it") << 1 << false << 1;
    QTest::newRow("next on the last restarts it") << 3 << true << 3;
}

void TestTransport::stepInPlayList()
{
    QFETCH(int, from);
    QFETCH(bool, next);
    QFETCH(int, to);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    ErrorBoxes boxes;
    const QStringList entries = {One, Two, Three};
    windows.ChoosePlayList(entries);
    // TrackNumber counts from 1 and LoadTrack from 0, so both are set together: from 2 loads entry
    // 1, which is Two.
    form1.TrackNumber = from;
    form1.LoadTrack(from - 1);
    form1.PlayBtnClick();
    devices.Current()->MoveTo(600);
    QTRY_COMPARE(form1.TrackBar1->Position(), 600);

    emit(next ? form1.NextBtn : form1.PrevBtn)->Click();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(form1.TrackNumber, to);
    QCOMPARE(form1.MediaPlayer1->FileName(), entries.at(to - 1));
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    QCOMPARE(form1.MediaPlayer1->Position(), qint64(0));
    QCOMPARE(form1.TrackBar1->Position(), 0);
    // Only the last four log entries belong to the step. Even a restart of the same track closes
    // and reopens it, so next on the last entry logs the opening of Three again.
    QCOMPARE(devices.Log().mid(devices.Log().size() - 4),
             QStringList({"close", "open " + entries.at(to - 1), "seek 0", "play"}));
}

void TestTransport::stepInSingleFile_data()
{
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("emptyPlayList");
    QTest::addColumn<bool>("repeat");

    QTest::newRow("previous") << false << false << false;
    QTest::newRow("next") << true << false << false;
    QTest::newRow("previous, empty play list") << false << true << false;
    QTest::newRow("next, empty play list") << true << true << false;
    QTest::newRow("next with Repeat restarts it") << true << false << true;
}

void TestTransport::stepInSingleFile()
{
    QFETCH(bool, next);
    QFETCH(bool, emptyPlayList);
    QFETCH(bool, repeat);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    ErrorBoxes boxes;
    windows.OpenSingleFile(WriteFile(folder_.path(), QStringLiteral("Single.wav"), {}));
    form1.ContBtn->SetDown(repeat);
    // Cancelling PlayList switches to play list mode with no entries, yet the single file stays
    // loaded and can still be played.
    if (emptyPlayList) {
        windows.WhenOpenFilesShows({}, mrCancel);
        form1.PlayListBtnClick();
    }
    form1.PlayBtnClick();
    devices.Current()->MoveTo(600);
    QTRY_COMPARE(form1.TrackBar1->Position(), 600);
    // Kept to show that the step rewinds the device already open, not a newly opened one.
    ScriptedDevice* loaded = devices.Current();

    emit(next ? form1.NextBtn : form1.PrevBtn)->Click();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(devices.Current(), loaded);
    QCOMPARE(form1.PlayListMode, emptyPlayList);
    QCOMPARE(form1.MediaPlayer1->Position(), qint64(0));
    QCOMPARE(form1.TrackBar1->Position(), 0);
    // The monitor keeps running after the step in each row. With Repeat down, playing resumes
    // while events are processed; without it, three more ticks must leave the player stopped.
    QVERIFY(form1.Timer1->isActive());
    if (repeat) {
        QTRY_COMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    } else {
        QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
        QVERIFY(windows.LetMonitorTick(3));
        QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    }
}

void TestTransport::nextInPlayListIsFollowed()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.ChoosePlayList({One, Two});
    form1.PlayBtnClick();
    devices.Current()->MoveTo(300);
    QTRY_COMPARE(form1.Label1->text(), QStringLiteral("one.wav  30%"));

    form1.NextBtnClick();
    // Current is asked for again because the step opened another track; a pointer kept from before
    // would refer to the earlier device.
    devices.Current()->MoveTo(500);
    QTRY_COMPARE(form1.Label1->text(), QStringLiteral("two.wav  50%"));
    QCOMPARE(form1.Label2->text(), QStringLiteral("500:1000"));
    // The running caption has one space before the percentage and one at its end, while the label
    // has two before it.
    QCOMPARE(form1.Caption(), QStringLiteral("two.wav 50% - Tunovar "));
    QCOMPARE(form1.TrackNumber, 2);
}

void TestTransport::newPlayListWhilePlaying()
{
    const QString a = QStringLiteral("/other/a.wav");
    const QString b = QStringLiteral("/other/b.wav");
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.ChoosePlayList({One, Two});
    form1.PlayBtnClick();
    // Reaching the end makes the player move on by itself, which leaves the number at 2 before the
    // new list is chosen.
    devices.Current()->Finish();
    QTRY_COMPARE(form1.TrackNumber, 2);

    windows.ChoosePlayList({a, b});
    QCOMPARE(form1.TrackNumber, 1);
    QCOMPARE(form1.MediaPlayer1->FileName(), a);
    form1.PlayBtnClick();
    devices.Current()->Finish();
    // The second list must be followed from its own start: a finishes, then b is loaded and plays.
    // A number left at 2 would already mean the last entry.
    QTRY_COMPARE(form1.MediaPlayer1->FileName(), b);
    QCOMPARE(form1.TrackNumber, 2);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
}

// Supplies main, which creates the application object and runs the slots. The moc include after it
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTransport)
#include "test_transport.moc"

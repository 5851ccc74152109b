// SPDX-License-Identifier: GPL-3.0-or-later
// The playback monitor against a scripted device: what the displays, the bar
// and the titles show while a track plays, and how a track's end repeats a
// file or steps through a play list.

#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/scripted_device.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Drives the player's main form with a scripted device in place of real media and checks what the
// monitor does on its timer ticks. A test builds its windows, attaches the scripted devices, loads
// a file or play list, presses buttons, then moves or finishes the current device and lets ticks
// react. Results are read from two sides: the form (labels, caption, bar, buttons, track number,
// timer) and the device log, whose exact entries show that nothing extra was opened or played. The
// device scripts have to be in place before loading, since choosing a play list already opens its
// first entry. Slots ending in _data supply the rows for the test of the same name.
class TestMonitor : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void barFollowsTheUnit_data();
    void barFollowsTheUnit();
    void playListEnd_data();
    void playListEnd();
    void oneEntryPlayListNeverAdvances();
    void singleFileEnd_data();
    void singleFileEnd();
    void singleFileGoesOnAfterCancelledPlayList();
    void playListBuiltAfterAFileEndedWaitsForOk();
    void chosenTrackWaitsForPlay_data();
    void chosenTrackWaitsForPlay();
    void cancelledPlayListIsNeverReached_data();
    void cancelledPlayListIsNeverReached();
    void tickAsTheOpenFilesWindowCloses_data();
    void tickAsTheOpenFilesWindowCloses();
    void ticksGoOnBehindAWindowOpenedInATick_data();
    void ticksGoOnBehindAWindowOpenedInATick();
    void failedNextEntry();
    void stopPressedDuringATick_data();
    void stopPressedDuringATick();

private:
    // A file for Open to choose; the scripted device never reads it.
    QString SingleFile() { return WriteFile(folder_.path(), QStringLiteral("Single.wav"), {}); }
    // One folder serves the whole run and is deleted with the test object. A file written by one
    // test is therefore still there for the next, and SingleFile names the same path on each call.
    QTemporaryDir folder_;
};

namespace {

// These names show up in two forms: whole in the device log, as "open /music/One.wav", and as a
// lowered bare name on the displays, as "one.wav". A play list passes the full path on to the
// player.
const QString One = QStringLiteral("/music/One.wav");
const QString Two = QStringLiteral("/music/Two.wav");
const QString Three = QStringLiteral("/music/Three.wav");

} // namespace

// A byteLength of 0 stands for a device that does not count in bytes, so place and bar stay in
// milliseconds. The track text has two spaces before the percentage, the caption only one, and the
// caption ends in a space that belongs to the expected text.
void TestMonitor::texts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("cdAudio");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("byteLength");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("bar");

    // 125 of 1000 is exactly 12.5 %, and a half goes to the even neighbour, 12. The next row's
    // 13.5 % goes to 14. Rounding halves up would give 13 here, and cutting off the fraction would
    // give 13 there, so the two rows together pin the rule.
    QTest::newRow("12.5 % rounds down to even")
        << "/music/a.wav" << false << 1000LL << 0LL << 125LL << "a.wav  12%"
        << "125:1000"
        << "a.wav 12% - Tunovar " << 125;
    QTest::newRow("13.5 % rounds up to even")
        << "/music/a.wav" << false << 1000LL << 0LL << 135LL << "a.wav  14%"
        << "135:1000"
        << "a.wav 14% - Tunovar " << 135;
    QTest::newRow("name in lower case")
        << "/home/me/Music/Song.MID" << false << 1000LL << 0LL << 500LL << "song.mid  50%"
        << "500:1000"
        << "song.mid 50% - Tunovar " << 500;
    // The T between the accented letters is lowered and the É and Ü are not, so a Unicode-aware
    // lowering such as QString::toLower would fail this row.
    QTest::newRow("only A to Z lowered")
        << QStringLiteral("/music/ÉTÉ Ünd.MID") << false << 1000LL << 0LL << 0LL
        << QStringLiteral("ÉtÉ Ünd.mid  0%") << "0:1000"
        << QStringLiteral("ÉtÉ Ünd.mid 0% - Tunovar ") << 0;
    // The position is given in milliseconds and shown in bytes: 250 of 1000 ms is a quarter, so
    // 4000 bytes give 1000, on the label and on the bar. The percentage is the same in either
    // unit.
    QTest::newRow("wave audio in bytes")
        << "/music/Wave.WAV" << false << 1000LL << 4000LL << 250LL << "wave.wav  25%"
        << "1000:4000"
        << "wave.wav 25% - Tunovar " << 1000;
    // With a length of 0 there is nothing to divide by; the percentage has to come out as 0.
    QTest::newRow("zero length") << "/music/empty.wav" << false << 0LL << 0LL << 0LL
                                 << "empty.wav  0%"
                                 << "0:0"
                                 << "empty.wav 0% - Tunovar " << 0;
    // The bar stays where loading left it.
    QTest::newRow("CD audio blanks the displays")
        << "/disc/Track02.cda" << true << 1000LL << 0LL << 500LL << ""
        << ""
        << "track02.cda 0% - Tunovar " << 0;
}

void TestMonitor::texts()
{
    QFETCH(QString, fileName);
    QFETCH(bool, cdAudio);
    QFETCH(qint64, length);
    QFETCH(qint64, byteLength);
    QFETCH(qint64, position);
    QFETCH(QString, track);
    QFETCH(QString, place);
    QFETCH(QString, caption);
    QFETCH(int, bar);

    PlayerWindows windows;
    ScriptedDevices devices(*windows.form1.MediaPlayer1);
    // The script and the device type are set before the play list is chosen, because choosing it
    // opens the file, and the length is taken from the device at that point.
    devices.Script(fileName, {length, byteLength, {}});
    windows.form1.MediaPlayer1->SetDeviceType(cdAudio ? dtCDAudio : dtAutoSelect);
    windows.ChoosePlayList({fileName});
    windows.form1.PlayBtnClick();
    windows.form1.Timer1->stop(); // this test ticks by hand
    devices.Current()->MoveTo(position);

    // A single tick has to bring both labels, the form's caption, the application title and the
    // bar up to date, so the checks that follow need no waiting.
    windows.form1.Timer1Timer();
    QCOMPARE(windows.form1.Label1->text(), track);
    QCOMPARE(windows.form1.Label2->text(), place);
    QCOMPARE(windows.form1.Caption(), caption);
    QCOMPARE(TApplication::Instance().Title(), caption);
    QCOMPARE(windows.form1.TrackBar1->Position(), bar);
    QVERIFY(windows.form1.PlayBtn->Down());
}

void TestMonitor::barFollowsTheUnit_data()
{
    QTest::addColumn<qint64>("byteLength");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("tickInterval");

    // Loaded at 2000 ms, played to 500 ms, on a bar 305 pixels wide: a mark
    // every 10 units unless they would lie closer than a pixel.
    QTest::newRow("wave audio counts bytes") << 352800LL << 352800 << 88200 << 1160;
    // 2000 / 305 is about 6.6 units a pixel, so marks every 10 units already lie more than a pixel
    // apart and the interval stays at 10.
    QTest::newRow("a device refusing bytes keeps its unit") << 0LL << 2000 << 500 << 10;
    QTest::newRow("bytes beyond the bar's range pin it to its end")
        << 8000000000LL << INT_MAX << INT_MAX << 7040930;
}

void TestMonitor::barFollowsTheUnit()
{
    QFETCH(qint64, byteLength);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, tickInterval);

    PlayerWindows windows;
    ScriptedDevices devices(*windows.form1.MediaPlayer1);
    devices.Script(One, {2000, byteLength, {}});
    windows.ChoosePlayList({One});
    TTrackBar* bar = windows.form1.TrackBar1;
    // Loading sets the bar up in milliseconds, even for wave audio. The change to bytes comes with
    // the tick further down, which is why the old unit is checked and drawn first.
    QCOMPARE(bar->maximum(), 2000);
    bar->grab(); // drawn once in milliseconds, as the user saw it at loading
    windows.form1.PlayBtnClick();
    windows.form1.Timer1->stop();
    // The huge file is moved to its middle, since 4000000000 bytes exceed INT_MAX. At 500 ms it
    // would stand at 2000000000, which still fits in an int and would not show the value being
    // pinned.
    devices.Current()->MoveTo(byteLength > INT_MAX ? 1000 : 500);

    windows.form1.Timer1Timer();
    QCOMPARE(bar->maximum(), maximum);
    QCOMPARE(bar->value(), value);
    QCOMPARE(bar->tickInterval(), tickInterval);
    // Drawn anew for the new unit: the same as a bar made for it.
    TTrackBar madeForIt(nullptr);
    // Palette and size are copied so that the two pictures can differ only through range, value
    // and marks. If the first bar kept anything it had drawn for milliseconds, the comparison
    // would show it.
    madeForIt.setPalette(bar->palette());
    madeForIt.resize(bar->size());
    madeForIt.setRange(0, maximum);
    madeForIt.setValue(value);
    const auto picture = [](TTrackBar& shown) {
        // QImage counts pictures of different formats as unequal, so both are brought to one
        // format before they are compared.
        return shown.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    QCOMPARE(picture(*bar), picture(madeForIt));
}

void TestMonitor::playListEnd_data()
{
    QTest::addColumn<bool>("repeatAtStart");
    QTest::addColumn<bool>("repeatDuringLast");
    QTest::addColumn<bool>("finishes");

    QTest::newRow("repeat off finishes") << false << false << true;
    QTest::newRow("repeat on starts again") << true << true << false;
    // Repeat counts as it stands when the last entry ends, not as it stood when playing began:
    // pressed only during Two, it still leads back to One.
    QTest::newRow("repeat pressed during the last entry") << false << true << false;
}

void TestMonitor::playListEnd()
{
    QFETCH(bool, repeatAtStart);
    QFETCH(bool, repeatDuringLast);
    QFETCH(bool, finishes);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.ChoosePlayList({One, Two});
    form1.ContBtn->SetDown(repeatAtStart);
    form1.PlayBtnClick();
    QTRY_VERIFY(form1.PlayBtn->Down());

    // Finish only brings the device to its end. The step to Two is made by a later tick, hence the
    // wait; TrackNumber counts from 1, so the second entry is 2.
    devices.Current()->Finish();
    QTRY_COMPARE(form1.MediaPlayer1->FileName(), Two);
    QCOMPARE(form1.TrackNumber, 2);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    form1.ContBtn->SetDown(repeatDuringLast);
    QVERIFY(windows.LetMonitorTick(1));

    devices.Current()->Finish();
    // Finishing leaves play-list mode, stops the timer and sets the number back to 1. This differs
    // from a list of one entry, whose end leaves the timer running and the mode on.
    if (finishes) {
        QTRY_COMPARE(form1.Label1->text(), QStringLiteral("Finished!"));
        QCOMPARE(form1.Label2->text(), QStringLiteral("0000:0000"));
        QVERIFY(!form1.Timer1->isActive());
        QVERIFY(!form1.PlayBtn->Down());
        QCOMPARE(form1.TrackNumber, 1);
        QVERIFY(!form1.PlayListMode);
        QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    } else {
        QTRY_COMPARE(form1.MediaPlayer1->FileName(), One);
        QCOMPARE(form1.TrackNumber, 1);
        QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
        QVERIFY(form1.Timer1->isActive());
    }
}

// Repeat is down here and still has no effect: the end of a one-entry list neither restarts the
// entry nor reports "Finished!" by leaving play-list mode. The play button comes up and the
// monitor keeps ticking without touching the device.
void TestMonitor::oneEntryPlayListNeverAdvances()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.ChoosePlayList({One});
    form1.ContBtn->SetDown(true);
    form1.PlayBtnClick();
    QTRY_VERIFY(form1.PlayBtn->Down());

    devices.Current()->Finish();
    // The log is copied right after the end and before any waiting, so whatever a tick asks of the
    // device afterwards makes the later comparison fail.
    const QStringList logAtEnd = devices.Log();
    QTRY_VERIFY(!form1.PlayBtn->Down());
    QVERIFY(windows.LetMonitorTick(5));
    QCOMPARE(devices.Log(), logAtEnd);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(form1.TrackNumber, 1);
    QVERIFY(form1.Timer1->isActive());
    QVERIFY(form1.PlayListMode);
}

void TestMonitor::singleFileEnd_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::newRow("repeat on restarts it") << true;
    QTest::newRow("repeat off leaves it stopped") << false;
}

void TestMonitor::singleFileEnd()
{
    QFETCH(bool, repeat);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.OpenSingleFile(SingleFile());
    form1.ContBtn->SetDown(repeat);
    form1.PlayBtnClick();
    QTRY_VERIFY(form1.PlayBtn->Down());

    devices.Current()->Finish();
    if (repeat) {
        // Repeating a single file rewinds the open device and plays it again, without closing or
        // reopening it. Only the last two log entries are compared, so the calls made while
        // loading do not matter.
        QTRY_COMPARE(devices.Log().mid(devices.Log().size() - 2),
                     QStringList({QStringLiteral("seek 0"), QStringLiteral("play")}));
        QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
        QCOMPARE(form1.MediaPlayer1->Position(), qint64(0));
    } else {
        const QStringList logAtEnd = devices.Log();
        QTRY_VERIFY(!form1.PlayBtn->Down());
        QVERIFY(windows.LetMonitorTick(5));
        QCOMPARE(devices.Log(), logAtEnd);
        QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    }
    QVERIFY(form1.Timer1->isActive());
}

// Pressing PlayList switches to play-list mode even if the window is cancelled, while the file
// goes on playing in the same device. That mode then overrides Repeat: although the button is
// down, the file's end is final.
void TestMonitor::singleFileGoesOnAfterCancelledPlayList()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.OpenSingleFile(SingleFile());
    form1.ContBtn->SetDown(true);
    form1.PlayBtnClick();
    ScriptedDevice* playing = devices.Current();

    // The monitor keeps ticking while the Open Files window shows, and the
    // displays follow the file.
    windows.WhenOpenFilesShows(
        [&] {
            playing->MoveTo(500);
            QTRY_COMPARE(form1.Label1->text(), QStringLiteral("single.wav  50%"));
        },
        mrCancel);
    // This call returns only once the window has closed, so the function handed over above runs
    // inside it, and the lines below see the state after Cancel.
    form1.PlayListBtnClick();
    QCOMPARE(devices.Current(), playing);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    QVERIFY(form1.PlayListMode);

    // Play-list mode with an empty list: the end is not repeated.
    playing->Finish();
    const QStringList logAtEnd = devices.Log();
    QTRY_VERIFY(!form1.PlayBtn->Down());
    QVERIFY(windows.LetMonitorTick(5));
    QCOMPARE(devices.Log(), logAtEnd);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
}

// After a file has ended the timer still runs, so ticks see a stopped player and a list that grows
// from one entry to three. None of them may take this for a finished track and step on; loading
// belongs to OK alone.
void TestMonitor::playListBuiltAfterAFileEndedWaitsForOk()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.OpenSingleFile(SingleFile());
    form1.PlayBtnClick();
    devices.Current()->Finish();
    QTRY_VERIFY(!form1.PlayBtn->Down());
    QVERIFY(form1.Timer1->isActive());
    const QStringList logAtEnd = devices.Log();

    // The entries go in one by one while the monitor ticks behind the window.
    windows.WhenOpenFilesShows(
        [&] {
            for (const QString& entry : {One, Two, Three}) {
                windows.form2.ListBox1->addItem(entry);
                QVERIFY(windows.LetMonitorTick(3));
            }
        },
        mrOk);
    form1.PlayListBtnClick();
    // Exactly one close and one open may follow the file's end. An entry opened while the list was
    // being filled would add further lines here.
    QCOMPARE(devices.Log().mid(logAtEnd.size()), QStringList({"close", "open " + One}));
    QCOMPARE(form1.TrackNumber, 1);
    QCOMPARE(form1.MediaPlayer1->FileName(), One);
}

void TestMonitor::chosenTrackWaitsForPlay_data()
{
    QTest::addColumn<bool>("stillPlaying");
    QTest::addColumn<bool>("playList");
    QTest::addColumn<bool>("repeat");

    QTest::newRow("play list after a file ended") << false << true << false;
    QTest::newRow("play list while a file plays") << true << true << false;
    QTest::newRow("Open with Repeat after a file ended") << false << false << true;
    QTest::newRow("Open with Repeat while a file plays") << true << false << true;
}

void TestMonitor::chosenTrackWaitsForPlay()
{
    QFETCH(bool, stillPlaying);
    QFETCH(bool, playList);
    QFETCH(bool, repeat);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    // Written first: the file list reads a folder once.
    const QString other = WriteFile(folder_.path(), QStringLiteral("Other.wav"), {});
    windows.OpenSingleFile(SingleFile());
    form1.PlayBtnClick();
    QTRY_VERIFY(form1.PlayBtn->Down());
    if (!stillPlaying) {
        devices.Current()->Finish();
        QTRY_VERIFY(!form1.PlayBtn->Down());
    }
    // Repeat is set only after the file has ended. Down any earlier, it would make the monitor
    // start Single.wav again, and the wait above for the play button to come up could fail.
    form1.ContBtn->SetDown(repeat);

    // Open loads the bare name, found through the folder the file list shows.
    const QString chosen = playList ? One : QStringLiteral("Other.wav");
    if (playList)
        windows.ChoosePlayList({One, Two});
    else
        windows.OpenSingleFile(other);
    const QStringList logAtLoading = devices.Log();
    QCOMPARE(devices.Log().constLast(), "open " + chosen);
    // Nothing plays, and no tick is left that could start something.
    QVERIFY(!form1.Timer1->isActive());
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    QVERIFY(!form1.PlayBtn->Down());
    QCOMPARE(form1.Label1->text(), TForm1::TrackName(chosen));

    form1.PlayBtnClick();
    QTRY_VERIFY(form1.PlayBtn->Down());
    QCOMPARE(form1.MediaPlayer1->FileName(), chosen);
    // Going on to Two shows that the monitor, stopped by loading, runs again after Play and
    // follows the new list.
    if (playList) {
        devices.Current()->Finish();
        QTRY_COMPARE(form1.MediaPlayer1->FileName(), Two);
        QCOMPARE(form1.TrackNumber, 2);
    }
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    // The log since loading has to match as a whole: one "play" for a single file, and for the
    // list also the close, open and play of the step to Two. A second "play" from a stray tick
    // would show.
    const QStringList heard =
        playList ? QStringList({"play", "close", "open " + Two, "play"}) : QStringList({"play"});
    QCOMPARE(devices.Log().mid(logAtLoading.size()), heard);
}

void TestMonitor::cancelledPlayListIsNeverReached_data()
{
    QTest::addColumn<bool>("stillPlaying");
    QTest::newRow("after a file ended") << false;
    QTest::newRow("while a file plays") << true;
}

void TestMonitor::cancelledPlayListIsNeverReached()
{
    QFETCH(bool, stillPlaying);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.OpenSingleFile(SingleFile());
    form1.PlayBtnClick();
    ScriptedDevice* loaded = devices.Current();
    if (!stillPlaying) {
        loaded->Finish();
        QTRY_VERIFY(!form1.PlayBtn->Down());
    }

    // The entries are really in the list box when Cancel comes, so the test covers a filled list
    // that was not accepted, not merely an empty one.
    windows.WhenOpenFilesShows([&] { windows.form2.ListBox1->addItems({One, Two}); }, mrCancel);
    form1.PlayListBtnClick();
    QVERIFY(form1.Timer1->isActive());
    if (stillPlaying) {
        // What plays goes on being shown, and ends with nothing after it.
        loaded->MoveTo(500);
        QTRY_COMPARE(form1.Label1->text(), QStringLiteral("single.wav  50%"));
        loaded->Finish();
        QTRY_VERIFY(!form1.PlayBtn->Down());
    }
    const QStringList logAtEnd = devices.Log();
    QVERIFY(windows.LetMonitorTick(5));
    QCOMPARE(devices.Log(), logAtEnd);
    QCOMPARE(devices.Current(), loaded);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);

    // Nor does Next step into it: the loaded file stays, at its start.
    emit form1.NextBtn->Click();
    QCOMPARE(devices.Current(), loaded);
    QCOMPARE(form1.MediaPlayer1->Position(), qint64(0));
}

void TestMonitor::ticksGoOnBehindAWindowOpenedInATick_data()
{
    QTest::addColumn<bool>("errorBox");
    QTest::newRow("Open Files by PlayList") << false;
    QTest::newRow("error box by the player control's keys") << true;
}

// A press that comes while a tick runs is handled inside it, and so is the
// window it opens: the monitor must go on ticking behind that window.
void TestMonitor::ticksGoOnBehindAWindowOpenedInATick()
{
    QFETCH(bool, errorBox);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.OpenSingleFile(SingleFile());
    form1.PlayBtnClick();
    // Waiting for "0%" shows that a tick has already run and written the label. The change to
    // "50%" can then only come from a tick that runs while the window is open.
    QTRY_COMPARE(form1.Label1->text(), QStringLiteral("single.wav  0%"));
    ScriptedDevice* playing = devices.Current();
    bool shown = false;
    const auto displaysFollow = [&] {
        shown = true;
        playing->MoveTo(500);
        QTRY_COMPARE(form1.Label1->text(), QStringLiteral("single.wav  50%"));
    };
    ErrorBoxes boxes;
    if (errorBox)
        boxes.whileShown = displaysFollow;

    bool handled = false;
    windows.DuringNextTick([&] {
        if (errorBox) {
            // Record, the control's eighth button: no medium here records.
            for (int button = 0; button < 7; ++button)
                QTest::keyClick(form1.MediaPlayer1, Qt::Key_Right);
            QTest::keyClick(form1.MediaPlayer1, Qt::Key_Space);
        } else {
            // The function is registered before the press because Press does not come back until
            // the window it opens has been closed.
            windows.WhenOpenFilesShows(displaysFollow, mrCancel);
            form1.PlayListBtn->Press();
        }
        handled = true;
    });
    // The limit is twice the usual five seconds, because the wait inside displaysFollow may use up
    // those five by itself.
    QTRY_VERIFY_WITH_TIMEOUT(handled, 10000);
    QVERIFY(shown);
    const QStringList told =
        errorBox ? QStringList({QStringLiteral("The specified device cannot record.")})
                 : QStringList();
    QCOMPARE(boxes.texts, told);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpPlaying);
    QVERIFY(form1.Timer1->isActive());
}

void TestMonitor::failedNextEntry()
{
    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    // The third field is the error that opening Two fails with. The box shows the same text with a
    // full stop added.
    devices.Script(Two, {1000, 0, QStringLiteral("The file is not a wave file")});
    ErrorBoxes boxes;
    windows.ChoosePlayList({One, Two, Three});
    form1.PlayBtnClick();
    devices.Current()->MoveTo(500);
    // The wait makes sure a tick has written "50%" to label and title before the end comes, as the
    // box's caption and the later checks rely on that text.
    QTRY_COMPARE(form1.Label1->text(), QStringLiteral("one.wav  50%"));

    devices.Current()->Finish();
    QTRY_COMPARE(boxes.texts, QStringList({QStringLiteral("The file is not a wave file.")}));
    // Captioned with the application title, which follows the playing track.
    QCOMPARE(boxes.captions, QStringList({QStringLiteral("one.wav 50% - Tunovar ")}));
    // The number has already moved on to 2 when opening fails and is not taken back. Three is not
    // tried either: the player stays closed and the displays keep the last text of One.
    QCOMPARE(form1.TrackNumber, 2);
    QVERIFY(!form1.MediaPlayer1->IsOpen());

    // Later ticks meet a closed player and leave everything as it was.
    const QString caption = form1.Caption();
    const QStringList logAfterFailure = devices.Log();
    QVERIFY(windows.LetMonitorTick(10));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(form1.Timer1->isActive());
    QCOMPARE(devices.Log(), logAfterFailure);
    QCOMPARE(form1.Label1->text(), QStringLiteral("one.wav  50%"));
    QCOMPARE(form1.Caption(), caption);
}

void TestMonitor::stopPressedDuringATick_data()
{
    QTest::addColumn<bool>("playList");
    QTest::addColumn<bool>("repeat");

    QTest::newRow("play list") << true << false;
    QTest::newRow("play list, repeat on") << true << true;
    QTest::newRow("single file, repeat on") << false << true;
}

// A press waiting when a tick begins is handled inside it, as the tick lets
// the window's messages through first; Stop must end the playing there.
void TestMonitor::stopPressedDuringATick()
{
    QFETCH(bool, playList);
    QFETCH(bool, repeat);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    if (playList)
        windows.ChoosePlayList({One, Two});
    else
        windows.OpenSingleFile(SingleFile());
    const QString loaded = form1.MediaPlayer1->FileName();
    form1.ContBtn->SetDown(repeat);
    form1.PlayBtnClick();
    QVERIFY(windows.LetMonitorTick(1));

    // The queued call only posts the press, so it is still waiting when the tick is called by hand
    // on the next line and gets handled in the middle of it. A direct call would stop the player
    // before the tick began.
    QMetaObject::invokeMethod(form1.StopBtn, &TImageButton::Press, Qt::QueuedConnection);
    form1.Timer1Timer();
    QVERIFY(!form1.Timer1->isActive());
    // "stop" has to be the last entry: had the tick gone on with what it knew before the press, it
    // could have taken the stopped player for an ended track and followed with a seek, an open or
    // a play.
    QCOMPARE(devices.Log().constLast(), QStringLiteral("stop"));
    QCOMPARE(form1.MediaPlayer1->FileName(), loaded);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    QCOMPARE(form1.TrackNumber, 1);
}

void TestMonitor::tickAsTheOpenFilesWindowCloses_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// OK or Cancel hides the window at once, but its modal loop may still hand
// out a tick before the handler that showed it goes on.
void TestMonitor::tickAsTheOpenFilesWindowCloses()
{
    QFETCH(bool, ok);

    PlayerWindows windows;
    TForm1& form1 = windows.form1;
    ScriptedDevices devices(*form1.MediaPlayer1);
    windows.OpenSingleFile(SingleFile());
    form1.PlayBtnClick();
    devices.Current()->Finish();
    QTRY_VERIFY(!form1.PlayBtn->Down());
    const QStringList logAtEnd = devices.Log();

    // The result is set first and the tick called by hand straight after it, while
    // PlayListBtnClick has not yet returned. The tick thus meets a closed window, a stopped player
    // and a filled list whose outcome has not been acted on.
    windows.WhenOpenFilesShows([&] {
        windows.form2.ListBox1->addItems({One, Two});
        windows.form2.SetModalResult(ok ? mrOk : mrCancel);
        form1.Timer1Timer();
    });
    form1.PlayListBtnClick();
    // With OK the first entry is opened once, by the handler, and not played; with Cancel the
    // device is left alone. A tick that stepped into the list would add entries in either row.
    const QStringList heard = ok ? QStringList({"close", "open " + One}) : QStringList();
    QCOMPARE(devices.Log().mid(logAtEnd.size()), heard);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
}

// QTEST_MAIN supplies main with the QApplication that the widgets need. The class with Q_OBJECT
// stands in a source file, so its moc output is included below the class; without it the program
// would not link.
QTEST_MAIN(TestMonitor)
#include "test_monitor.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program with the real player: files chosen in the Open Files
// window, played through GStreamer to fake sinks, followed by the monitor.

#include "platform/base/file_name.h"
#include "platform/controls/access_btn.h"
#include "platform/controls/image_button.h"
#include "platform/controls/track_bar.h"
#include "platform/files/file_list_box.h"
#include "platform/files/filter_combo_box.h"
#include "platform/media/tmsf_position.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Media files are generated once into a shared folder, and the tests then drive the program's own
// windows through button signals. Each test builds fresh windows, an ErrorBoxes and mostly a
// TitleWatch, then hands WhenOpenFilesShows the choices to make. That has to come before the click
// on OpenBtn or PlayListBtn, since the results are checked as soon as the click returns. Playback
// and the monitor need a turning event loop, so their results are awaited with QTRY macros, and
// the recorded titles afterwards show which tracks played and how far.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openAndPlay_data();
    void openAndPlay();
    void unplayableFile();
    void mixedPlayList();
    void notUtf8NameOpensAndPlays();
    void notUtf8NamesPlayFromThePlayList();
    void discTracks();

private:
    // Filled by initTestCase and reused by the tests, apart from those on names that are not
    // UTF-8, which need folders with known contents of their own.
    QTemporaryDir folder_;
};

namespace {

// The file types of the Open Files window, by position.
enum FileType { MidiFiles, WaveFiles, RolandMidiFiles, CDAudioFiles, VideoFiles, MpegFiles };

// With sync=true the sink consumes data at the pace of the clock. Otherwise fakesink would swallow
// a file as fast as it decodes, leaving the monitor hardly any progress to show.
const QString FakeSink = QStringLiteral("fakesink sync=true");

// Windows whose player plays to fake sinks.
struct RealPlayer : PlayerWindows {
    // The base class has already built form1 when this body runs, and both sinks are in place
    // before a test can open a file.
    RealPlayer()
    {
        form1.MediaPlayer1->SetAudioSink(FakeSink);
        form1.MediaPlayer1->SetVideoSink(FakeSink);
    }
};

// What the user does in the Open Files window: enter a folder, pick a type
// and select a file of it.
void Choose(TForm2& form2, const QString& folder, FileType type, const QString& name)
{
    form2.FileListBox1->SetDirectory(folder);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is emitted by hand to make the list follow the type.
    form2.FilterComboBox1->setCurrentIndex(type);
    emit form2.FilterComboBox1->activated(type);
    // The match is exact and on the name as listed, "Wave.WAV" for example, not the lower-case
    // form that the main window displays.
    const QList<QListWidgetItem*> items = form2.FileListBox1->findItems(name, Qt::MatchExactly);
    // A failure here marks the test as failed but returns from Choose only; the calling lambda
    // goes on to its button click.
    QVERIFY2(items.size() == 1, qPrintable(name));
    form2.FileListBox1->setCurrentItem(items.first());
}

// The track names the monitor showed in the application title, in order, each
// with the highest percentage shown for it.
class TitleWatch : public QObject {
public:
    TitleWatch()
    {
        // Passing this as the context ends the connection with the watch, while the application
        // object lives on for the next test.
        connect(&TApplication::Instance(), &TApplication::TitleChanged, this,
                [this](const QString& title) {
                    // "tune.mid 57% - Tunovar " yields "tune.mid" and 57. The title of a file
                    // merely opened, "tune.mid - Tunovar", has no percentage and is passed over.
                    static const QRegularExpression playing(
                        QStringLiteral("^(.*) (\\d+)% - Tunovar $"));
                    const QRegularExpressionMatch match = playing.match(title);
                    if (!match.hasMatch())
                        return;
                    // A new entry starts only when the name changes, so the many titles of one
                    // track share an entry, and one track played twice in a row would count once.
                    // Both lists grow together, which keeps highest.last() valid below.
                    if (names.isEmpty() || names.last() != match.captured(1)) {
                        names << match.captured(1);
                        highest << 0;
                    }
                    // The maximum survives a title that falls back: 10, 60, 0 leaves 60.
                    highest.last() = qMax(highest.last(), match.captured(2).toInt());
                });
    }
    QStringList names;
    QList<int> highest;
};

} // namespace

void TestEndToEnd::initTestCase()
{
    QVERIFY(folder_.isValid());
    const QString path = folder_.path();
    WriteMidi(path, QStringLiteral("Tune.MID"), 6, 100);
    WriteRmi(path, QStringLiteral("Roland.rmi"));
    WriteWav(path, QStringLiteral("Wave.WAV"), {600, 22050, 2, 16});
    WriteAvi(path, QStringLiteral("Clip.avi"), 6, 10);
    WriteMpeg(path, QStringLiteral("Clip.mpg"), 15, 25);
    // The suffix gets it listed among the wave files, while its random content makes opening fail.
    WriteFile(path, QStringLiteral("noise.wav"), RandomBytes(4096));
}

void TestEndToEnd::openAndPlay_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    QTest::newRow("MIDI") << int(MidiFiles) << "Tune.MID"
                          << "tune.mid";
    QTest::newRow("Roland MIDI") << int(RolandMidiFiles) << "Roland.rmi"
                                 << "roland.rmi";
    QTest::newRow("wave audio") << int(WaveFiles) << "Wave.WAV"
                                << "wave.wav";
    QTest::newRow("AVI video") << int(VideoFiles) << "Clip.avi"
                               << "clip.avi";
    QTest::newRow("MPEG video") << int(MpegFiles) << "Clip.mpg"
                                << "clip.mpg";
}

void TestEndToEnd::openAndPlay()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QString, name);

    RealPlayer windows;
    TForm1& form1 = windows.form1;
    ErrorBoxes boxes;
    TitleWatch titles;
    windows.WhenOpenFilesShows([&] {
        Choose(windows.form2, folder_.path(), FileType(type), file);
        emit windows.form2.AccessBtn2->Click();
    });
    emit form1.OpenBtn->Click();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(form1.Label1->text(), name);
    QCOMPARE(form1.Caption(), name + QStringLiteral(" - Tunovar"));

    emit form1.PlayBtn->Click();
    // Waiting for the button to go down first matters: the wait for its release could otherwise
    // succeed before playback had begun.
    QTRY_VERIFY(form1.PlayBtn->Down());
    QTRY_VERIFY_WITH_TIMEOUT(!form1.PlayBtn->Down(), 10000);
    QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(titles.names, QStringList({name}));
    // The monitor only samples the position, so the last percentage shown may fall short of 100;
    // half is enough to prove progress.
    QVERIFY2(titles.highest.first() >= 50, qPrintable(QString::number(titles.highest.first())));
    // Without Repeat a single file stays stopped, with the monitor running.
    QVERIFY(form1.Timer1->isActive());
}

void TestEndToEnd::unplayableFile()
{
    RealPlayer windows;
    TForm1& form1 = windows.form1;
    ErrorBoxes boxes;
    windows.WhenOpenFilesShows([&] {
        Choose(windows.form2, folder_.path(), WaveFiles, QStringLiteral("noise.wav"));
        emit windows.form2.AccessBtn2->Click();
    });
    emit form1.OpenBtn->Click();
    // Opening alone brings up the box, with no press of Play. The count also guards the call to
    // first() below.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!boxes.texts.first().isEmpty());
    QVERIFY(!form1.MediaPlayer1->IsOpen());
    QCOMPARE(form1.Label1->text(), QStringLiteral("__"));
    QVERIFY(!form1.PlayBtn->isEnabled());
}

void TestEndToEnd::mixedPlayList()
{
    RealPlayer windows;
    TForm1& form1 = windows.form1;
    ErrorBoxes boxes;
    TitleWatch titles;
    windows.WhenOpenFilesShows([&] {
        const QList<std::pair<FileType, QString>> choices = {
            {WaveFiles, QStringLiteral("Wave.WAV")},
            {MidiFiles, QStringLiteral("Tune.MID")},
            {VideoFiles, QStringLiteral("Clip.avi")}};
        // Each round adds one file to the play list with AccessBtn3, and the order of adding is
        // the order of playing checked later. AccessBtn2 then accepts the list.
        for (const auto& [type, file] : choices) {
            Choose(windows.form2, folder_.path(), type, file);
            emit windows.form2.AccessBtn3->Click();
        }
        emit windows.form2.AccessBtn2->Click();
    });
    emit form1.PlayListBtn->Click();
    QCOMPARE(windows.form2.PlayListEntries().Count(), 3);
    QCOMPARE(form1.Label1->text(), QStringLiteral("wave.wav"));

    emit form1.PlayBtn->Click();
    // One press of Play runs through all three entries, so this limit covers their total length.
    QTRY_COMPARE_WITH_TIMEOUT(form1.Label1->text(), QStringLiteral("Finished!"), 20000);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(titles.names, QStringList({"wave.wav", "tune.mid", "clip.avi"}));
    for (int percentage : titles.highest)
        QVERIFY2(percentage >= 50, qPrintable(QString::number(percentage)));
    QCOMPARE(form1.Label2->text(), QStringLiteral("0000:0000"));
    QVERIFY(!form1.Timer1->isActive());
    QVERIFY(!form1.PlayBtn->Down());
    // The list is back at its first entry after finishing.
    QCOMPARE(form1.TrackNumber, 1);
}

// Names whose bytes are not UTF-8 (Latin-1, a character cut short): the file
// list and the displays show U+FFFD for such a byte, and the files play.
void TestEndToEnd::notUtf8NameOpensAndPlays()
{
    QTemporaryDir folder;
    // The byte FC cannot occur in UTF-8. The escape ends at "l" because that is no hex digit; a
    // letter from a to f there would be read as part of it.
    WriteWav(folder.path(), FileNameFromBytes("M\xfcller.wav"), {600, 22050, 2, 16});
    RealPlayer windows;
    TForm1& form1 = windows.form1;
    ErrorBoxes boxes;
    TitleWatch titles;
    windows.WhenOpenFilesShows([&] {
        // The listed name differs from the name on disk, so opening succeeds only if the program
        // keeps the real one beside it.
        Choose(windows.form2, folder.path(), WaveFiles, u"M\uFFFDller.wav"_qs);
        emit windows.form2.AccessBtn2->Click();
    });
    emit form1.OpenBtn->Click();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(form1.Label1->text(), u"m\uFFFDller.wav"_qs);

    emit form1.PlayBtn->Click();
    QTRY_VERIFY(form1.PlayBtn->Down());
    QTRY_VERIFY_WITH_TIMEOUT(!form1.PlayBtn->Down(), 10000);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(titles.names, QStringList{u"m\uFFFDller.wav"_qs});
    QVERIFY2(titles.highest.first() >= 50, qPrintable(QString::number(titles.highest.first())));
}

void TestEndToEnd::notUtf8NamesPlayFromThePlayList()
{
    QTemporaryDir folder;
    WriteWav(folder.path(), FileNameFromBytes("M\xfcller.wav"), {600, 22050, 2, 16});
    // C3 announces a two-byte character, but the dot does not continue it, so only that byte turns
    // into U+FFFD and the suffix stays intact.
    WriteMidi(folder.path(), FileNameFromBytes("caf\xc3.mid"), 6, 100);
    RealPlayer windows;
    TForm1& form1 = windows.form1;
    ErrorBoxes boxes;
    TitleWatch titles;
    windows.WhenOpenFilesShows([&] {
        TForm2& form2 = windows.form2;
        form2.FileListBox1->SetDirectory(folder.path());
        form2.FilterComboBox1->setCurrentIndex(WaveFiles);
        emit form2.FilterComboBox1->activated(WaveFiles);
        // Nothing is selected at this point: the button adds the listed wave file, the only one in
        // this folder. With the MIDI file added next, that makes the two entries counted below.
        emit form2.AccessBtn5->Click();
        Choose(form2, folder.path(), MidiFiles, u"caf\uFFFD.mid"_qs);
        emit form2.AccessBtn3->Click();
        emit form2.AccessBtn2->Click();
    });
    emit form1.PlayListBtn->Click();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(windows.form2.PlayListEntries().Count(), 2);

    emit form1.PlayBtn->Click();
    QTRY_COMPARE_WITH_TIMEOUT(form1.Label1->text(), QStringLiteral("Finished!"), 20000);
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(titles.names, (QStringList{u"m\uFFFDller.wav"_qs, u"caf\uFFFD.mid"_qs}));
}

void TestEndToEnd::discTracks()
{
    RealPlayer windows;
    TForm1& form1 = windows.form1;
    ErrorBoxes boxes;
    // The disc has to be set before the type is picked, as picking it opens the first track
    // straight away.
    form1.MediaPlayer1->SetCDDevice(
        WriteDiscImage(folder_.path(), QStringLiteral("disc"), {150, 150, 150}));
    // "CD Audio Files" closes the window at once, with no track to choose.
    windows.WhenOpenFilesShows([&] {
        windows.form2.FilterComboBox1->setCurrentIndex(CDAudioFiles);
        emit windows.form2.FilterComboBox1->activated(CDAudioFiles);
    });
    emit form1.OpenBtn->Click();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(form1.Label1->text(), QStringLiteral("track01.cda"));

    emit form1.PlayBtn->Click();
    QTRY_COMPARE(form1.Caption(), QStringLiteral("track01.cda 0% - Tunovar "));
    QCOMPARE(form1.Label1->text(), QString());
    QCOMPARE(form1.Label2->text(), QString());

    // For a disc, Position packs the track together with the time, so the track number must be
    // unpacked, afresh at each call.
    const auto track = [&] { return TmsfPosition::Unpack(form1.MediaPlayer1->Position()).track; };
    // From track 1 the clicks lead to 2, 3 and back to 2, which takes the three tracks of the
    // image. Each leaves the player stopped with the track bar at 0, even the first, which
    // interrupts playback.
    for (const auto& [button, expected] :
         {std::pair{form1.NextBtn, 2}, std::pair{form1.NextBtn, 3}, std::pair{form1.PrevBtn, 2}}) {
        emit button->Click();
        QVERIFY(boxes.texts.isEmpty());
        QCOMPARE(track(), expected);
        QCOMPARE(form1.MediaPlayer1->Mode(), mpStopped);
        QCOMPARE(form1.TrackBar1->Position(), 0);
    }
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"

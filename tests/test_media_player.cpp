// SPDX-License-Identifier: GPL-3.0-or-later
// The player control on real media through GStreamer: opening each kind,
// its time formats, the transport operations and their waits, CD track
// moves, odd file names and the control's keys.

#include "platform/base/errors.h"
#include "platform/media/sound_font.h"
#include "platform/media/tmsf_position.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/descriptors.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fluidsynth.h>
#include <functional>

// Writes a medium into the folder and returns its path.
using Writer = std::function<QString(const QString& folder)>;
using Operation = std::function<void(TMediaPlayer&)>;
// Writes an MPEG program stream made of `clip` and says how long it plays.
using Joiner = std::function<QString(const QString& folder, const QByteArray& clip, qint64* ms)>;
// With these declarations functions and enums can be columns of a data table. A row then carries
// the code that writes its medium, and one test body serves many kinds of media.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Joiner)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(TMPTimeFormats)
Q_DECLARE_METATYPE(TMPDeviceTypes)
Q_DECLARE_METATYPE(TmsfPosition)

namespace {

// 500 ms of 16-bit mono at 8000 Hz is 8000 bytes, or 16 bytes a millisecond. The byte position
// 4000 used below is therefore the same moment as 250 ms.
const WavFormat ShortWav{500, 8000, 1, 16};
// The clip writers are given ClipMs / 40 as their number of pictures, 4000 / 40 = 100, so the
// value has to stay a multiple of 40.
const qint64 ClipMs = 4000; // an MPEG clip of 100 frames at 25 a second

constexpr int MidiRate = 44100;
// One float for the left and one for the right: 8 bytes a frame.
constexpr int MidiFrameBytes = 2 * sizeof(float);

// The first `frames` frames of a MIDI file's sound as FluidSynth's own file
// player renders it, set up as MIDI has always sounded here (44.1 kHz
// stereo, gain 0.2, 256 voices, FluidSynth's reverb, chorus and
// interpolation), with the soundfont the player finds.
QByteArray Synthesize(const QByteArray& midi, qint64 frames)
{
    fluid_settings_t* settings = new_fluid_settings();
    // The synthesizer takes its sample rate from the settings when it is created, so this comes
    // before new_fluid_synth.
    fluid_settings_setnum(settings, "synth.sample-rate", MidiRate);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_set_gain(synth, 0.2f);
    fluid_synth_set_polyphony(synth, 256);
    fluid_synth_sfload(synth, QFile::encodeName(FindSoundFont(SystemSoundFontFolders())), 1);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, midi.constData(), midi.size());
    // The file player moves on as the synthesizer renders, not by a clock of its own. No audio
    // driver is needed, and the result does not depend on how fast the machine is.
    fluid_player_play(player);
    QByteArray sound(frames * MidiFrameBytes, Qt::Uninitialized);
    // Both channels go into the one buffer: left from float 0, right from float 1, each in steps
    // of 2. That gives the interleaved order the player's sink writes, so the two can be compared
    // byte for byte.
    fluid_synth_write_float(synth, int(frames), sound.data(), 0, 2, sound.data(), 1, 2);
    // The player uses the synthesizer and the synthesizer its settings, so they are deleted in the
    // reverse order of their creation.
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return sound;
}

// A tempo map as the format defines it: where each tempo starts, in ticks,
// and its microseconds a quarter; 120 quarters a minute until the first.
struct TempoMap {
    int ticksPerQuarter;
    // Pairs of start tick and microseconds a quarter, in rising order of ticks; Milliseconds stops
    // at the first start that is not before its tick.
    QList<QPair<int, int>> tempos;

    // Adds up the stretches between tempo changes, then the rest up to the tick. With 192 ticks a
    // quarter, 500000 from 0 and 342857 from 192, tick 1920 is one quarter of 500 ms and nine of
    // 342.857 ms, about 3585.7 ms.
    double Milliseconds(int tick) const
    {
        double ms = 0;
        int at = 0;
        int tempo = 500000;
        for (const auto& [start, next] : tempos) {
            // A change on the very tick asked for has no time to act, so it is left out as later
            // ones are.
            if (start >= tick)
                break;
            // The cast to double comes before the multiplication: 2400 ticks at 1000000
            // microseconds would already be too much for an int.
            ms += double(start - at) * tempo / ticksPerQuarter / 1000;
            at = start;
            tempo = next;
        }
        return ms + double(tick - at) * tempo / ticksPerQuarter / 1000;
    }
};

// Ten quarters of notes, one on each quarter, struck for half of it.
QByteArray TenQuarters(int division)
{
    // An event is its tick and its bytes in hex. This one is a program change on channel 1; the 90
    // and 80 bytes below start and end a note.
    QList<MidiEvent> events{{0, "c000"}};
    static const char* const on[] = {"903c64", "903e64"};
    static const char* const off[] = {"803c00", "803e00"};
    for (int quarter = 0; quarter < 10; ++quarter) {
        // With a division of 192, quarter 3 starts its note at tick 576 and ends it at 672. Two
        // pitches take turns, so neighbouring notes are never the same key.
        events.append({quarter * division, on[quarter % 2]});
        events.append({quarter * division + division / 2, off[quarter % 2]});
    }
    // The track ends at the tenth quarter, half a quarter after the last note does. The expected
    // lengths count up to there, not up to the last sound.
    return MidiTrack(events, 10 * division);
}

// The tempo meta event in hex: ff 51 03, then the microseconds in three bytes. 500000 is 0x07a120
// and gives ff510307a120. The value must stay below 0x1000000, or it would run into the length
// byte. Since the number starts with ff, no leading zero is lost.
QByteArray Tempo(int microseconds)
{
    return QByteArray::number(0xff5103000000LL | microseconds, 16);
}

} // namespace

// Each test writes its media into a folder of its own, opens them in a real TMediaPlayer and
// checks mode, position and length through the control's public calls. Most players come from
// NewPlayer, whose sinks keep to the clock but throw the data away; tests that need to know what
// was played set sinks that write to files. Where a mode changes by itself the tests wait with a
// time limit, while commands that must have finished on return are checked at once.
class TestMediaPlayer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each row of a table, so no row sees another's
    // files.
    void init();
    void cleanup();
    void opensEachKind_data();
    void opensEachKind();
    void closingReleasesEverything_data();
    void closingReleasesEverything();
    void closedPlayer_data();
    void closedPlayer();
    void failedOpeningLeavesPlayerClosed();
    void playReturnsAtOnceAndEnds();
    void playAtTheEndStartsAgain();
    void stopKeepsThePosition();
    void answersHoldUntilTheLoopRuns();
    void seekWaitsAndStops_data();
    void seekWaitsAndStops();
    void midiSoundsAsTheSynthesizerRendersIt_data();
    void midiSoundsAsTheSynthesizerRendersIt();
    void midiFollowsItsTempoMap_data();
    void midiFollowsItsTempoMap();
    void midiSeekLandsOnTheTempoMap_data();
    void midiSeekLandsOnTheTempoMap();
    void wavPastTwoGiBOpensWhole_data();
    void wavPastTwoGiBOpensWhole();
    void mpegLengthFromItsClock_data();
    void mpegLengthFromItsClock();
    void mpegPositionStaysWithinItsLength_data();
    void mpegPositionStaysWithinItsLength();
    void mpegVideoStreamLengthFromItsTimeCodes();
    void previousAndNextWithoutTracks();
    void pauseToggles();
    void stepAndBack_data();
    void stepAndBack();
    void recordAndEjectRefused();
    void cdPositionPacksAByteEach_data();
    void cdPositionPacksAByteEach();
    void cdTrackMoves_data();
    void cdTrackMoves();
    void cdPlayingGoesOnAfterMove();
    void cdOpensAtTheChosenTrack();
    void oddFileNames_data();
    void oddFileNames();
    void keysWalkTheButtons();
    // Goes through the same keys and buttons as a user, so refusals arrive as message boxes here
    // and not as exceptions.
    void spaceRunsTheSelectedButton();

private:
    // A player with silent sinks, as a user would have it otherwise.
    std::unique_ptr<TMediaPlayer> NewPlayer() const;
    QString Wav(const QString& name = QStringLiteral("a.wav"), const WavFormat& format = ShortWav);
    // The MIDI file opened in a player whose sound is written to `heard`.
    std::unique_ptr<TMediaPlayer> OpenHeard(const QByteArray& midi, const QString& heard) const;
    void OpenDisc(TMediaPlayer& player, const QString& trackFile);

    // Made anew by init and deleted by cleanup. Players are locals of the tests, so they are gone
    // before their files are.
    std::unique_ptr<QTemporaryDir> folder_;
    // Path of the disc image OpenDisc has written for the running row; empty until then.
    QString disc_;
};

void TestMediaPlayer::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    // The image went away with the former folder, so its path must not outlive it: OpenDisc writes
    // a disc only when this is empty.
    disc_.clear();
}

void TestMediaPlayer::cleanup()
{
    folder_.reset();
}

std::unique_ptr<TMediaPlayer> TestMediaPlayer::NewPlayer() const
{
    // Without a parent the unique_ptr is the only owner.
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    // With sync=true the sink waits for each buffer's time, so 500 ms of sound take 500 ms to
    // play. Without it a medium would be over at once, and the checks for mpPlaying or for a
    // position halfway would fail.
    player->SetAudioSink(QStringLiteral("fakesink sync=true"));
    player->SetVideoSink(QStringLiteral("fakesink sync=true"));
    return player;
}

std::unique_ptr<TMediaPlayer> TestMediaPlayer::OpenHeard(const QByteArray& midi,
                                                         const QString& heard) const
{
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    // A filesink does not wait for the clock unless told to, so the sound is written as fast as it
    // is rendered. The quotes keep a path with spaces in one piece for the pipeline's parser.
    player->SetAudioSink(QStringLiteral("filesink location=\"%1\"").arg(heard));
    player->SetFileName(WriteFile(folder_->path(), QStringLiteral("a.mid"), midi));
    player->Open();
    return player;
}

QString TestMediaPlayer::Wav(const QString& name, const WavFormat& format)
{
    return WriteWav(folder_->path(), name, format);
}

void TestMediaPlayer::OpenDisc(TMediaPlayer& player, const QString& trackFile)
{
    // Two tracks of 150 frames; at a CD's 75 frames a second each lasts two seconds. The image is
    // written once for each row, so a test may call OpenDisc again with another track file.
    if (disc_.isEmpty())
        disc_ = WriteDiscImage(folder_->path(), QStringLiteral("disc"), {150, 150});
    player.SetCDDevice(disc_);
    player.SetDeviceType(dtCDAudio);
    // The track file need not exist: the number in its name is enough to choose the track.
    player.SetFileName(folder_->filePath(trackFile));
    // The device, the type and the name are all set by now. The type decides that this is a CD,
    // whatever the player had open before.
    player.Open();
}

void TestMediaPlayer::opensEachKind_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<TMPTimeFormats>("format");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("speaksBytes");
    // The rows check the kind through the time format it starts with: an AVI counts frames, the
    // others here milliseconds.
    QTest::newRow("wave audio") << Writer(
        [](const QString& f) { return WriteWav(f, "a.wav", ShortWav); })
                                << tfMilliseconds << qint64(ShortWav.milliseconds) << true;
    QTest::newRow("midi") << Writer([](const QString& f) { return WriteMidi(f, "a.mid", 4, 100); })
                          << tfMilliseconds << qint64(4 * 100) << false;
    QTest::newRow("rmi") << Writer([](const QString& f) { return WriteRmi(f, "a.rmi"); })
                         << tfMilliseconds << qint64(4 * 100) << false;
    // Ten frames at ten a second: the length is 10 frames, not 1000 ms.
    QTest::newRow("avi") << Writer([](const QString& f) { return WriteAvi(f, "a.avi", 10, 10); })
                         << tfFrames << qint64(10) << false;
    // GStreamer gives this program stream no length until it has played it.
    QTest::newRow("mpeg") << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg", 13, 25); })
                          << tfMilliseconds << qint64(13 * 1000 / 25) << false;
    QTest::newRow("mpeg-1 system stream")
        << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg", 13, 25, 0, "avmux_mpeg"); })
        << tfMilliseconds << qint64(13 * 1000 / 25) << false;
    // An extension the player does not know is opened as MPEG, so the length is the same 13 * 1000
    // / 25 = 520 ms.
    QTest::newRow("other name") << Writer(
        [](const QString& f) { return WriteMpeg(f, "a.video", 13, 25); })
                                << tfMilliseconds << qint64(13 * 1000 / 25) << false;
}

void TestMediaPlayer::opensEachKind()
{
    QFETCH(Writer, write);
    QFETCH(TMPTimeFormats, format);
    QFETCH(qint64, length);
    QFETCH(bool, speaksBytes);
    auto player = NewPlayer();
    player->SetFileName(write(folder_->path()));
    player->Open();
    QVERIFY(player->IsOpen());
    QCOMPARE(player->Mode(), mpStopped);
    QCOMPARE(player->TimeFormat(), format);
    QCOMPARE(player->Length(), length);
    QCOMPARE(player->Position(), 0);

    player->SetTimeFormat(tfBytes);
    // Bytes are a format for wave audio only. The other kinds keep the format they had, without an
    // exception, and their length still counts in it.
    QCOMPARE(player->TimeFormat(), speaksBytes ? tfBytes : format);
    if (!speaksBytes)
        QCOMPARE(player->Length(), length);
}

void TestMediaPlayer::closingReleasesEverything_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<TMPDeviceTypes>("type");
    QTest::newRow("wave audio") << Writer([](const QString& f) { return WriteWav(f, "a.wav"); })
                                << dtAutoSelect;
    QTest::newRow("midi") << Writer([](const QString& f) { return WriteMidi(f, "a.mid"); })
                          << dtAutoSelect;
    QTest::newRow("avi") << Writer([](const QString& f) { return WriteAvi(f, "a.avi"); })
                         << dtAutoSelect;
    QTest::newRow("mpeg") << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg"); })
                          << dtAutoSelect;
    // Writes nothing: the sound comes from the disc image, and the path only names track 1.
    QTest::newRow("cd audio") << Writer([](const QString& f) {
        return QDir(f).filePath("Track01.cda");
    }) << dtCDAudio;
}

void TestMediaPlayer::closingReleasesEverything()
{
    QFETCH(Writer, write);
    QFETCH(TMPDeviceTypes, type);
    auto player = NewPlayer();
    // Written for all rows, since only the row's type decides whether the disc is used.
    player->SetCDDevice(WriteDiscImage(folder_->path(), "disc"));
    player->SetDeviceType(type);
    player->SetFileName(write(folder_->path()));
    // The first opening sets up what GStreamer keeps for the whole process.
    player->Open();
    player->Close();
    // A pipeline left behind keeps its bus's descriptors: a player that runs
    // for days would run out of them.
    const int before = OpenDescriptors();
    // One descriptor left behind by an opening would show up five times over. Each round also
    // closes the player while it plays, not only at rest.
    for (int i = 0; i < 5; ++i) {
        player->Open();
        player->Play();
        player->Close();
    }
    // Equal, not merely close: the openings after the first may add nothing that stays.
    QCOMPARE(OpenDescriptors(), before);
}

void TestMediaPlayer::closedPlayer_data()
{
    QTest::addColumn<Operation>("operation");
    // A std::function takes a pointer to a member and calls it on the player it is given.
    // Operations that need an argument are wrapped in lambdas below.
    QTest::newRow("play") << Operation(&TMediaPlayer::Play);
    QTest::newRow("pause") << Operation(&TMediaPlayer::Pause);
    QTest::newRow("stop") << Operation(&TMediaPlayer::Stop);
    QTest::newRow("previous") << Operation(&TMediaPlayer::Previous);
    QTest::newRow("next") << Operation(&TMediaPlayer::Next);
    QTest::newRow("rewind") << Operation(&TMediaPlayer::Rewind);
    QTest::newRow("step") << Operation(&TMediaPlayer::Step);
    QTest::newRow("back") << Operation(&TMediaPlayer::Back);
    QTest::newRow("record") << Operation(&TMediaPlayer::StartRecording);
    QTest::newRow("eject") << Operation(&TMediaPlayer::Eject);
    QTest::newRow("seek to 0") << Operation([](TMediaPlayer& p) { p.SetPosition(0); });
    QTest::newRow("length") << Operation([](TMediaPlayer& p) { p.Length(); });
    QTest::newRow("time format") << Operation([](TMediaPlayer& p) { p.SetTimeFormat(tfBytes); });
}

void TestMediaPlayer::closedPlayer()
{
    QFETCH(Operation, operation);
    auto player = NewPlayer();
    // The player has been open before, so the operation meets one with a past medium and not
    // merely a new one.
    player->SetFileName(Wav());
    player->Open();
    player->Close();
    try {
        operation(*player);
        // Reached only if nothing was thrown. It fails the test by returning, not by throwing, so
        // the handler below cannot swallow it.
        QFAIL("a closed player did the operation");
    } catch (const EMCIDeviceError& error) {
        // The exception's text has no full stop; the message box in spaceRunsTheSelectedButton
        // shows one.
        QCOMPARE(error.Text(), QStringLiteral("No MCI device open"));
    }
    // The monitor must see neither playing nor stopped.
    QCOMPARE(player->Mode(), mpNotReady);
    QVERIFY(!player->IsOpen());
}

void TestMediaPlayer::failedOpeningLeavesPlayerClosed()
{
    auto player = NewPlayer();
    player->SetFileName(Wav());
    player->Open();
    // The second Open comes without a Close. The medium that was open must be given up even though
    // no new one takes its place.
    player->SetFileName(folder_->filePath("missing.wav"));
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->Open());
    QVERIFY(!player->IsOpen());
    QCOMPARE(player->Mode(), mpNotReady);
    // Were the first file still open behind the failed opening, this would play it.
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->Play());
}

void TestMediaPlayer::playReturnsAtOnceAndEnds()
{
    auto player = NewPlayer();
    player->SetFileName(Wav());
    player->Open();
    player->Play();
    // Play does not wait for the end: the mode already says playing while nearly all of the 500 ms
    // are still to come.
    QCOMPARE(player->Mode(), mpPlaying);
    QVERIFY(player->Position() < player->Length());
    // The macro runs the event loop until the mode changes, for at most 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    // At its natural end the position is exactly the length, so a display reaches 100 %.
    QCOMPARE(player->Position(), player->Length());
}

void TestMediaPlayer::playAtTheEndStartsAgain()
{
    auto player = NewPlayer();
    player->SetFileName(Wav());
    player->Open();
    // A wave file has no tracks, so Next goes to its end.
    player->Next();
    QCOMPARE(player->Position(), player->Length());
    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
    // Playing on from the end would leave the position at 500 ms; below 250 ms it must have
    // started again.
    QVERIFY(player->Position() < player->Length() / 2);
}

void TestMediaPlayer::stopKeepsThePosition()
{
    auto player = NewPlayer();
    // Two seconds, so that the medium cannot end by itself between the steps below.
    player->SetFileName(Wav("long.wav", {2000, 8000, 1, 16}));
    player->Open();
    player->Play();
    // Waits until it has really played a little; a Stop at 0 could not be told from a rewind.
    QTRY_VERIFY(player->Position() > 100);
    player->Stop();
    QCOMPARE(player->Mode(), mpStopped);
    const qint64 stoppedAt = player->Position();
    // Both bounds matter: Stop must neither go back to the start nor jump to the end.
    QVERIFY(stoppedAt > 100 && stoppedAt < player->Length());
    QTest::qWait(100); // a stopped medium must not move on
    QCOMPARE(player->Position(), stoppedAt);
    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
    // Play after Stop carries on from where it stopped. Only at the end does it start again, as
    // playAtTheEndStartsAgain shows.
    QVERIFY(player->Position() >= stoppedAt);
}

void TestMediaPlayer::answersHoldUntilTheLoopRuns()
{
    // The monitor asks for the position twice in one tick, for the bar and
    // for the text: both are told the same, and GStreamer is asked once.
    auto player = NewPlayer();
    player->SetFileName(Wav("long.wav", {2000, 8000, 1, 16}));
    player->Open();
    player->Play();
    QTRY_VERIFY(player->Position() > 100);
    const qint64 asked = player->Position();
    // qSleep blocks the thread, whereas qWait would run the event loop and let the held answer go.
    QTest::qSleep(50); // the medium plays on while the loop does not run
    QCOMPARE(player->Position(), asked);
    QCOMPARE(player->Mode(), mpPlaying);
    // One turn of the loop is enough to drop the held answer; the next call asks GStreamer again.
    QCoreApplication::processEvents();
    QVERIFY(player->Position() >= asked + 50);
    // A command is answered anew at once.
    player->Stop();
    // No event loop has run since the last answer, so this shows that Stop itself drops it.
    // Otherwise the old, earlier position could come back.
    const qint64 stoppedAt = player->Position();
    QVERIFY(stoppedAt >= asked + 50);
    QCOMPARE(player->Mode(), mpStopped);
}

void TestMediaPlayer::seekWaitsAndStops_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<TMPTimeFormats>("format");
    QTest::addColumn<qint64>("target");
    QTest::newRow("wave, milliseconds")
        << Writer([](const QString& f) { return WriteWav(f, "a.wav", ShortWav); }) << tfMilliseconds
        << qint64(250);
    // The target is in the row's own format: 4000 bytes is half of the 8000, the same place as 250
    // ms in the row above.
    QTest::newRow("wave, bytes") << Writer([](const QString& f) {
        return WriteWav(f, "a.wav", ShortWav);
    }) << tfBytes << qint64(4000);
    QTest::newRow("midi") << Writer([](const QString& f) { return WriteMidi(f, "a.mid", 4, 100); })
                          << tfMilliseconds << qint64(200);
    QTest::newRow("avi, frames") << Writer([](const QString& f) {
        return WriteAvi(f, "a.avi", 10, 10);
    }) << tfFrames << qint64(5);
    // 200 ms is exactly the start of the sixth picture at 40 ms each, so the position can be
    // compared without a tolerance.
    QTest::newRow("mpeg") << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg", 13, 25); })
                          << tfMilliseconds << qint64(200);
}

void TestMediaPlayer::seekWaitsAndStops()
{
    QFETCH(Writer, write);
    QFETCH(TMPTimeFormats, format);
    QFETCH(qint64, target);
    auto player = NewPlayer();
    player->SetFileName(write(folder_->path()));
    player->Open();
    // Comes before SetPosition, which reads its number in the current time format.
    player->SetTimeFormat(format);
    player->Play();
    // Called while the medium plays. It returns only when the move is done and the player has
    // stopped, so the checks below need no waiting.
    player->SetPosition(target);
    QCOMPARE(player->Mode(), mpStopped);
    QCOMPARE(player->Position(), target);
    player->Rewind();
    QCOMPARE(player->Position(), 0);
}

void TestMediaPlayer::midiSoundsAsTheSynthesizerRendersIt_data()
{
    // Notes that start and end between the synthesizer's blocks of 64 frames.
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<int>("milliseconds");
    // Nine notes of 137 ms make 1233 ms. At 44.1 kHz a note takes about 6041.7 frames, or 94.4
    // blocks of 64, so its edges fall inside blocks.
    QTest::newRow("sounding from the start") << MidiBytes(9, 137) << 9 * 137;
    // The rest comes on top: 333 + 1233 = 1566 ms.
    QTest::newRow("after a rest") << MidiBytes(9, 137, 333) << 333 + 9 * 137;
}

void TestMediaPlayer::midiSoundsAsTheSynthesizerRendersIt()
{
    QFETCH(QByteArray, midi);
    QFETCH(int, milliseconds);
    const QString heard = folder_->filePath(QStringLiteral("heard.raw"));
    auto player = OpenHeard(midi, heard);
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 10000);
    // Closes the file sink as well, so the file is complete before it is read.
    player->Close();
    const QByteArray played = ReadBytes(heard);
    // 1233 ms give 54375.3 frames, rounded to 54375, or 435000 bytes. Both the size check and the
    // reference rendering use this number.
    const qint64 frames = qRound64(milliseconds * MidiRate / 1000.0);
    QCOMPARE(played.size(), frames * MidiFrameBytes);
    // Byte for byte: a note one frame late, another gain or another soundfont fails here.
    QVERIFY(played == Synthesize(midi, frames));
}

void TestMediaPlayer::midiFollowsItsTempoMap_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<double>("milliseconds");
    // A quarter of 500,000 us, then of 342,857 from the first beat on, set
    // in the first track of a format-1 file as sequencers write it.
    const TempoMap firstTrack{192, {{0, 500000}, {192, 342857}}};
    // The first track holds nothing but tempos; the notes are in the other two. The tempos must
    // act on all tracks that play alongside.
    const QByteArray firstTrackFile =
        MidiFileBytes(1, 192,
                      {MidiTrack({{0, Tempo(500000)}, {192, Tempo(342857)}}, 192), TenQuarters(192),
                       TenQuarters(192)});
    QTest::newRow("format 1, tempo in the first track")
        << firstTrackFile << firstTrack.Milliseconds(1920);
    // The list begins at tick 384, so the format's 500000 microseconds hold until then: 4 quarters
    // of 500 ms, 2 of 1000 and 4 of 250 make 5000 ms. The two changes stand in different tracks
    // and have to be merged by tick.
    const TempoMap laterTrack{96, {{384, 1000000}, {576, 250000}}};
    QTest::newRow("format 1, tempo in a later track")
        << MidiFileBytes(1, 96,
                         {TenQuarters(96), MidiTrack({{384, Tempo(1000000)}}, 400),
                          MidiTrack({{576, Tempo(250000)}}, 576)})
        << laterTrack.Milliseconds(960);
    // 2 quarters of 400 ms, 3 of 800 and 5 of 300 make 4700 ms. Notes and tempos share the one
    // track here.
    const TempoMap single{480, {{0, 400000}, {960, 800000}, {2400, 300000}}};
    QByteArray formatZero = TenQuarters(480);
    QTest::newRow("format 0") << MidiFileBytes(0, 480,
                                               {MidiTrack({{0, Tempo(400000)},
                                                           {0, "c000"},
                                                           {0, "903c64"},
                                                           {960, Tempo(800000)},
                                                           {1200, "803c00"},
                                                           {2400, Tempo(300000)},
                                                           {2400, "903e64"},
                                                           {4800, "803e00"}},
                                                          4800)})
                              << single.Milliseconds(4800);
    // The same file inside a RIFF wrapper must last just as long.
    QTest::newRow("rmi") << RmiBytes(firstTrackFile) << firstTrack.Milliseconds(1920);
    // 25 frames of 40 ticks a second: a tick is a millisecond, whatever a
    // tempo event says.
    QTest::newRow("time code division") << MidiFileBytes(
        0, 0xe728, {MidiTrack({{0, Tempo(250000)}, {0, "903c64"}, {1500, "803c00"}}, 2000)})
                                        << 2000.0;
}

void TestMediaPlayer::midiFollowsItsTempoMap()
{
    QFETCH(QByteArray, midi);
    QFETCH(double, milliseconds);
    const QString heard = folder_->filePath(QStringLiteral("heard.raw"));
    auto player = OpenHeard(midi, heard);
    // Half a percent, about 18 ms of the first row's 3585.7. A missed tempo change lies far
    // outside: ten quarters at 500 ms would be 5000.
    const double tolerance = milliseconds * 0.005;
    QVERIFY2(qAbs(player->Length() - milliseconds) <= tolerance,
             qPrintable(QString::number(player->Length())));
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 10000);
    // The end of playing and the length given on opening have to agree exactly, whatever the
    // tolerance above.
    QCOMPARE(player->Position(), player->Length());
    player->Close();
    // The size is divided by the 8 bytes of a frame first, in whole numbers, and only then turned
    // into milliseconds.
    const double playedMs = ReadBytes(heard).size() / MidiFrameBytes * 1000.0 / MidiRate;
    QVERIFY2(qAbs(playedMs - milliseconds) <= tolerance, qPrintable(QString::number(playedMs)));
}

void TestMediaPlayer::midiSeekLandsOnTheTempoMap_data()
{
    // Silence, then one note; the player is moved to a moment shortly
    // before the note.
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<double>("noteMs");
    // The note at tick 1100 comes after one quarter of 500 ms, four of 342.857 and 140 / 192 of a
    // second: about 2600.6 ms. A move reckoned with a single tempo would miss it.
    const TempoMap map{192, {{0, 500000}, {192, 342857}, {960, 1000000}}};
    QTest::newRow("format 1, tempo in the first track") << MidiFileBytes(
        1, 192,
        {MidiTrack({{0, Tempo(500000)}, {192, Tempo(342857)}, {960, Tempo(1000000)}}, 960),
         MidiTrack({{0, "c000"}, {1100, "903c7f"}, {1300, "803c00"}}, 1400)})
                                                        << map.Milliseconds(1100);
    // The division's high byte, 0xe2, is -30 for 30 frames a second, and the low one, 0x50, is 80
    // ticks a frame. At 2400 ticks a second, tick 2000 comes at 833.3 ms.
    QTest::newRow("time code division") << MidiFileBytes(
        0, 0xe250, {MidiTrack({{0, "c000"}, {2000, "903c7f"}, {2400, "803c00"}}, 2500)})
                                        << 2000 * 1000.0 / 30 / 80;
}

void TestMediaPlayer::midiSeekLandsOnTheTempoMap()
{
    QFETCH(QByteArray, midi);
    QFETCH(double, noteMs);
    const QString heard = folder_->filePath(QStringLiteral("heard.raw"));
    auto player = OpenHeard(midi, heard);
    // A tenth of a second before the note, so that some silence is still heard and the note's
    // start can be found in the sound.
    const qint64 target = qRound64(noteMs) - 100;
    player->SetPosition(target);
    QCOMPARE(player->Position(), target);
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 10000);
    // Must be read before Close, since a closed player answers Length with an exception.
    const double length = player->Length();
    player->Close();
    // Counted back from the end, which the move does not change: the note
    // sounds as long before it as the tempo map says.
    const QByteArray played = ReadBytes(heard);
    // The file holds bare 32-bit floats, left and right in turn, with no header to skip.
    const auto* samples = reinterpret_cast<const float*>(played.constData());
    const qsizetype count = played.size() / sizeof(float);
    qsizetype first = 0;
    // Samples below a thousandth of full scale count as silence. The limit on the index stops the
    // search if no note sounded at all.
    while (first < count && qAbs(samples[first]) < 1e-3f)
        ++first;
    QVERIFY(first < count);
    // The index counts single samples, two to a frame, hence the division by 2.
    const double soundMs = (count - first) / 2 * 1000.0 / MidiRate;
    // In the first row the track ends 300 ticks after the note starts, at a second a quarter:
    // 1562.5 ms, give or take 5.
    QVERIFY2(qAbs(soundMs - (length - noteMs)) <= 5, qPrintable(QString::number(soundMs)));
}

void TestMediaPlayer::wavPastTwoGiBOpensWhole_data()
{
    QTest::addColumn<quint32>("dataBytes");
    // The first size no longer fits a signed 32-bit number, which would turn it negative.
    QTest::newRow("just past 2 GiB") << quint32(0x80000000u + 4000);
    // A RIFF size counts the 36 header bytes behind it as well as the data, so they come off the
    // largest 32-bit value. The last 1 makes the count even, as two-byte samples need.
    QTest::newRow("all a RIFF size can count") << quint32(0xffffffffu - 36 - 1);
}

void TestMediaPlayer::wavPastTwoGiBOpensWhole()
{
    QFETCH(quint32, dataBytes);
    auto player = NewPlayer();
    player->SetFileName(WriteSparseWav(folder_->path(), "long.wav", ShortWav, dataBytes));
    player->Open();
    // Widened to 64 bits before the multiplication: 1073743824 samples times 1000 does not fit in
    // 32. The first row comes to 134217978 ms, more than 37 hours.
    QCOMPARE(player->Length(), qint64(dataBytes) / 2 * 1000 / ShortWav.rate);
    player->SetTimeFormat(tfBytes);
    QCOMPARE(player->Length(), qint64(dataBytes));
    // Its last moment plays, and the medium ends there.
    player->SetPosition(dataBytes - 2400);
    // The last 2400 bytes are 1200 samples, so there are 150 ms left to play.
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    QCOMPARE(player->Position(), qint64(dataBytes));
    QCOMPARE(player->Length(), qint64(dataBytes));
}

void TestMediaPlayer::mpegLengthFromItsClock_data()
{
    QTest::addColumn<Joiner>("join");
    // Reckoned from the size, the length of joined clips is near, not exact.
    QTest::addColumn<bool>("exact");
    QTest::newRow("one clip") << Joiner([](const QString& f, const QByteArray& clip, qint64* ms) {
        *ms = ClipMs;
        return WriteFile(f, "one.mpg", clip);
    }) << true;
    // Files larger than any reading through within the bound.
    QTest::newRow("one clock, gigabytes apart")
        << Joiner([](const QString& f, const QByteArray& clip, qint64* ms) {
               const qint64 size = 6'000'000'000;
               // The late clip gets the clock it would show if the whole gap had played at the
               // clip's own bit rate. Were the clip 1000000 bytes, 5999000000 bytes would come
               // before it: 23996000 ms, and 24000000 with the clip itself.
               const qint64 lateMs = (size - clip.size()) * ClipMs / clip.size();
               *ms = lateMs + ClipMs;
               const QByteArray late = ReadBytes(WriteMpeg(f, "l.mpg", ClipMs / 40, 25, lateMs));
               // The first clip stands at the start of the file and the late one at its very end,
               // with a hole between, so few bytes are really written.
               return WriteSpread(f, "late.mpg", clip, late, size);
           })
        << true;
    // Each clip's clock starts from 0 again.
    QTest::newRow("clips joined end to end")
        << Joiner([](const QString& f, const QByteArray& clip, qint64* ms) {
               *ms = 3 * ClipMs;
               // The clock at the end says 4 seconds again, although 12 have played. Taking the
               // last clock reading for the length would be short by two clips.
               return WriteFile(f, "joined.mpg", clip + clip + clip);
           })
        << false;
    QTest::newRow("clips joined, gigabytes apart")
        << Joiner([](const QString& f, const QByteArray& clip, qint64* ms) {
               // Only the two ends exist here, and their clocks say the same, so the length can
               // come only from the size and the clip's bit rate.
               const qint64 size = 12'000'000'000;
               *ms = size * ClipMs / clip.size();
               return WriteSpread(f, "joined.mpg", clip, clip, size);
           })
        << false;
}

void TestMediaPlayer::mpegLengthFromItsClock()
{
    QFETCH(Joiner, join);
    QFETCH(bool, exact);
    // Long enough that GStreamer has seen all its streams before the hole
    // in a file spread out over gigabytes.
    const QByteArray clip = ReadBytes(WriteMpeg(folder_->path(), "clip.mpg", ClipMs / 40, 25));
    qint64 expected = 0;
    auto player = NewPlayer();
    // The joiner also fills in expected, so it has to run before the comparison.
    player->SetFileName(join(folder_->path(), clip, &expected));
    player->Open();
    // An unbroken clock must give the length to the millisecond. Joined clips may be off by a
    // thousandth: 12 ms for three of them.
    QVERIFY2(qAbs(player->Length() - expected) <= (exact ? 0 : expected / 1000),
             qPrintable(QStringLiteral("%1 ms, not %2").arg(player->Length()).arg(expected)));
}

void TestMediaPlayer::mpegPositionStaysWithinItsLength_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<qint64>("length");    // -1 where no simple sum gives it
    QTest::addColumn<qint64>("pictureMs"); // how long each picture shows
    // Still pictures, then noise: the bit rate GStreamer reckons the length
    // from changes as the pictures do.
    QTest::newRow("elementary stream, its bit rate changing") << Writer([](const QString& f) {
        const QString path = QDir(f).filePath("changing.m1v");
        // Concat plays the black pictures first and the snow after them into one encoder: 50 + 50
        // pictures at 25 a second, 4000 ms.
        RenderToFile("concat name=c ! mpeg2enc format=0 ! filesink name=out "
                     "videotestsrc pattern=black num-buffers=50 ! "
                     "video/x-raw,width=160,height=120,framerate=25/1 ! c. "
                     "videotestsrc pattern=snow num-buffers=50 ! "
                     "video/x-raw,width=160,height=120,framerate=25/1 ! c.",
                     path);
        return path;
    }) << qint64(4000) << qint64(40);
    QTest::newRow("elementary stream")
        << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg", 50, 25, 0, nullptr); })
        << qint64(2000) << qint64(40);
    // Its first pack holds the stream map before the first picture, and
    // GStreamer takes the first picture right behind a pack for the start.
    QTest::newRow("program stream")
        << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg", 50, 25); }) << qint64(2000)
        << qint64(40);
    QTest::newRow("program stream, its pictures half a second after its clock")
        << Writer([](const QString& f) {
               // The pictures' times move but their number does not, so the length stays 2000 ms:
               // the half second before the first picture is not part of it.
               const QByteArray clip = ReadBytes(WriteMpeg(f, "clip.mpg", 50, 25));
               return WriteFile(f, "late.mpg", DelayPresentation(clip, 500));
           })
        << qint64(2000) << qint64(40);
    // Its last sound plays on for longer than a picture shows.
    QTest::newRow("program stream, its sound outlasting the pictures")
        << Writer([](const QString& f) {
               const QString path = QDir(f).filePath("sound.mpg");
               // 25 pictures at 50 a second last 500 ms, while 20 buffers of 1600 samples at 32
               // kHz last a second. MP3 packs sound into frames of fixed size, so the coded sound
               // need not end on that second, and the row gives no length.
               RenderToFile(
                   "videotestsrc num-buffers=25 ! video/x-raw,width=160,height=120,"
                   "framerate=50/1 ! mpeg2enc format=0 ! mpegpsmux name=mux ! filesink name=out "
                   "audiotestsrc num-buffers=20 samplesperbuffer=1600 ! "
                   "audio/x-raw,rate=32000,channels=1 ! lamemp3enc ! mux.",
                   path);
               return path;
           })
        << qint64(-1) << qint64(20);
}

void TestMediaPlayer::mpegPositionStaysWithinItsLength()
{
    // The monitor reads the length, then the position, every tick: the
    // display must start at 0 %, never show more played than there is, and
    // end at 100 %, and the length is as long as the medium plays.
    QFETCH(Writer, write);
    QFETCH(qint64, length);
    QFETCH(qint64, pictureMs);
    // The sinks write out what they play, in real time: pictures in grey, a
    // byte a pixel, and sound at 8 kHz, two bytes a sample.
    const QString pictures = folder_->filePath("pictures.raw");
    const QString sound = folder_->filePath("sound.raw");
    TMediaPlayer player(nullptr);
    player.SetVideoSink(
        QStringLiteral(
            "videoconvert ! video/x-raw,format=GRAY8 ! filesink sync=true location=\"%1\"")
            .arg(pictures));
    player.SetAudioSink(QStringLiteral("audioconvert ! audioresample ! "
                                       "audio/x-raw,format=S16LE,rate=8000,channels=1 ! "
                                       "filesink sync=true location=\"%1\"")
                            .arg(sound));
    const auto played = [&] {
        // A picture of 160 by 120 grey pixels is 19200 bytes, so 50 pictures of 40 ms come to
        // 960000 bytes and 2000 ms. Sound takes 16 bytes a millisecond. A stream the medium lacks
        // counts as 0.
        return QPair(QFileInfo(pictures).size() / (160 * 120) * pictureMs,
                     QFileInfo(sound).size() / 16);
    };
    const auto playedSince = [&](QPair<qint64, qint64> before) {
        const QPair<qint64, qint64> now = played();
        // The medium lasts as long as its longer stream, and some rows have no sound.
        return qMax(now.first - before.first, now.second - before.second);
    };
    player.SetFileName(write(folder_->path()));
    player.Open();
    // The length known before playing is the measure for all that follows; it may not change as
    // GStreamer learns more about the stream.
    const qint64 opened = player.Length();
    if (length >= 0)
        QCOMPARE(opened, length);
    QCOMPARE(player.Position(), 0);
    player.Play();
    QElapsedTimer bound;
    bound.start();
    // The time limit ends the loop if the player never stops; the mode check behind it then fails.
    while (player.Mode() == mpPlaying && bound.elapsed() < 10000) {
        const qint64 shownLength = player.Length();
        const qint64 shownPosition = player.Position();
        QVERIFY2(shownPosition <= shownLength,
                 qPrintable(QStringLiteral("%1:%2").arg(shownPosition).arg(shownLength)));
        QCOMPARE(shownLength, opened);
        // Runs the event loop. Without it the player would go on giving its held answers, and the
        // loop would see neither progress nor the end.
        QTest::qWait(5);
    }
    QCOMPARE(player.Mode(), mpStopped);
    QCOMPARE(player.Length(), opened);
    QCOMPARE(player.Position(), opened);
    const qint64 whole = playedSince({0, 0});
    // Two pictures of leeway, 80 ms at 25 a second, between what was written and the length shown.
    QVERIFY2(qAbs(whole - opened) <= 2 * pictureMs,
             qPrintable(QStringLiteral("played %1 ms of %2").arg(whole).arg(opened)));

    // A move to the middle plays the second half.
    const qint64 middle = opened / 2;
    player.SetPosition(middle);
    QCOMPARE(player.Position(), middle);
    // Taken after the move and before Play. The sinks' files still hold the first run, so only
    // their growth from here on counts as the second half.
    const QPair<qint64, qint64> before = played();
    player.Play();
    QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), mpStopped, 10000);
    // Moving must not just change the number shown: what is really played from the middle has to
    // last as long as the rest of the medium.
    const qint64 half = playedSince(before);
    QVERIFY2(
        qAbs(half - (opened - middle)) <= 2 * pictureMs,
        qPrintable(QStringLiteral("played %1 ms from %2 of %3").arg(half).arg(middle).arg(opened)));
}

void TestMediaPlayer::mpegVideoStreamLengthFromItsTimeCodes()
{
    // An hour of pictures, of which only the first and the last seconds are
    // written: the groups of pictures at the end are numbered from 01:00:00:00.
    QByteArray tail =
        ReadBytes(WriteMpeg(folder_->path(), "clip.m1v", ClipMs / 40, 25, 0, nullptr));
    // Copied before the loop changes the tail, so the head keeps its time codes from 00:00:00:00.
    const QByteArray head = tail;
    // The length is given because the code starts with zero bytes, at which a plain C string would
    // end.
    const QByteArrayView groupStart("\0\0\1\xb8", 4);
    int groups = 0;
    // Walks from one group header to the next, starting behind the code just found. The hours are
    // the five bits above the lowest two of the byte that follows the code.
    for (qsizetype at = tail.indexOf(groupStart); at >= 0; at = tail.indexOf(groupStart, at + 4)) {
        QCOMPARE(quint8(tail[at + 4]) >> 2 & 31, 0); // the clip's own hours
        tail[at + 4] = char(tail[at + 4] | 1 << 2);  // one hour
        ++groups;
    }
    // If the clip held no such headers the loop would change nothing, and the test would prove
    // nothing.
    QVERIFY(groups > 1);
    // As many bytes as an hour of such pictures takes.
    const qint64 size = qint64(head.size()) * (3600'000 + ClipMs) / ClipMs;
    // The file is 3604000 / 4000 = 901 clips long, so its size and its time codes tell the same
    // length.
    auto player = NewPlayer();
    player->SetFileName(WriteSpread(folder_->path(), "hour.m1v", head, tail, size));
    player->Open();
    // The last group starts from one hour, and the tail's own 4 seconds come on top: 3604000 ms.
    QCOMPARE(player->Length(), 3600'000 + ClipMs);
}

void TestMediaPlayer::previousAndNextWithoutTracks()
{
    auto player = NewPlayer();
    player->SetFileName(Wav());
    player->Open();
    // Starts in the middle, so that a Next or Previous that does nothing is noticed.
    player->SetPosition(250);
    player->Next();
    QCOMPARE(player->Position(), player->Length());
    player->Previous();
    QCOMPARE(player->Position(), 0);
    QCOMPARE(player->Mode(), mpStopped);
}

void TestMediaPlayer::pauseToggles()
{
    auto player = NewPlayer();
    player->SetFileName(Wav("long.wav", {2000, 8000, 1, 16}));
    player->Open();
    player->Play();
    // The file is long enough that Pause, called right after Play, finds it still playing.
    player->Pause();
    QCOMPARE(player->Mode(), mpPaused);
    // A second Pause resumes; no call to Play is needed.
    player->Pause();
    QCOMPARE(player->Mode(), mpPlaying);
}

void TestMediaPlayer::stepAndBack_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("step");
    QTest::newRow("avi: a frame") << Writer([](const QString& f) {
        return WriteAvi(f, "a.avi", 10, 10);
    }) << qint64(4) << qint64(1);
    // A step is one picture even though the position counts milliseconds: 200 goes to 240, then
    // back twice to 160.
    QTest::newRow("mpeg: a frame, in milliseconds")
        << Writer([](const QString& f) { return WriteMpeg(f, "a.mpg", 13, 25); }) << qint64(200)
        << qint64(1000 / 25);
    // Sound has no pictures, so a step is a second. The 3000 ms leave room on both sides: 1500,
    // 2500, then 500.
    QTest::newRow("wave: a second") << Writer([](const QString& f) {
        return WriteWav(f, "a.wav", {3000, 8000, 1, 16});
    }) << qint64(1500) << qint64(1000);
}

void TestMediaPlayer::stepAndBack()
{
    QFETCH(Writer, write);
    QFETCH(qint64, from);
    QFETCH(qint64, step);
    auto player = NewPlayer();
    player->SetFileName(write(folder_->path()));
    player->Open();
    player->SetPosition(from);
    player->Step();
    QCOMPARE(player->Position(), from + step);
    player->Back();
    // Back is called twice, first undoing the step and then passing the starting point, so it is
    // tested on its own account.
    player->Back();
    QCOMPARE(player->Position(), from - step);
    QCOMPARE(player->Mode(), mpStopped);
}

void TestMediaPlayer::recordAndEjectRefused()
{
    auto player = NewPlayer();
    player->SetFileName(Wav());
    player->Open();
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->StartRecording());
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->Eject());
    // A refusal is no reason to close the medium.
    QVERIFY(player->IsOpen());
    // A disc image has no tray: the device says so and keeps its place.
    OpenDisc(*player, "Track02.cda");
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player->Eject());
    QCOMPARE(player->Position(), TmsfPosition{2}.Pack());
    // Playing still works after the refused ejection, so the device was not left half released.
    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
}

void TestMediaPlayer::cdPositionPacksAByteEach_data()
{
    // The packed number is what callers of the control store and compare, so
    // its layout is the interface's, not ours to change.
    QTest::addColumn<TmsfPosition>("position");
    QTest::addColumn<qint64>("packed");
    QTest::newRow("a track's start") << TmsfPosition{3} << qint64(0x00000003);
    // From the lowest byte up: track 2, minute 1, second 59 (0x3b), frame 74 (0x4a).
    QTest::newRow("every field") << TmsfPosition{2, 1, 59, 74} << qint64(0x4a3b0102);
    // The minutes fill a whole byte. Frames go no higher than 74, so the top bit stays clear and
    // the number is positive even in 32 bits.
    QTest::newRow("the largest of each") << TmsfPosition{99, 255, 59, 74} << qint64(0x4a3bff63);
}

void TestMediaPlayer::cdPositionPacksAByteEach()
{
    QFETCH(TmsfPosition, position);
    QFETCH(qint64, packed);
    QCOMPARE(position.Pack(), packed);
    QVERIFY(TmsfPosition::Unpack(packed) == position);
    // A position also has to survive the way through a plain frame count. At 75 frames a second, 1
    // minute, 59 seconds and 74 frames are 4500 + 4425 + 74 = 8999.
    QCOMPARE(TmsfPosition::InTrack(position.track, position.Frames()).Pack(), packed);
}

void TestMediaPlayer::cdTrackMoves_data()
{
    // Two tracks of two seconds each.
    QTest::addColumn<TmsfPosition>("from");
    QTest::addColumn<bool>("next");
    QTest::addColumn<TmsfPosition>("to");
    QTest::newRow("previous at the first track's start")
        << TmsfPosition{1} << false << TmsfPosition{1};
    QTest::newRow("previous in the first track")
        << TmsfPosition{1, 0, 1, 20} << false << TmsfPosition{1};
    // Frame 40 of 75 is about half a second into track 2, so Previous goes to the track before.
    QTest::newRow("previous in the first second")
        << TmsfPosition{2, 0, 0, 40} << false << TmsfPosition{1};
    // Exactly one second in is already late enough: Previous goes back to the start of the same
    // track.
    QTest::newRow("previous after the first second")
        << TmsfPosition{2, 0, 1, 0} << false << TmsfPosition{2};
    QTest::newRow("next from the first track")
        << TmsfPosition{1, 0, 1, 50} << true << TmsfPosition{2};
    // On the last track Next goes to that track's start, not to the end of the disc. A medium
    // without tracks does go to its end.
    QTest::newRow("next on the last track") << TmsfPosition{2, 0, 1, 0} << true << TmsfPosition{2};
}

void TestMediaPlayer::cdTrackMoves()
{
    QFETCH(TmsfPosition, from);
    QFETCH(bool, next);
    QFETCH(TmsfPosition, to);
    auto player = NewPlayer();
    OpenDisc(*player, "Track01.cda");
    QCOMPARE(player->TimeFormat(), tfTMSF);
    player->SetPosition(from.Pack());
    // Checked before the move as well, so that a wrong seek is not taken for a wrong track rule.
    QCOMPARE(player->Position(), from.Pack());
    next ? player->Next() : player->Previous();
    QCOMPARE(player->Position(), to.Pack());
    QCOMPARE(player->Mode(), mpStopped);
}

void TestMediaPlayer::cdPlayingGoesOnAfterMove()
{
    auto player = NewPlayer();
    OpenDisc(*player, "Track01.cda");
    // The inner parentheses keep the commas in the braces from being read as further arguments of
    // the macro.
    QCOMPARE(player->Length(),
             (TmsfPosition{2, 0, 2}.Pack())); // the disc ends two seconds into track 2
    player->Play();
    player->Next();
    QCOMPARE(player->Mode(), mpPlaying);
    // Only the track is compared, since the disc is playing and the rest of the position moves on.
    QCOMPARE(TmsfPosition::Unpack(player->Position()).track, 2);
    // Track 2 lasts two seconds, well within the limit. The disc stops at its end and does not
    // return to the first track.
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    QCOMPARE(player->Position(), player->Length());
}

void TestMediaPlayer::cdOpensAtTheChosenTrack()
{
    auto player = NewPlayer();
    WriteFile(folder_->path(), "Track01.cda", CdaBytes(2)); // the header wins over the name
    OpenDisc(*player, "Track01.cda");
    QCOMPARE(player->Position(), TmsfPosition{2}.Pack());
    OpenDisc(*player, "Track09.cda"); // past the last track: the last one
    // A number past the end is no error; it settles on the disc's last track.
    QCOMPARE(player->Position(), TmsfPosition{2}.Pack());
}

void TestMediaPlayer::oddFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "a song.wav";
    // In a URI a hash starts the fragment and a question mark the query, so an unescaped name
    // would be cut short there.
    QTest::newRow("hash") << "#1.wav";
    // Must not be decoded on the way, or the player would look for "100%.wav".
    QTest::newRow("percent") << "100%25.wav";
    QTest::newRow("question mark") << "why?.wav";
    QTest::newRow("non-ASCII") << "Ünïcødé ♫.wav";
    QTest::newRow("newline") << "two\nlines.wav";
    // A name that looks like an option must still be treated as a file.
    QTest::newRow("leading dash") << "-v.wav";
    QTest::newRow("backslash and colon") << "C:\\a.wav";
}

void TestMediaPlayer::oddFileNames()
{
    QFETCH(QString, name);
    Wav(name);
    // The Open Files window hands over a bare name, found through the
    // current directory.
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder_->path());
    auto player = NewPlayer();
    player->SetFileName(name);
    player->Open();
    // The current directory belongs to the whole process. It is put back before the checks, since
    // a failed one returns and would leave the next rows in a deleted folder.
    QDir::setCurrent(before);
    QCOMPARE(player->Length(), qint64(ShortWav.milliseconds));
    // The same name once more with its full path, which does not depend on the current directory.
    player->SetFileName(folder_->filePath(name));
    player->Open();
    QCOMPARE(player->Length(), qint64(ShortWav.milliseconds));
}

void TestMediaPlayer::keysWalkTheButtons()
{
    auto player = NewPlayer();
    QCOMPARE(player->SelectedButton(), btPlay);
    QTest::keyClick(player.get(), Qt::Key_Left);
    // The selection stays at the first button and does not wrap round to the last.
    QCOMPARE(player->SelectedButton(), btPlay);
    QTest::keyClick(player.get(), Qt::Key_Right);
    QCOMPARE(player->SelectedButton(), btPause);
    // More presses than there are buttons, so the selection has to stop at the last one.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(player.get(), Qt::Key_Right);
    QCOMPARE(player->SelectedButton(), btEject);
    QTest::keyClick(player.get(), Qt::Key_Left);
    QCOMPARE(player->SelectedButton(), btRecord);
}

void TestMediaPlayer::spaceRunsTheSelectedButton()
{
    // Stands ready before the first key press, since that already brings up an error box; the
    // box's text lands in its list.
    ErrorBoxes boxes;
    auto player = NewPlayer();
    QTest::keyClick(player.get(), Qt::Key_Space);
    // The exception a closed player throws must not leave the key handler; the user sees its text,
    // here with a full stop.
    QCOMPARE(boxes.texts, QStringList{"No MCI device open."});

    player->SetFileName(Wav("long.wav", {2000, 8000, 1, 16}));
    player->Open();
    QTest::keyClick(player.get(), Qt::Key_Space); // Play
    QCOMPARE(player->Mode(), mpPlaying);
    QTest::keyClick(player.get(), Qt::Key_Right);
    QTest::keyClick(player.get(), Qt::Key_Space); // Pause
    QCOMPARE(player->Mode(), mpPaused);
    QTest::keyClick(player.get(), Qt::Key_Space); // and on again
    QCOMPARE(player->Mode(), mpPlaying);
    QTest::keyClick(player.get(), Qt::Key_Right);
    QTest::keyClick(player.get(), Qt::Key_Space); // Stop
    QCOMPARE(player->Mode(), mpStopped);
    // Record is five buttons to the right of Stop.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(player.get(), Qt::Key_Right);
    QTest::keyClick(player.get(), Qt::Key_Space); // Record
    // One box from the closed player and one from the refused recording; the presses between them
    // brought up none.
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(player->IsOpen());
}

// The player is a widget that takes key presses, so the tests need the full application and not
// the guiless one.
QTEST_MAIN(TestMediaPlayer)
#include "test_media_player.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The player control on a real sound server: a PulseAudio server of the
// test's own with a null sink, whose monitor is recorded to hear when the
// sound of each kind of medium comes after Play, however long the medium sat
// ready before.

#include "platform/base/errors.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/sound_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

// Readies the opened player for Play, as the user would: it may play and
// stop, pause or seek.
using Preparation = std::function<void(TMediaPlayer&)>;
Q_DECLARE_METATYPE(Preparation)
Q_DECLARE_METATYPE(TMPDeviceTypes)

namespace {

// What the user meets is within 100 ms of Play; the slack is for a loaded
// machine, where the fault it catches is seconds.
constexpr qint64 SoundBoundMs = 400;
// Long enough that a medium held that long before Play sounds that late, as
// it did, far beyond the bound.
constexpr int HeldMs = 3000;
constexpr int WaitMs = HeldMs + 5000;

// Until the player leaves `mode`, within a bound.
bool WaitWhile(TMediaPlayer& player, TMPModes mode)
{
    QElapsedTimer waited;
    waited.start();
    while (player.Mode() == mode && waited.elapsed() < WaitMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return player.Mode() != mode;
}

} // namespace

class TestSoundServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void soundComesAtPlay_data();
    void soundComesAtPlay();
    void noStreamStaysOnceTheMediumIsClosed();
    void aBadEntryLeavesTheNextOneItsSound();
    void videoOpenedAheadSoundsAtItsTurn_data();
    void videoOpenedAheadSoundsAtItsTurn();

private:
    // The server and its recorder; PipeWire's is started when first asked
    // for. No recorder when the server cannot run here: the row is skipped,
    // with the server's Failure() for why.
    SoundServer* Server(bool onPipeWire);
    SoundRecorder* Recorder(bool onPipeWire);
    // A player that plays to the server's null sink, its videos' pictures to
    // a sink that shows nothing; none when the row is skipped.
    std::unique_ptr<TMediaPlayer> PlayerOn(bool onPipeWire);
    // Plays the opened medium: its sound comes within the bound, and the
    // position, which the displays follow, waits for it there.
    void ExpectSoundAtPlay(TMediaPlayer& player, SoundRecorder& recorder, qint64 fromMs);

    std::unique_ptr<SoundServer> server_;
    std::unique_ptr<SoundRecorder> recorder_;
    // Started for the first row that needs it.
    std::unique_ptr<SoundServer> pipeWire_;
    std::unique_ptr<SoundRecorder> pipeWireRecorder_;
    std::unique_ptr<QTemporaryDir> folder_;
};

SoundServer* TestSoundServer::Server(bool onPipeWire)
{
    if (!onPipeWire)
        return server_.get();
    if (!pipeWire_) {
        pipeWire_ = std::make_unique<SoundServer>(SoundServer::PipeWire);
        if (!pipeWire_->Address().isEmpty())
            pipeWireRecorder_ = std::make_unique<SoundRecorder>(pipeWire_->Address());
    }
    return pipeWire_.get();
}

SoundRecorder* TestSoundServer::Recorder(bool onPipeWire)
{
    const SoundServer* server = Server(onPipeWire);
    SoundRecorder* recorder = onPipeWire ? pipeWireRecorder_.get() : recorder_.get();
    if (recorder && recorder->Recording())
        return recorder;
    QTest::qSkip(qPrintable(QStringLiteral("no PipeWire server: ") + server->Failure()), __FILE__,
                 __LINE__);
    return nullptr;
}

std::unique_ptr<TMediaPlayer> TestSoundServer::PlayerOn(bool onPipeWire)
{
    if (!Recorder(onPipeWire))
        return nullptr;
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    player->SetAudioSink(Server(onPipeWire)->Sink());
    player->SetVideoSink(QStringLiteral("fakesink sync=true"));
    return player;
}

void TestSoundServer::ExpectSoundAtPlay(TMediaPlayer& player, SoundRecorder& recorder,
                                        qint64 fromMs)
{
    recorder.Listen();
    player.Play();
    qint64 soundMs = -1;
    qint64 positionAtSoundMs = -1;
    qint64 askedMs = 0; // when that position was asked, since Play
    QElapsedTimer waited;
    waited.start();
    while (soundMs < 0 && waited.elapsed() < WaitMs) {
        QCoreApplication::processEvents();
        askedMs = waited.elapsed();
        positionAtSoundMs = player.Position();
        soundMs = recorder.WaitForSound(1);
    }
    QVERIFY2(soundMs >= 0, "no sound at all");
    qInfo("sound %lld ms after Play", soundMs);
    QVERIFY2(soundMs <= SoundBoundMs,
             qPrintable(QStringLiteral("sound %1 ms after Play").arg(soundMs)));
    // On a loaded machine the loop may learn of the sound late: the position
    // may have gone on as long as the sound has played by then.
    const qint64 playedMs = qMax<qint64>(0, askedMs - soundMs);
    QVERIFY2(positionAtSoundMs - fromMs <= playedMs + SoundBoundMs,
             qPrintable(QStringLiteral("the position moved %1 ms in %2 ms of sound")
                            .arg(positionAtSoundMs - fromMs)
                            .arg(playedMs)));
    QVERIFY(positionAtSoundMs >= fromMs);
    QCOMPARE(player.Mode(), mpPlaying);
}

void TestSoundServer::initTestCase()
{
    server_ = std::make_unique<SoundServer>();
    if (server_->Address().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PulseAudio server: ") + server_->Failure()));
    recorder_ = std::make_unique<SoundRecorder>(server_->Address());
    QVERIFY(recorder_->Recording());
}

void TestSoundServer::cleanupTestCase()
{
    pipeWireRecorder_.reset();
    pipeWire_.reset();
    recorder_.reset();
    server_.reset();
}

void TestSoundServer::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
}

void TestSoundServer::soundComesAtPlay_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<TMPDeviceTypes>("type");
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<qint64>("fromMs");   // where the medium plays from
    QTest::addColumn<bool>("onPipeWire"); // else on PulseAudio
    const Preparation none = [](TMediaPlayer&) {};
    const auto played = [](std::function<void(TMediaPlayer&)> then) {
        return Preparation([then](TMediaPlayer& player) {
            player.Play();
            // A loaded machine may take a while to get a sound stream going:
            // what counts is how far the medium played.
            QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 400, 10000);
            then(player);
        });
    };
    QTest::newRow("wave audio at once")
        << "a.wav" << dtAutoSelect << 100 << none << qint64(0) << false;
    QTest::newRow("wave audio held")
        << "a.wav" << dtAutoSelect << HeldMs << none << qint64(0) << false;
    QTest::newRow("midi held") << "a.mid" << dtAutoSelect << HeldMs << none << qint64(0) << false;
    QTest::newRow("avi's sound held")
        << "a.avi" << dtAutoSelect << HeldMs << none << qint64(0) << false;
    QTest::newRow("mpeg's sound held")
        << "a.mpg" << dtAutoSelect << HeldMs << none << qint64(0) << false;
    QTest::newRow("cd audio held")
        << "Track02.cda" << dtCDAudio << HeldMs << none << qint64(2000) << false;
    QTest::newRow("wave audio moved before its first Play")
        << "a.wav" << dtAutoSelect << HeldMs
        << Preparation([](TMediaPlayer& player) { player.SetPosition(1000); }) << qint64(1000)
        << false;
    QTest::newRow("wave audio stopped")
        << "a.wav" << dtAutoSelect << HeldMs << played([](TMediaPlayer& player) { player.Stop(); })
        << qint64(400) << false;
    QTest::newRow("wave audio paused")
        << "a.wav" << dtAutoSelect << HeldMs << played([](TMediaPlayer& player) { player.Pause(); })
        << qint64(400) << false;
    const Preparation playedOut = [](TMediaPlayer& player) {
        player.SetPosition(player.Length() - 300);
        player.Play();
        QVERIFY(WaitWhile(player, mpPlaying));
    };
    // Repeat's restart: the medium played to its end, then rewound.
    const Preparation rewoundAtEnd = [playedOut](TMediaPlayer& player) {
        playedOut(player);
        player.Rewind();
    };
    QTest::newRow("wave audio rewound at its end")
        << "a.wav" << dtAutoSelect << HeldMs << rewoundAtEnd << qint64(0) << false;
    QTest::newRow("midi rewound at its end")
        << "a.mid" << dtAutoSelect << HeldMs << rewoundAtEnd << qint64(0) << false;
    // A play list's next entry, opened the moment the one before has ended
    // and played at once, as the monitor does.
    const auto thenNext = [](Preparation before, std::function<QString(QString)> write) {
        return Preparation([=](TMediaPlayer& player) {
            before(player);
            if (QTest::currentTestFailed())
                return;
            player.SetFileName(write(QFileInfo(player.FileName()).path()));
            player.Open();
            player.SetTimeFormat(tfMilliseconds);
        });
    };
    const auto wav = [](WavFormat format) {
        return [format](const QString& folder) { return WriteWav(folder, "b.wav", format); };
    };
    const auto midi = [](const QString& folder) { return WriteMidi(folder, "b.mid", 8, 500); };
    const WavFormat same{4000, 44100, 2, 16};
    QTest::newRow("wave audio after an entry played to its end")
        << "a.wav" << dtAutoSelect << 0 << thenNext(playedOut, wav(same)) << qint64(0) << false;
    QTest::newRow("midi after an entry played to its end")
        << "a.mid" << dtAutoSelect << 0 << thenNext(playedOut, midi) << qint64(0) << false;
    QTest::newRow("wave audio of another rate after an entry played to its end")
        << "a.wav" << dtAutoSelect << 0 << thenNext(playedOut, wav({4000, 22050, 1, 16}))
        << qint64(0) << false;
    // Its sound stream was made when it was opened and has never played.
    QTest::newRow("wave audio after an entry that sat unplayed")
        << "a.wav" << dtAutoSelect << 0
        << thenNext([](TMediaPlayer&) { QTest::qWait(HeldMs); }, wav(same)) << qint64(0) << false;
    // Debian's desktop default: PipeWire's PulseAudio server.
    QTest::newRow("wave audio held, on PipeWire")
        << "a.wav" << dtAutoSelect << HeldMs << none << qint64(0) << true;
    QTest::newRow("wave audio after an entry played to its end, on PipeWire")
        << "a.wav" << dtAutoSelect << 0 << thenNext(playedOut, wav(same)) << qint64(0) << true;
}

void TestSoundServer::soundComesAtPlay()
{
    QFETCH(QString, file);
    QFETCH(TMPDeviceTypes, type);
    QFETCH(int, heldMs);
    QFETCH(Preparation, prepare);
    QFETCH(qint64, fromMs);
    QFETCH(bool, onPipeWire);
    const std::unique_ptr<TMediaPlayer> playerOnServer = PlayerOn(onPipeWire);
    if (!playerOnServer)
        return;
    TMediaPlayer& player = *playerOnServer;
    SoundRecorder* recorder = Recorder(onPipeWire);
    const QString folder = folder_->path();
    player.SetDeviceType(type);
    if (file.endsWith(".wav"))
        player.SetFileName(WriteWav(folder, file, {4000, 44100, 2, 16}));
    else if (file.endsWith(".mid"))
        // A first note longer than the bound: heard late if it is lost.
        player.SetFileName(WriteMidi(folder, file, 8, 500));
    else if (type == dtCDAudio) {
        player.SetCDDevice(WriteDiscImage(folder, "disc", {150, 300}));
        player.SetFileName(QDir(folder).filePath(file));
    } else
        player.SetFileName(WriteVideoWithSound(folder, file, 3));
    player.Open();
    player.SetTimeFormat(tfMilliseconds);
    prepare(player);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(heldMs);

    ExpectSoundAtPlay(player, *recorder, fromMs);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(player.Mode(), mpPlaying);
}

void TestSoundServer::noStreamStaysOnceTheMediumIsClosed()
{
    // A volume control lists every stream of the player's, corked or not.
    TMediaPlayer player(nullptr);
    player.SetAudioSink(server_->Sink());
    player.SetFileName(WriteWav(folder_->path(), "a.wav", {1000, 44100, 2, 16}));
    player.Open();
    player.Play();
    QVERIFY(WaitWhile(player, mpPlaying));
    QCOMPARE(server_->PlaybackStreams(), 1);
    player.Close();
    QTRY_COMPARE(server_->PlaybackStreams(), 0);
}

void TestSoundServer::aBadEntryLeavesTheNextOneItsSound()
{
    // A play list's entries, each opened as the one before has ended.
    TMediaPlayer player(nullptr);
    player.SetAudioSink(server_->Sink());
    const QString folder = folder_->path();
    player.SetFileName(WriteWav(folder, "a.wav", {500, 44100, 2, 16}));
    player.Open();
    player.Play();
    QVERIFY(WaitWhile(player, mpPlaying));
    player.SetFileName(WriteWav(folder, "empty.wav", {0, 44100, 2, 16}));
    try {
        player.Open();
        QFAIL("a medium of no sound opened");
    } catch (const EMCIDeviceError& error) {
        QCOMPARE(error.Text(), QStringLiteral("The medium holds nothing to play"));
    }
    player.SetFileName(WriteWav(folder, "b.wav", {1000, 44100, 2, 16}));
    player.Open();
    recorder_->Listen();
    player.Play();
    const qint64 soundMs = recorder_->WaitForSound(WaitMs);
    QVERIFY2(soundMs >= 0 && soundMs <= SoundBoundMs,
             qPrintable(QStringLiteral("sound %1 ms after Play").arg(soundMs)));
    QVERIFY(WaitWhile(player, mpPlaying));
    player.Close();
    QTRY_COMPARE(server_->PlaybackStreams(), 0);
}

void TestSoundServer::videoOpenedAheadSoundsAtItsTurn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onPipeWire");
    QTest::newRow("avi") << "b.avi" << false;
    QTest::newRow("mpeg") << "b.mpg" << false;
    QTest::newRow("avi, on PipeWire") << "b.avi" << true;
}

void TestSoundServer::videoOpenedAheadSoundsAtItsTurn()
{
    // A play list's next video, opened while the entry before plays, as the
    // monitor has it.
    QFETCH(QString, name);
    QFETCH(bool, onPipeWire);
    const std::unique_ptr<TMediaPlayer> playerOnServer = PlayerOn(onPipeWire);
    if (!playerOnServer)
        return;
    TMediaPlayer& player = *playerOnServer;
    SoundServer* server = Server(onPipeWire);
    SoundRecorder* recorder = Recorder(onPipeWire);
    const QString folder = folder_->path();
    player.SetFileName(WriteWav(folder, "a.wav", {1000, 44100, 2, 16}));
    const QString next = WriteVideoWithSound(folder, name, 2);
    player.Open();
    player.Play();
    QTRY_VERIFY(player.Position() > 0);
    player.OpenAhead(next);
    QVERIFY(WaitWhile(player, mpPlaying));
    // A stream made for it would stand corked until its turn, and a volume
    // control would list it meanwhile.
    QCOMPARE(server->PlaybackStreams(), 1);

    player.SetFileName(next);
    player.Open();
    player.SetTimeFormat(tfMilliseconds);
    ExpectSoundAtPlay(player, *recorder, 0);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(WaitWhile(player, mpPlaying));
    QCOMPARE(player.Position(), player.Length());
    player.Close();
    QTRY_COMPARE(server->PlaybackStreams(), 0);
}

QTEST_MAIN(TestSoundServer)
#include "test_sound_server.moc"

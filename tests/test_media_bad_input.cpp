// SPDX-License-Identifier: GPL-3.0-or-later
// Media the player cannot play: each gets a clear error, the player ends up
// closed and holds nothing of the file, and the program goes on.

#include "platform/base/errors.h"
#include "platform/media/sound_font.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/descriptors.h"
#include "tests/fixtures/hidden_decoders.h"
#include "tests/fixtures/hidden_element.h"
#include "tests/fixtures/media_files.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Makes the bad medium in the folder and returns the name to open.
using Maker = std::function<QString(const QString& folder)>;
// QtTest keeps each cell of a data table under its meta type, so a type used with addColumn and
// QFETCH needs this declaration. It has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(TMPDeviceTypes)

namespace {

// Text files that GStreamer's typefinding takes for lists of media elsewhere.
enum class Listing { HlsOverHttp, DashOverHttp, HlsOfLocalFile, UriList, Sdp, Smil };

// A complete list of one ten-second segment: the end mark makes it a finished recording, not a
// live one, so the segment at `uri` is the only thing left to fetch.
QByteArray HlsList(const QString& uri)
{
    return QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n"
                          "#EXTINF:10.0,\n%1\n#EXT-X-ENDLIST\n")
        .arg(uri)
        .toUtf8();
}

QByteArray DashManifest(const QString& baseUri)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
               "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\" "
               "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
               "<BaseURL>%1</BaseURL>\n<Period><AdaptationSet mimeType=\"audio/mp4\">"
               "<Representation id=\"a\" bandwidth=\"64000\" codecs=\"mp4a.40.2\">"
               "<BaseURL>a.mp4</BaseURL><SegmentBase indexRange=\"0-100\"/></Representation>"
               "</AdaptationSet></Period>\n</MPD>\n")
        .arg(baseUri)
        .toUtf8();
}

// GStreamer's debug detail: a source position ("gstsouphttpsrc.c(1683)") or
// an element's path in the pipeline ("/GstPlayBin:playbin0/").
bool CarriesInternals(const QString& text)
{
    // The first half needs a word character before ".c(", as in "gstsouphttpsrc.c(1683)"; the
    // second finds "/GstPlayBin:" in an element's path. Static, so that the pattern is compiled
    // once.
    static const QRegularExpression internals(QStringLiteral("\\w\\.c\\(\\d+\\)|/Gst\\w+:"));
    return text.contains(internals);
}

// What the program writes to standard error while it lives.
class StandardError {
public:
    // Qt hands back the handler that was in place, and the destructor restores it. Until then
    // messages are only collected, not passed on to that handler.
    StandardError() { previous_ = qInstallMessageHandler(Collect); }
    ~StandardError() { qInstallMessageHandler(previous_); }
    // Static because Qt's handler is a plain function without an object. It outlives the instance,
    // so it can be read after the handler is restored, and it is not cleared by the constructor:
    // the caller clears it first.
    static inline QString text;

private:
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        text += message + QLatin1Char('\n');
    }
    QtMessageHandler previous_;
};

// Runs `open` as a user who may not read root's files, when the test runs as
// root, for whom no permission bit counts.
void AsUnprivileged(const std::function<void()>& open)
{
    // Asked once, before the switch: afterwards geteuid() no longer returns 0, and the way back
    // would be skipped.
    const bool root = geteuid() == 0;
    // Only the effective user changes, which is what lets the process return to root below. If the
    // switch fails, `open` is not run at all.
    if (root && seteuid(65534) != 0)
        QFAIL("cannot drop privileges");
    // An exception must not leave the rest of the run without root's rights, so they are taken
    // back before it travels on. A failed QVERIFY inside `open` merely returns, and takes the
    // ordinary way out below.
    try {
        open();
    } catch (...) {
        // Ends the whole program instead of failing one test, because every later test would run
        // as the wrong user.
        if (root && seteuid(0) != 0)
            qFatal("cannot take privileges back");
        throw;
    }
    if (root && seteuid(0) != 0)
        qFatal("cannot take privileges back");
}

} // namespace

// Stands here and not beside the other two because Listing must be declared first and the macro
// cannot be used inside the unnamed namespace.
Q_DECLARE_METATYPE(Listing)

class TestMediaBadInput : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once before everything else, and init and cleanup around every data
    // row, so each row starts with a fresh folder and an empty undo list.
    void initTestCase();
    void init();
    void cleanup();
    // A slot named with the suffix _data fills the table for the test of the same name. Its makers
    // are only stored there; they run later, inside the test, when folder_ is that row's own.
    void badMedium_data();
    void badMedium();
    void fileThatBlocks_data();
    void fileThatBlocks();
    void listingOfMediaElsewhere_data();
    void listingOfMediaElsewhere();
    void errorDetailGoesToStandardError();
    void unreadableFile();
    void truncatedWavPlaysWhatThereIs();
    void noSoundFont();
    void damagedSoundFont_data();
    void damagedSoundFont();
    void noDisc();
    void missingDecoder_data();
    void missingDecoder();
    void missingSoundBesidePictures_data();
    void missingSoundBesidePictures();
    void missingElement_data();
    void missingElement();
    void changedWhilePlaying_data();
    void changedWhilePlaying();

private:
    std::unique_ptr<TMediaPlayer> NewPlayer() const;
    // Opening fails with a clear error and leaves nothing behind.
    void ExpectRefused(TMediaPlayer& player, const QString& fileName, const QString& wanted = {},
                       TMPDeviceTypes type = dtAutoSelect);

    // Replaced by init for each row; the old folder and all that was written into it are deleted
    // then.
    std::unique_ptr<QTemporaryDir> folder_;
    // What a test set up beside the player and takes down at its end: the
    // other end of a pipe or terminal.
    QList<std::function<void()>> undo_;
};

void TestMediaBadInput::initTestCase()
{
    // The first opening sets up what GStreamer keeps for the whole process.
    QTemporaryDir folder;
    // Without this opening, descriptors that stay open for the life of the process would first
    // appear inside ExpectRefused and be counted there as left behind by the refused medium.
    auto player = NewPlayer();
    player->SetFileName(WriteWav(folder.path(), "first.wav"));
    player->Open();
}

void TestMediaBadInput::init()
{
    // Every row gets its own folder with a playable good.wav, which ExpectRefused opens before the
    // bad medium and several tests open after it.
    folder_ = std::make_unique<QTemporaryDir>();
    WriteWav(folder_->path(), "good.wav");
}

void TestMediaBadInput::cleanup()
{
    // The list is emptied before its entries run, so that none can run a second time for the next
    // row. QtTest calls cleanup after a failed test too, so helper processes and descriptors do
    // not pile up.
    for (const auto& undo : std::exchange(undo_, {}))
        undo();
}

std::unique_ptr<TMediaPlayer> TestMediaBadInput::NewPlayer() const
{
    auto player = std::make_unique<TMediaPlayer>(nullptr);
    // The sinks need no sound card or screen, but sync=true keeps them to the clock: a one-second
    // file takes a second to play. Without it a medium could be over before a test sees mpPlaying.
    player->SetAudioSink(QStringLiteral("fakesink sync=true"));
    player->SetVideoSink(QStringLiteral("fakesink sync=true"));
    return player;
}

// Callers evaluate `fileName` before the call, so whatever making the medium opened, such as one
// end of a terminal, is already in the first descriptor count. A failed check returns only from
// this method; the caller goes on, and QtTest still records the failure.
void TestMediaBadInput::ExpectRefused(TMediaPlayer& player, const QString& fileName,
                                      const QString& wanted, TMPDeviceTypes type)
{
    // A good medium first, so that the failed opening also has to close it.
    const int descriptors = OpenDescriptors();
    player.SetFileName(folder_->filePath("good.wav"));
    // Set explicitly, since the player may carry another type from an earlier use; `type` is meant
    // for the bad medium alone.
    player.SetDeviceType(dtAutoSelect);
    player.Open();
    player.SetFileName(fileName);
    player.SetDeviceType(type);
    QString text;
    // Only EMCIDeviceError counts as a refusal. Any other exception leaves the method and fails
    // the test.
    try {
        player.Open();
        QFAIL("the bad medium opened");
    } catch (const EMCIDeviceError& error) {
        text = error.Text();
    }
    // An empty text or the general fallback message tells the user nothing, so neither passes as a
    // clear error.
    QVERIFY2(!text.isEmpty() && text != QStringLiteral("Unknown error code"), qPrintable(text));
    QVERIFY2(!CarriesInternals(text), qPrintable(text));
    if (!wanted.isEmpty())
        QVERIFY2(text.contains(wanted), qPrintable(text));
    QVERIFY(!player.IsOpen());
    QCOMPARE(player.Mode(), mpNotReady);
    // Looks for this one file by name, which points straight at the culprit; the total below also
    // catches pipes, sockets and the descriptors of good.wav.
    QCOMPARE(OpenDescriptorsOf(fileName), 0);
    // Neither pipeline is left behind, nor anything else that holds a file.
    QCOMPARE(OpenDescriptors(), descriptors);
}

void TestMediaBadInput::badMedium_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("wanted"); // a part of the error text, when it is ours
    QTest::newRow("zero bytes") << Maker([](const QString& f) {
        return WriteFile(f, "empty.wav", "");
    }) << QString();
    // Noise under each extension, as the name may decide which part of the player gets the file.
    // `name` is copied into the maker, which runs long after this loop has ended.
    for (const char* extension : {"wav", "mid", "rmi", "avi", "mpg"}) {
        const QString name = QStringLiteral("noise.%1").arg(QLatin1String(extension));
        QTest::addRow("random bytes .%s", extension)
            << Maker([name](const QString& f) { return WriteFile(f, name, RandomBytes(6000, 3)); })
            << QString();
    }
    QTest::newRow("absurd format chunk") << Maker([](const QString& f) {
        return WriteFile(f, "absurd.wav", AbsurdFormatWavBytes());
    }) << QString();
    QTest::newRow("rmi chunk size")
        << Maker([](const QString& f) { return WriteFile(f, "broken.rmi", BrokenChunkRmiBytes()); })
        << QString();
    QTest::newRow("midi without notes")
        << Maker([](const QString& f) { return WriteFile(f, "silent.mid", MidiBytes(0)); })
        << QStringLiteral("nothing to play");
    // The rows below damage one field each of this valid tune. QByteArray::replace changes `bytes`
    // in place, so it is set back to `tune` before each further change; otherwise the damages
    // would add up.
    const QByteArray tune = MidiBytes();
    // The maker holds its own copy of the bytes, so later changes to `bytes` do not reach rows
    // already added.
    const auto midi = [](const char* name, const QByteArray& bytes) {
        return Maker([name, bytes](const QString& f) { return WriteFile(f, name, bytes); });
    };
    QByteArray bytes = tune;
    // The track still declares its full length, but its last seven bytes are gone.
    QTest::newRow("midi cut short")
        << midi("cut.mid", tune.left(tune.size() - 7)) << QStringLiteral("cut short");
    // Bytes 8 and 9 of a MIDI file hold the format, high byte first. The standard knows 0, 1 and
    // 2, so 3 has to be refused.
    QTest::newRow("midi header of another format")
        << midi("format.mid", bytes.replace(9, 1, "\x03")) << QStringLiteral("not a standard MIDI");
    bytes = tune;
    // Bytes 10 and 11 hold the number of tracks; with the low byte cleared, a count below 256
    // becomes 0.
    QTest::newRow("midi of no tracks")
        << midi("none.mid", bytes.replace(11, 1, QByteArray(1, 0))) << QStringLiteral("no tracks");
    bytes = tune;
    // Both bytes of the count are set, giving 0xffff = 65,535 tracks in a file that ends long
    // before them.
    QTest::newRow("midi claiming 65,535 tracks")
        << midi("many.mid", bytes.replace(10, 2, "\xff\xff")) << QStringLiteral("cut short");
    bytes = tune;
    // Bytes 18 to 21 are the length of the first track, after the 14-byte header and the four
    // letters "MTrk". 0x7fffffff claims almost 2 GiB, which must be checked against the file and
    // not reserved or read blindly.
    QTest::newRow("midi of a track longer than the file")
        << midi("long.mid", bytes.replace(18, 4, "\x7f\xff\xff\xff"))
        << QStringLiteral("cut short");
    // "3c64" is the pair of data bytes of a note without the 0x90 that the next row has in front.
    // A byte below 0x80 may repeat the status of the event before it, but here there is none.
    QTest::newRow("midi of an event without status")
        << midi("status.mid", MidiFileBytes(0, 96, {MidiTrack({{0, "3c64"}}, 0)}))
        << QStringLiteral("damaged");
    // The high bit of the division marks a time code: 0xe0 is -32, so 32 frames a second, and 0x28
    // is 40 ticks a frame. The standard has only 24, 25, 29 and 30 frames.
    QTest::newRow("midi of a time code nobody uses")
        << midi("smpte.mid", MidiFileBytes(0, 0xe028, {MidiTrack({{0, "903c64"}}, 10)}))
        << QStringLiteral("not a standard MIDI");
    // The division is one tick per quarter note, and 0x0fffffff is the longest delta time MIDI can
    // write. At the default half second per quarter, 268,435,455 ticks last about 1,553 days.
    QTest::newRow("midi ending after days")
        << midi("days.mid", MidiFileBytes(0, 1, {MidiTrack({{0, "903c64"}}, 0x0fffffff)}))
        << QStringLiteral("longer");
    // Twelve bytes are just the RIFF header: the four letters, the size and the form type, with no
    // chunk after them.
    QTest::newRow("rmi without data")
        << midi("empty.rmi", RmiBytes({}).left(12)) << QStringLiteral("not a standard MIDI");
    QTest::newRow("folder named x.wav") << Maker([](const QString& f) {
        QDir(f).mkdir("x.wav");
        return QDir(f).filePath("x.wav");
    }) << QString();
    // Nothing is written: the maker returns the name of a file that does not exist, and the error
    // has to mention that name.
    QTest::newRow("missing file") << Maker([](const QString& f) {
        return QDir(f).filePath("gone.wav");
    }) << QStringLiteral("gone.wav");
}

void TestMediaBadInput::badMedium()
{
    QFETCH(Maker, make);
    QFETCH(QString, wanted);
    auto player = NewPlayer();
    // The argument is evaluated first, so the medium exists before ExpectRefused counts
    // descriptors.
    ExpectRefused(*player, make(folder_->path()), wanted);
    // The program goes on: the player opens the next medium.
    player->SetFileName(folder_->filePath("good.wav"));
    // The same player is used again, not a new one, which shows that the refusal left no state
    // that blocks a later opening.
    player->Open();
    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
}

void TestMediaBadInput::fileThatBlocks_data()
{
    QTest::addColumn<Maker>("make");
    // Throws instead of using QFAIL, which returns without a value and so cannot stand in a
    // function that returns a path. The makers copy this closure, because they run after the
    // present function has returned.
    const auto fifo = [](const QString& folder, const char* name) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            throw std::runtime_error("cannot make a named pipe");
        return path;
    };
    // Opening waits for a writer.
    for (const char* name : {"pipe.wav", "pipe.mid"})
        QTest::addRow("named pipe %s", name)
            << Maker([=](const QString& f) { return fifo(f, name); });
    // Reading waits for bytes, and so does the teardown of a pipeline that
    // read.
    for (const char* name : {"idle.wav", "idle.avi"})
        QTest::addRow("named pipe with an idle writer %s", name)
            << Maker([=, this](const QString& f) {
                   const QString path = fifo(f, name);
                   // Another process, as a writer is: the player must hold
                   // nothing of the pipe itself.
                   const QByteArray bytes = QFile::encodeName(path);
                   const pid_t writer = fork();
                   if (writer == 0) {
                       // Waits until someone opens the pipe for reading. From then on pause()
                       // holds the writing end open without sending a byte, so a reader sees
                       // neither data nor an end of file.
                       open(bytes.constData(), O_WRONLY);
                       pause();
                       // Reached only if a handled signal ends pause(). _exit skips the exit
                       // handlers and buffers inherited from the test program, which the child
                       // must not run or flush.
                       _exit(0);
                   }
                   // SIGKILL ends the child whether it still waits in open() or already in
                   // pause(); waitpid then collects it, so that no zombie remains.
                   undo_ << [writer] {
                       kill(writer, SIGKILL);
                       waitpid(writer, nullptr, 0);
                   };
                   return path;
               });
    QTest::newRow("terminal nobody types in") << Maker([this](const QString& f) {
        // This end stays open for the whole test, so the other end waits for typing instead of
        // reporting a hang-up. O_NOCTTY keeps the terminal from becoming the one that controls the
        // test program.
        const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
        // Noted before the checks below, so that the descriptor is already on the list when one of
        // them throws.
        undo_ << [terminal] { close(terminal); };
        const QString path = QDir(f).filePath("tty.mpg");
        // The order counts: the other end cannot be opened until it is granted and unlocked, and
        // the first failure skips the rest. The link gives the terminal a name ending in .mpg, so
        // it is chosen like a film.
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0
            || symlink(ptsname(terminal), QFile::encodeName(path).constData()) != 0)
            throw std::runtime_error("cannot make a terminal");
        return path;
    });
}

void TestMediaBadInput::fileThatBlocks()
{
    QFETCH(Maker, make);
    auto player = NewPlayer();
    const QString path = make(folder_->path());
    // A player that waited for the writer or for bytes would not come back from this call. The
    // error has to name the file, whose name is taken from the path just made.
    ExpectRefused(*player, path, QFileInfo(path).fileName());
    player->SetFileName(folder_->filePath("good.wav"));
    player->Open();
    player->Play();
    QCOMPARE(player->Mode(), mpPlaying);
}

void TestMediaBadInput::listingOfMediaElsewhere_data()
{
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<QString>("extension");
    // Six kinds of listing under each of five extensions make thirty rows, since a misleading
    // extension must not open a way to the listed media.
    for (const char* extension : {"wav", "mid", "rmi", "avi", "mpg"}) {
        const QString ext = QLatin1String(extension);
        QTest::addRow("HLS over HTTP .%s", extension) << Listing::HlsOverHttp << ext;
        QTest::addRow("DASH over HTTP .%s", extension) << Listing::DashOverHttp << ext;
        QTest::addRow("HLS of a local file .%s", extension) << Listing::HlsOfLocalFile << ext;
        QTest::addRow("web addresses .%s", extension) << Listing::UriList << ext;
        QTest::addRow("session description .%s", extension) << Listing::Sdp << ext;
        QTest::addRow("SMIL presentation .%s", extension) << Listing::Smil << ext;
    }
}

void TestMediaBadInput::listingOfMediaElsewhere()
{
    QFETCH(Listing, listing);
    QFETCH(QString, extension);
    QTcpServer server;
    // Port 0 lets the system pick a free one, so parallel runs do not collide. The kernel
    // completes connections to a listening socket by itself, so an attempt made while Open() runs
    // is still waiting to be counted afterwards.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString web = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    // Written before the watch is set, so that the test's own opening of the file is not reported.
    const QString other = WriteWav(folder_->path(), "other.wav");
    // The kernel tells of every opening of the other file, by anyone.
    const int openings = inotify_init1(IN_NONBLOCK);
    QVERIFY(openings >= 0);
    // Closes the descriptor on every way out, including the early return of a failed QVERIFY.
    const auto closeOpenings = qScopeGuard([openings] { close(openings); });
    QVERIFY(inotify_add_watch(openings, QFile::encodeName(other).constData(), IN_OPEN) >= 0);

    const QString otherUri = QUrl::fromLocalFile(other).toString();
    QByteArray bytes;
    switch (listing) {
    case Listing::HlsOverHttp: bytes = HlsList(web + "x.wav"); break;
    case Listing::DashOverHttp: bytes = DashManifest(web); break;
    case Listing::HlsOfLocalFile: bytes = HlsList(otherUri); break;
    // Names both a web address and the local file, so either check below can catch a player that
    // follows the list.
    case Listing::UriList: bytes = (web + "x.wav\n" + otherUri + "\n").toUtf8(); break;
    case Listing::Sdp:
        bytes = QStringLiteral("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\nc=IN IP4 127.0.0.1\r\n"
                               "t=0 0\r\nm=audio %1 RTP/AVP 0\r\n")
                    .arg(server.serverPort())
                    .toUtf8();
        break;
    case Listing::Smil:
        bytes =
            QStringLiteral("<?xml version=\"1.0\"?>\n<smil xmlns=\"http://www.w3.org/2001/SMIL20/"
                           "Language\"><body><audio src=\"%1\"/>"
                           "<audio src=\"%2\"/></body></smil>\n")
                .arg(web + "x.wav", otherUri)
                .toUtf8();
        break;
    }
    // The sequencer reads its files itself and takes them for no MIDI;
    // GStreamer's typefinding would see a play list.
    const bool midi = extension == QLatin1String("mid") || extension == QLatin1String("rmi");
    auto player = NewPlayer();
    ExpectRefused(*player, WriteFile(folder_->path(), "list." + extension, bytes),
                  midi ? QStringLiteral("not a standard MIDI file") : QStringLiteral("play list"));

    int connections = 0;
    // A timeout of 0 only asks whether a connection is already there, so the loop drains what has
    // arrived and ends at once when nothing has.
    while (server.waitForNewConnection(0)) {
        delete server.nextPendingConnection();
        ++connections;
    }
    QCOMPARE(connections, 0);
    // Room for one event with the longest possible name. With a smaller buffer read() could fail
    // for lack of space, and that -1 would look like an empty queue.
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    // An empty non-blocking queue gives -1; a single opening of other.wav would give the size of
    // its event instead.
    QCOMPARE(read(openings, event, sizeof event), ssize_t(-1));
}

void TestMediaBadInput::errorDetailGoesToStandardError()
{
    // GStreamer says that it cannot tell what the file holds, and in its
    // debug detail which of its elements found what.
    const QString path = WriteFile(folder_->path(), "absurd.wav", AbsurdFormatWavBytes());
    auto player = NewPlayer();
    player->SetFileName(path);
    // The text is shared by all instances and survives them, so what earlier messages left has to
    // go first.
    StandardError::text.clear();
    QString text;
    {
        // Lives only for this block, so the collected text holds what was written during Open()
        // and the usual handler is back before the checks.
        const StandardError standardError;
        try {
            player->Open();
        } catch (const EMCIDeviceError& error) {
            text = error.Text();
        }
    }
    QVERIFY(!text.isEmpty());
    QVERIFY2(!CarriesInternals(text), qPrintable(text));
    const QString written = StandardError::text;
    // The log has to hold both the sentence the user sees and the internals kept from the user;
    // the latter also proves that there was some detail to hide.
    QVERIFY2(written.contains(text) && CarriesInternals(written), qPrintable(written));
    // The user's sentence is taken out of a copy of the log, and none of the remaining lines may
    // occur in it. Empty lines are skipped because every text contains the empty string.
    for (const QString& line :
         QString(written).remove(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(!text.contains(line.trimmed()), qPrintable(text));
}

void TestMediaBadInput::unreadableFile()
{
    // QTemporaryDir gives its folder to the owner alone. Opened up, it lets the unprivileged user
    // reach good.wav, so that the refusal comes from the locked file and not from the folder.
    chmod(QFile::encodeName(folder_->path()).constData(), 0755);
    const QString path = WriteWav(folder_->path(), "locked.wav");
    QFile::setPermissions(path, {});
    auto player = NewPlayer();
    // All of ExpectRefused runs without root's rights, including its opening of good.wav; writing
    // the files and removing the permissions came before, while the rights were still there.
    AsUnprivileged([&] { ExpectRefused(*player, path); });
}

void TestMediaBadInput::truncatedWavPlaysWhatThereIs()
{
    const WavFormat claimed{1000, 8000, 1, 16};
    const qint64 kept = 3000;
    auto player = NewPlayer();
    player->SetFileName(WriteFile(folder_->path(), "cut.wav", TruncatedWavBytes(claimed, kept)));
    player->Open();
    player->SetTimeFormat(tfBytes);
    QCOMPARE(player->Length(), kept);
    player->SetTimeFormat(tfMilliseconds);
    // Two bytes make one sample of 16-bit mono sound: 3000 / 2 = 1500 samples, times 1000 / 8000
    // gives 187 ms, with the half dropped by integer division. The length follows the bytes
    // present, not the header's claim.
    QCOMPARE(player->Length(), kept / 2 * 1000 / claimed.rate);
    player->Play();
    // Runs the event loop while it waits, so the player can notice the end of the sound; a plain
    // loop over Mode() would not let events through.
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    player->SetTimeFormat(tfBytes);
    QCOMPARE(player->Position(), kept);
}

void TestMediaBadInput::noSoundFont()
{
    QTemporaryDir noFonts;
    auto player = NewPlayer();
    // Replaces the player's folders with an empty one, so the test gives the same result on a
    // machine that has a soundfont installed.
    player->SetSoundFontFolders({noFonts.path()});
    ExpectRefused(*player, WriteMidi(folder_->path(), "tune.mid"),
                  QStringLiteral("timgm6mb-soundfont"));
}

void TestMediaBadInput::damagedSoundFont_data()
{
    QTest::addColumn<Maker>("make");
    QTest::newRow("random bytes") << Maker(
        [](const QString& f) { return WriteFile(f, "noise.sf2", RandomBytes(5000, 9)); });
    QTest::newRow("cut short") << Maker([](const QString& f) {
        // Takes a real font from the system, so the beginning is valid and the damage shows only
        // where the data stops. Without an installed font the row cannot be made, hence the
        // exception.
        QFile font(FindSoundFont(SystemSoundFontFolders()));
        if (!font.open(QIODevice::ReadOnly))
            throw std::runtime_error("no soundfont is installed to cut short");
        return WriteFile(f, "cut.sf2", font.read(100000));
    });
}

void TestMediaBadInput::damagedSoundFont()
{
    QFETCH(Maker, make);
    QTemporaryDir fonts;
    const QString font = make(fonts.path());
    auto player = NewPlayer();
    player->SetSoundFontFolders({fonts.path()});
    // The tune is sound, so the error must name the font's full path and not the file that the
    // user opened.
    ExpectRefused(*player, WriteMidi(folder_->path(), "tune.mid"), font);
}

void TestMediaBadInput::noDisc()
{
    auto player = NewPlayer();
    // Nothing of this name is in the folder, so it stands for a drive that is not there. dtCDAudio
    // is given outright, as the track file is not written either.
    player->SetCDDevice(folder_->filePath("no drive"));
    ExpectRefused(*player, folder_->filePath("Track01.cda"), QStringLiteral("CD"), dtCDAudio);
}

void TestMediaBadInput::missingDecoder_data()
{
    // The decoders hidden for the test, and what the error must name when it
    // is not GStreamer's name for them.
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QByteArray>("hidden");
    QTest::addColumn<QString>("wanted");
    const QByteArray jpeg = "image/jpeg";
    const QByteArray mpeg1Video = "video/mpeg, mpegversion=(int)1, systemstream=(boolean)false";
    QTest::newRow("avi, pictures alone")
        << Maker([](const QString& f) { return WriteAvi(f, "clip.avi"); }) << jpeg << QString();
    // GStreamer would play the sound alone and say nothing.
    QTest::newRow("avi, pictures beside sound")
        << Maker([](const QString& f) { return WriteAvi(f, "clip.avi", 10, 10, "audioconvert"); })
        << jpeg << QString();
    QTest::newRow("avi, pictures of a kind its demuxer does not know, beside sound") << Maker(
        [](const QString& f) {
            // The codes a VP9 AVI carries, which GStreamer's AVI reader does not know.
            return WriteFile(
                f, "vp9.avi",
                ReadBytes(WriteAvi(f, "clip.avi", 10, 10, "audioconvert")).replace("MJPG", "VP90"));
        }) << QByteArray() << QStringLiteral("VP90 video decoder");
    QTest::newRow("mpeg, pictures beside sound") << Maker([](const QString& f) {
        return WriteMpeg(f, "clip.mpg", 13, 25, 0, "mpegpsmux", "lamemp3enc");
    }) << mpeg1Video << QString();
    // Sound that is a file's only content.
    QTest::newRow("wav, a-law sound") << Maker([](const QString& f) {
        const QString path = QDir(f).filePath("alaw.wav");
        RenderToFile("audiotestsrc num-buffers=10 ! audio/x-raw,rate=8000,channels=1 ! alawenc ! "
                     "wavenc ! filesink name=out",
                     path);
        return path;
    }) << QByteArray("audio/x-alaw") << QString();
    QTest::newRow("mpeg, mp3 sound") << Maker([](const QString& f) {
        const QString path = QDir(f).filePath("sound.mpg");
        RenderToFile("audiotestsrc num-buffers=10 ! audio/x-raw,rate=32000,channels=1 ! "
                     "lamemp3enc ! mpegpsmux ! filesink name=out",
                     path);
        return path;
    }) << QByteArray("audio/mpeg, mpegversion=(int)1, layer=(int)3")
                                     << QString();
}

void TestMediaBadInput::missingDecoder()
{
    QFETCH(Maker, make);
    QFETCH(QByteArray, hidden);
    QFETCH(QString, wanted);
    // Made before any decoder is hidden, so that rendering the file has everything GStreamer
    // offers.
    const QString path = make(folder_->path());
    // Declared outside the `if` so that the decoders stay hidden until the test ends, and optional
    // because a row with no caps hides nothing.
    std::optional<HiddenDecoders> decoders;
    if (!hidden.isEmpty()) {
        decoders.emplace(hidden.constData());
        // If nothing matched the caps, the file would simply play or fail for another reason, and
        // the row would prove nothing.
        QVERIFY(decoders->Any());
        // The row's own text is empty here; the expected name comes from GStreamer's description
        // of the hidden format instead.
        wanted = decoders->Description();
    }
    auto player = NewPlayer();
    ExpectRefused(*player, path, wanted + QStringLiteral(" is not installed"));
}

// The reverse of the rows with pictures beside sound in missingDecoder: there the lost pictures
// make the player refuse the file, here only the sound is lost and the file must open.
void TestMediaBadInput::missingSoundBesidePictures_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QByteArray>("hidden");
    QTest::newRow("avi") << Maker([](const QString& f) {
        return WriteAvi(f, "clip.avi", 10, 10, "alawenc");
    }) << QByteArray("audio/x-alaw");
    QTest::newRow("mpeg") << Maker([](const QString& f) {
        return WriteMpeg(f, "clip.mpg", 13, 25, 0, "mpegpsmux", "lamemp3enc");
    }) << QByteArray("audio/mpeg, mpegversion=(int)1, layer=(int)3");
}

void TestMediaBadInput::missingSoundBesidePictures()
{
    // The picture is still worth watching, as with a film whose sound is
    // lost: it plays, to its end.
    QFETCH(Maker, make);
    QFETCH(QByteArray, hidden);
    const QString path = make(folder_->path());
    const HiddenDecoders decoders(hidden.constData());
    QVERIFY(decoders.Any());
    auto player = NewPlayer();
    player->SetFileName(path);
    player->Open();
    QVERIFY(player->Length() > 0);
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    // The film must reach its full length; a sound stream that cannot be decoded may neither cut
    // it short nor leave the position behind.
    QCOMPARE(player->Position(), player->Length());
    player->Play(); // no failure is raised at the next command
    QCOMPARE(player->Mode(), mpPlaying);
}

void TestMediaBadInput::missingElement_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<Maker>("make");
    QTest::addColumn<bool>("ownVideoWindow");
    QTest::addColumn<TMPDeviceTypes>("type");
    const Maker wav = [](const QString& f) { return WriteWav(f, "tone.wav"); };
    const Maker avi = [](const QString& f) { return WriteAvi(f, "clip.avi"); };
    const Maker midi = [](const QString& f) { return WriteMidi(f, "song.mid"); };
    const Maker cd = [](const QString& f) {
        // The base name has to match the disc.cue that missingElement gives as the CD device; the
        // .cda file only says which track to play.
        WriteDiscImage(f, "disc");
        return WriteFile(f, "Track01.cda", CdaBytes(1));
    };
    QTest::newRow("the player of most files")
        << QByteArray("playbin") << avi << false << dtAutoSelect;
    QTest::newRow("the WAV parser") << QByteArray("wavparse") << wav << false << dtAutoSelect;
    QTest::newRow("a part of a sink named")
        << QByteArray("fakesink") << wav << false << dtAutoSelect;
    QTest::newRow("a part of the video window")
        << QByteArray("appsink") << avi << true << dtAutoSelect;
    QTest::newRow("a part of the CD's pipeline")
        << QByteArray("audioresample") << cd << false << dtCDAudio;
    QTest::newRow("the MIDI synthesizer's source")
        << QByteArray("appsrc") << midi << false << dtAutoSelect;
}

// An element that GStreamer cannot make: the user is told which one is
// missing, and once it is there again the medium opens.
void TestMediaBadInput::missingElement()
{
    QFETCH(QByteArray, element);
    QFETCH(Maker, make);
    QFETCH(bool, ownVideoWindow);
    QFETCH(TMPDeviceTypes, type);
    auto player = NewPlayer();
    // The medium is made before the element is hidden, since rendering it may need the same
    // element.
    player->SetFileName(make(folder_->path()));
    player->SetDeviceType(type);
    player->SetCDDevice(folder_->filePath("disc.cue"));
    // Takes away the fakesink from NewPlayer, so that the player falls back to its own video
    // window, the part that needs appsink.
    if (ownVideoWindow)
        player->SetVideoSink({});
    {
        // The block bounds the shortage: when this object goes, the element can be made again, and
        // the opening after the block relies on that.
        const HiddenElement hidden(element.constData());
        QVERIFY(hidden.Found());
        try {
            player->Open();
            QFAIL("it opened");
        } catch (const EMCIDeviceError& error) {
            // The whole text is compared, not a part, so the error names exactly the hidden
            // element and adds no detail from GStreamer.
            QCOMPARE(error.Text(), QStringLiteral("GStreamer element %1 is not installed")
                                       .arg(QString::fromLatin1(element)));
        }
        QVERIFY(!player->IsOpen());
    }
    // Neither the file name nor the type is set again: the failed opening must have left the
    // player's settings as they were.
    player->Open();
    QVERIFY(player->IsOpen());
}

void TestMediaBadInput::changedWhilePlaying_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("removed") << true;
    QTest::newRow("cut short") << false;
}

void TestMediaBadInput::changedWhilePlaying()
{
    QFETCH(bool, remove);
    const QString path = WriteWav(folder_->path(), "going.wav", {1000, 8000, 1, 16});
    auto player = NewPlayer();
    player->SetFileName(path);
    player->Open();
    player->Play();
    // 44 bytes are the usual WAV header and 400 bytes are 200 samples, or 25 ms at 8000 Hz. The
    // position 900 set next therefore lies beyond what is left.
    QVERIFY(remove ? QFile::remove(path) : QFile::resize(path, 44 + 400));
    player->SetPosition(900);
    player->Play();
    // The change shows up while the player is already running, when no call is there to throw
    // from; at first the player just stops.
    QTRY_COMPARE_WITH_TIMEOUT(player->Mode(), mpStopped, 5000);
    try {
        // The failure is raised here, at the next command, and it also closes the player, as the
        // checks below expect.
        player->Play();
        QFAIL("the changed file played on silently");
    } catch (const EMCIDeviceError& error) {
        QVERIFY2(error.Text().contains(QStringLiteral("going.wav")), qPrintable(error.Text()));
    }
    QVERIFY(!player->IsOpen());
    QCOMPARE(OpenDescriptorsOf(path), 0);
}

// Supplies main(), which sets up the Qt application and runs the private slots. The .moc file has
// to be included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestMediaBadInput)
#include "test_media_bad_input.moc"

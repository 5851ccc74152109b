// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program when the machine around it fails: no sound card or a
// sound device that is not there, no soundfont, a GStreamer without a
// decoder, a folder or file that goes away while it is shown or played, a
// play list of 100,000 entries, files that run out; and, for the program
// started as a user starts it, a small limit on open files, standard streams
// closed and a session bus that does not answer. Each gives a clear error or
// carries on; the play list is never lost.
#include "platform/controls/access_btn.h"
#include "platform/controls/image_button.h"
#include "platform/files/file_list_box.h"
#include "platform/files/filter_combo_box.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/descriptors.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/hidden_decoders.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/private_bus.h"
#include "tests/fixtures/x_server.h"

#include <QAbstractItemView>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <gst/gst.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// Writes a medium into the folder and returns its path.
using Writer = std::function<QString(const QString& folder)>;
Q_DECLARE_METATYPE(Writer)

// The process's soft limit on open files, lowered for a while; it is put back
// when this ends.
class FileLimit {
public:
    FileLimit() { getrlimit(RLIMIT_NOFILE, &saved_); }
    ~FileLimit() { Restore(); }
    // As many more files as `spare` may be opened.
    void Leave(int spare)
    {
        rlimit lowered = saved_;
        // The count includes the listing's own descriptor, closed again.
        lowered.rlim_cur = OpenDescriptors() - 1 + spare;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    void Restore() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_;
};

// What GStreamer's own checks report while this lives, in place of the
// standard error. Short of files, GStreamer makes a buffer pool without its
// wake-up descriptor and reports that check failing; the pool can then spin
// for good, and the player freeze with it.
class GStreamerChecks {
public:
    GStreamerChecks()
        : handler_(g_log_set_handler("GStreamer", G_LOG_LEVEL_CRITICAL, Collect, &failed_))
    {
    }
    ~GStreamerChecks() { g_log_remove_handler("GStreamer", handler_); }
    QStringList Failed() const { return failed_; }

private:
    static void Collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer failed)
    {
        static_cast<QStringList*>(failed)->append(QString::fromUtf8(message));
    }
    QStringList failed_;
    guint handler_;
};

class TestEnvironmentFaults : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QTemporaryDir runtime_; // the started program's runtime folder

    // The program itself, with what `inChild` does to its process before it
    // runs.
    std::unique_ptr<QProcess> StartProgram(QProcessEnvironment environment,
                                           const std::function<void()>& inChild = {})
    {
        auto program = std::make_unique<QProcess>();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        program->setProcessEnvironment(environment);
        program->setChildProcessModifier([inChild] {
            // A test that crashes takes the program with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (inChild)
                inChild();
        });
        program->start(TUNOVAR_BINARY, {});
        program->waitForStarted();
        return program;
    }

    // How a program that should have run ended, for the failure's message.
    static QString Ended(QProcess& program)
    {
        return QStringLiteral("ended with %1 (%2): %3")
            .arg(program.exitCode())
            .arg(program.exitStatus() == QProcess::CrashExit ? "a crash" : "an exit")
            .arg(QString::fromLocal8Bit(program.readAllStandardError()));
    }

    static void End(QProcess& program)
    {
        program.kill();
        program.waitForFinished(5000);
    }

    static QProcessEnvironment Offscreen()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    static QProcessEnvironment OnDisplay(const XServer& display, QProcessEnvironment environment)
    {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.Display()));
        return environment;
    }

    // Whether a window of that title is shown on the display.
    static bool Shows(const XServer& display, const QString& title)
    {
        QProcess info;
        info.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-display"), QString::fromLatin1(display.Display()),
                    QStringLiteral("-name"), title});
        info.waitForFinished(10000);
        return info.readAllStandardOutput().contains("Map State: IsViewable");
    }

    static bool Loaded(const QProcess& program, const QByteArray& library)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

    // The soft and hard limits on open files of a running program.
    static QStringList FileLimits(const QProcess& program)
    {
        QFile limits(QStringLiteral("/proc/%1/limits").arg(program.processId()));
        if (!limits.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("Max open files +(\\w+) +(\\w+)"))
                .match(QString::fromLatin1(limits.readAll()));
        return {line.captured(1), line.captured(2)};
    }

    static void Press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // A program with fake outputs, as every test but the sound card's uses.
    static std::unique_ptr<PlayerWindows> NewProgram()
    {
        auto windows = std::make_unique<PlayerWindows>();
        windows->form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
        windows->form1.MediaPlayer1->SetVideoSink(QStringLiteral("fakesink sync=true"));
        windows->form1.show();
        return windows;
    }

    // The user picks a file type from the box's drop-down list.
    static void PickFileType(TForm2& form, const QString& mask)
    {
        TFilterComboBox* box = form.FilterComboBox1;
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(box->findData(mask), 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
    }

    // PlayList; in the window the folder entered, Add All, then whatever
    // `more` does; OK.
    static void MakePlayList(PlayerWindows& windows, const QString& folder, const QString& mask,
                             std::function<void(TForm2&)> more = {})
    {
        windows.WhenOpenFilesShows([&windows, folder, mask, more] {
            TForm2& form = windows.form2;
            form.FileListBox1->SetDirectory(folder);
            PickFileType(form, mask);
            Press(form.AccessBtn5);
            if (more)
                more(form);
            Press(form.AccessBtn2);
        });
        Press(windows.form1.PlayListBtn);
    }

    static QStringList PlayList(TForm2& form)
    {
        QStringList entries;
        for (int i = 0; i < form.PlayListEntries().Count(); ++i)
            entries << form.PlayListEntries().At(i);
        return entries;
    }

    // A clear error: the standard box, captioned with the application's
    // title (which names the track while one plays), with words rather than
    // a code.
    static bool Clear(const ErrorBoxes& boxes)
    {
        for (int i = 0; i < boxes.texts.size(); ++i)
            if (!boxes.captions[i].contains(QLatin1String("Tunovar")) || boxes.texts[i].size() < 10
                || boxes.texts[i].startsWith(QLatin1String("Unknown error")))
                return false;
        return true;
    }

    QString NewFolder(const QString& name)
    {
        const QString path = folder_.filePath(name);
        QDir(path).removeRecursively();
        if (!QDir().mkpath(path))
            qFatal("cannot make %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }

    void soundDevice_data()
    {
        QTest::addColumn<QString>("audioSink");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("error");
        const QString missing = QStringLiteral("osssink device=/nonexistent/dsp");
        const QString refused = QStringLiteral("Could not open audio device for playback");
        // Without a sound card the system's output falls back to a silent one.
        QTest::newRow("the system's output, no sound card") << QString() << "wav" << QString();
        QTest::newRow("the system's output, no sound card, videos")
            << QString() << "avi" << QString();
        QTest::newRow("a sound device that is not there") << missing << "wav" << refused;
        QTest::newRow("a sound device that is not there, videos") << missing << "avi" << refused;
    }
    void soundDevice()
    {
        QFETCH(QString, audioSink);
        QFETCH(QString, suffix);
        QFETCH(QString, error);
        const QString folder = NewFolder(QStringLiteral("sound"));
        for (const char* name : {"a.", "b."}) {
            if (suffix == QLatin1String("wav"))
                WriteWav(folder, QLatin1String(name) + suffix, {100, 8000, 1, 16});
            else
                WriteVideoWithSound(folder, QLatin1String(name) + suffix, 1);
        }
        auto windows = NewProgram();
        TForm1& form1 = windows->form1;
        form1.MediaPlayer1->SetAudioSink(audioSink);
        ErrorBoxes boxes;
        MakePlayList(*windows, folder, QStringLiteral("*.") + suffix);
        if (error.isEmpty()) {
            Press(form1.PlayBtn);
            QTRY_COMPARE(form1.Label1->text(), QStringLiteral("Finished!"));
            QCOMPARE(boxes.texts, QStringList());
        } else {
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.texts.first().startsWith(error), qPrintable(boxes.texts.first()));
        }
        QVERIFY2(Clear(boxes), qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QCOMPARE(PlayList(windows->form2),
                 QStringList({folder + "/a." + suffix, folder + "/b." + suffix}));
    }

    void noSoundFont()
    {
        const QString folder = NewFolder(QStringLiteral("midi"));
        WriteMidi(folder, QStringLiteral("tune.mid"));
        QTemporaryDir noFonts;
        auto windows = NewProgram();
        windows->form1.MediaPlayer1->SetSoundFontFolders({noFonts.path()});
        ErrorBoxes boxes;
        MakePlayList(*windows, folder, QStringLiteral("*.mid"));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QLatin1String("soundfont"))
                     && boxes.texts.first().contains(QLatin1String("timgm6mb-soundfont")),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(PlayList(windows->form2), QStringList{folder + "/tune.mid"});
    }

    // A GStreamer without a MIDI synthesizer: the user is told which piece
    // is missing, in GStreamer's own description of it.
    void missingPlugin()
    {
        const QString folder = NewFolder(QStringLiteral("video"));
        WriteAvi(folder, QStringLiteral("clip.avi"));
        auto jpeg = std::make_unique<HiddenDecoders>("image/jpeg");
        QVERIFY(jpeg->Any());
        const QString missing = jpeg->Description();

        auto windows = NewProgram();
        ErrorBoxes boxes;
        MakePlayList(*windows, folder, QStringLiteral("*.avi"));
        jpeg.reset();

        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(missing), qPrintable(boxes.texts.first()));
        QCOMPARE(PlayList(windows->form2), QStringList{folder + "/clip.avi"});
    }

    // A single file plays from a folder; the user opens the play-list window
    // there, adds two of its files, and the folder is removed before OK.
    void folderRemovedWhileShown()
    {
        const QString gone = NewFolder(QStringLiteral("gone"));
        const QString kept = NewFolder(QStringLiteral("kept"));
        WriteWav(gone, QStringLiteral("a.wav"), {3000, 8000, 1, 16});
        WriteWav(gone, QStringLiteral("b.wav"), {100, 8000, 1, 16});
        WriteWav(kept, QStringLiteral("c.wav"), {100, 8000, 1, 16});
        WriteWav(kept, QStringLiteral("d.wav"), {100, 8000, 1, 16});
        auto windows = NewProgram();
        TForm1& form1 = windows->form1;
        TForm2& form2 = windows->form2;
        ErrorBoxes boxes;
        windows->OpenSingleFile(gone + "/a.wav");
        Press(form1.PlayBtn);
        QTRY_COMPARE(form1.MediaPlayer1->Mode(), mpPlaying);

        MakePlayList(*windows, gone, QStringLiteral("*.wav"), [&](TForm2& form) {
            QVERIFY(QDir(gone).removeRecursively());
            // The window goes on working: the monitor ticks on, and another
            // file type reads the folder again and finds it gone.
            QVERIFY(windows->LetMonitorTick(3));
            PickFileType(form, QStringLiteral("*.mid"));
        });
        // At most the folder's and the first entry's failures, each said
        // clearly; the list stays as the user made it.
        QVERIFY2(boxes.texts.size() <= 2, qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QVERIFY2(Clear(boxes), qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QCOMPARE(PlayList(form2), QStringList({gone + "/a.wav", gone + "/b.wav"}));

        // The next play list, from a folder that is there, plays.
        boxes.texts.clear();
        MakePlayList(*windows, kept, QStringLiteral("*.wav"));
        Press(form1.PlayBtn);
        QTRY_COMPARE(form1.Label1->text(), QStringLiteral("Finished!"));
        QCOMPARE(boxes.texts, QStringList());
    }

    void fileChangedWhilePlaying_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("entry"); // the one changed, counted from 0
        QTest::newRow("the next entry removed") << true << 1;
        QTest::newRow("the playing entry removed") << true << 0;
        QTest::newRow("the playing entry cut short") << false << 0;
    }
    void fileChangedWhilePlaying()
    {
        QFETCH(bool, remove);
        QFETCH(int, entry);
        const QString folder = NewFolder(QStringLiteral("changing"));
        WriteWav(folder, QStringLiteral("1.wav"), {1000, 8000, 1, 16});
        WriteWav(folder, QStringLiteral("2.wav"), {100, 8000, 1, 16});
        WriteWav(folder, QStringLiteral("3.wav"), {100, 8000, 1, 16});
        const QStringList entries{folder + "/1.wav", folder + "/2.wav", folder + "/3.wav"};
        auto windows = NewProgram();
        TForm1& form1 = windows->form1;
        ErrorBoxes boxes;
        MakePlayList(*windows, folder, QStringLiteral("*.wav"));
        Press(form1.PlayBtn);
        QTRY_VERIFY(form1.MediaPlayer1->Position() > 0);
        QVERIFY(remove ? QFile::remove(entries[entry]) : QFile::resize(entries[entry], 44 + 400));

        // It plays on to the end of the list, or stops there with one error.
        QTRY_VERIFY_WITH_TIMEOUT(
            form1.Label1->text() == QStringLiteral("Finished!") || !boxes.texts.isEmpty(), 10000);
        // Later ticks add nothing.
        if (form1.Timer1->isActive())
            QVERIFY(windows->LetMonitorTick(10));
        QVERIFY2(boxes.texts.size() <= 1, qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QVERIFY2(Clear(boxes), qPrintable(boxes.texts.join(QLatin1Char('|'))));
        QCOMPARE(PlayList(windows->form2), entries);
    }

    // Files run out as a medium opens, at each point on the way in turn: it
    // opens and plays to its end within what is left, or the user is told
    // that files ran out, and the player opens it once they are there again.
    // It is told before GStreamer runs short.
    void descriptorsRunOut_data()
    {
        QTest::addColumn<Writer>("write");
        QTest::newRow("wave audio") << Writer([](const QString& folder) {
            return WriteWav(folder, QStringLiteral("a.wav"), {300, 8000, 1, 16});
        });
        QTest::newRow("MIDI") << Writer(
            [](const QString& folder) { return WriteMidi(folder, QStringLiteral("a.mid")); });
        QTest::newRow("AVI") << Writer(
            [](const QString& folder) { return WriteAvi(folder, QStringLiteral("a.avi")); });
        QTest::newRow("MPEG") << Writer(
            [](const QString& folder) { return WriteMpeg(folder, QStringLiteral("a.mpg")); });
    }
    void descriptorsRunOut()
    {
        QFETCH(Writer, write);
        const QString path = write(NewFolder(QStringLiteral("descriptors")));
        // Video goes to the player's own window.
        PlayerWindows windows;
        TForm1& form1 = windows.form1;
        form1.MediaPlayer1->SetAudioSink(QStringLiteral("fakesink sync=true"));
        form1.show();
        // Opened once with files to spare, as a user's medium may well have
        // been: the sanitizer's type checks look at memory through a pipe the
        // first time they meet a type, and fail where no file can be opened.
        windows.OpenSingleFile(path);
        form1.MediaPlayer1->Close();
        const GStreamerChecks checks;
        FileLimit limit;
        for (int spare = 0;; ++spare) {
            QVERIFY2(spare < 64, "the medium never opened");
            ErrorBoxes boxes;
            windows.WhenOpenFilesShows([&] {
                windows.SelectFile(path);
                limit.Leave(spare);
                emit windows.form2.AccessBtn2->Click();
            });
            emit form1.OpenBtn->Click();
            if (!boxes.texts.isEmpty()) {
                limit.Restore();
                QCOMPARE(boxes.texts.size(), 1);
                QVERIFY2(boxes.texts.first().contains(QLatin1String("no more open files")),
                         qPrintable(boxes.texts.first()));
                continue;
            }
            emit form1.PlayBtn->Click();
            QTRY_VERIFY(form1.PlayBtn->Down());
            QTRY_VERIFY_WITH_TIMEOUT(!form1.PlayBtn->Down(), 10000);
            limit.Restore();
            QCOMPARE(boxes.texts, QStringList());
            break;
        }
        // Nothing of GStreamer's was made without its files on the way.
        QCOMPARE(checks.Failed(), QStringList());
    }

    void startedWithFewFiles_data()
    {
        QTest::addColumn<int>("soft");
        QTest::addColumn<int>("hard"); // -1: as high as the test's own
        QTest::addColumn<bool>("runs");
        QTest::newRow("12 allowed") << 12 << 12 << false;
        QTest::newRow("16 allowed") << 16 << 16 << false;
        QTest::newRow("20 allowed") << 20 << 20 << false;
        QTest::newRow("20 allowed, more on asking") << 20 << -1 << true;
        QTest::newRow("64 allowed") << 64 << 64 << true;
    }
    // Too few files for the windows and a medium: one line says so, before
    // any window. More to be had: the program takes them.
    void startedWithFewFiles()
    {
        QFETCH(int, soft);
        QFETCH(int, hard);
        QFETCH(bool, runs);
        auto program = StartProgram(Offscreen(), [soft, hard] {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = soft;
            if (hard >= 0)
                limit.rlim_max = hard;
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        if (!runs) {
            QVERIFY(program->waitForFinished(10000));
            QCOMPARE(program->exitStatus(), QProcess::NormalExit);
            QCOMPARE(program->exitCode(), 1);
            const QByteArray error = program->readAllStandardError();
            QVERIFY2(error.endsWith('\n') && error.count('\n') == 1
                         && error.contains(QByteArray::number(soft) + " open files"),
                     error.constData());
            return;
        }
        // A sanitized build on a busy machine can take seconds to get there.
        QTRY_VERIFY_WITH_TIMEOUT(
            Loaded(*program, "libqoffscreen") || program->state() != QProcess::Running, 30000);
        QVERIFY2(program->state() == QProcess::Running, program->readAllStandardError());
        const QStringList limits = FileLimits(*program);
        QCOMPARE(limits.size(), 2);
        QCOMPARE(limits[0], limits[1]);
        End(*program);
    }

    // Started with standard input, output and error closed, the program
    // keeps those numbers for /dev/null, where nothing of its own, the X
    // server's connection above all, can be mistaken for them.
    void startedWithoutStandardStreams()
    {
        const XServer display;
        QVERIFY(!display.Display().isEmpty());
        auto program =
            StartProgram(OnDisplay(display, QProcessEnvironment::systemEnvironment()), [] {
                for (int fd = 0; fd <= 2; ++fd)
                    close(fd);
            });
        QTRY_VERIFY_WITH_TIMEOUT(Shows(display, QStringLiteral("Tunovar"))
                                     || program->state() != QProcess::Running,
                                 30000);
        QVERIFY2(program->state() == QProcess::Running, qPrintable(Ended(*program)));
        for (int fd = 0; fd <= 2; ++fd)
            QCOMPARE(QFile::symLinkTarget(
                         QStringLiteral("/proc/%1/fd/%2").arg(program->processId()).arg(fd)),
                     QStringLiteral("/dev/null"));
        End(*program);
    }

    void sessionBus_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("a bus that answers") << false;
        QTest::newRow("a stopped bus") << true;
    }
    // A session bus that answers gets the media keys' service; one that is
    // stopped, as a hung one would be, holds neither the window nor anything
    // else: Qt would wait the 25 s of D-Bus's timeout and more.
    void sessionBus()
    {
        QFETCH(bool, stopped);
        PrivateBus bus;
        QVERIFY(!bus.Address().isEmpty());
        QDBusConnection watch = bus.Connect(QStringLiteral("watch"));
        const XServer display;
        QVERIFY(!display.Display().isEmpty());
        if (stopped)
            bus.Stop();
        auto program = StartProgram(OnDisplay(display, bus.Environment()));
        QTRY_VERIFY_WITH_TIMEOUT(Shows(display, QStringLiteral("Tunovar"))
                                     || program->state() != QProcess::Running,
                                 20000);
        QVERIFY2(program->state() == QProcess::Running, qPrintable(Ended(*program)));
        if (!stopped)
            QTRY_VERIFY(watch.interface()->isServiceRegistered(
                QStringLiteral("org.mpris.MediaPlayer2.tunovar")));
        End(*program);
    }

    // 100,000 files in one folder, all in the play list by Add All.
    void hugePlayList()
    {
        const QString folder = NewFolder(QStringLiteral("huge"));
        // Hard links to a few short tones: quick to make, and a file system
        // takes at most 65,000 links to one file.
        QList<QByteArray> tones;
        for (int i = 0; i < 4; ++i)
            tones << QFile::encodeName(
                WriteWav(folder_.path(), QStringLiteral("tone%1.wav").arg(i), {50, 8000, 1, 16}));
        constexpr int Count = 100000;
        for (int i = 0; i < Count; ++i) {
            const QString name =
                QStringLiteral("%1/t%2.wav").arg(folder).arg(i, 6, 10, QLatin1Char('0'));
            QVERIFY(::link(tones[i % 4].constData(), QFile::encodeName(name).constData()) == 0);
        }
        auto windows = NewProgram();
        TForm1& form1 = windows->form1;
        ErrorBoxes boxes;
        MakePlayList(*windows, folder, QStringLiteral("*.wav"));
        QCOMPARE(windows->form2.PlayListEntries().Count(), Count);
        QCOMPARE(windows->form2.PlayListEntries().At(Count - 1), folder + "/t099999.wav");

        // It plays from entry to entry, the monitor counting the list each tick.
        Press(form1.PlayBtn);
        QTRY_VERIFY(form1.TrackNumber >= 3);
        QCOMPARE(form1.TrackCount, Count);
        Press(form1.PrevBtn);
        QVERIFY(windows->LetMonitorTick(3));
        Press(form1.StopBtn);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(windows->form2.PlayListEntries().Count(), Count);
    }
};

QTEST_MAIN(TestEnvironmentFaults)
#include "test_environment_faults.moc"

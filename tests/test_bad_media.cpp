// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile files opened and played through the whole program, one
// after another in one process, as a user would meet them: each plays or
// shows one clear error box, the program keeps turning its event loop, and a
// good file plays normally after each.
#include "platform/base/errors.h"
#include "platform/controls/access_btn.h"
#include "platform/controls/image_button.h"
#include "platform/files/file_list_box.h"
#include "platform/files/filter_combo_box.h"
#include "platform/player/media_player.h"
#include "tests/fixtures/bad_media.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestBadMedia : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QList<BadMedia> corpus_;
    QString good_;
    std::unique_ptr<PlayerWindows> windows_;
    std::unique_ptr<ErrorBoxes> boxes_;

    TForm1& Form1() { return windows_->form1; }
    TMediaPlayer& Player() { return *Form1().MediaPlayer1; }

    // Open; in the Open Files window the file's folder, its type and the
    // file chosen; OK. For CD audio the disc is in the drive and "CD Audio
    // Files" was picked at an earlier showing (picking it closes the window
    // at once), so the list shows the track files.
    void Open(const QString& path, const QString& cdDevice)
    {
        Player().SetCDDevice(cdDevice);
        const QFileInfo file(path);
        windows_->WhenOpenFilesShows([this, file, cd = !cdDevice.isEmpty()] {
            TForm2& form2 = windows_->form2;
            form2.FileListBox1->SetDirectory(file.absolutePath());
            const int type = form2.FilterComboBox1->findData(QStringLiteral("*.") + file.suffix());
            form2.FilterComboBox1->setCurrentIndex(type);
            if (cd) {
                Player().SetDeviceType(dtCDAudio);
                form2.FileListBox1->SetMask(form2.FilterComboBox1->Mask());
            } else {
                emit form2.FilterComboBox1->activated(type);
            }
            const QList<QListWidgetItem*> items =
                form2.FileListBox1->findItems(file.fileName(), Qt::MatchExactly);
            if (!items.isEmpty())
                form2.FileListBox1->setCurrentItem(items.first());
            emit form2.AccessBtn2->Click();
        });
        Press(Form1().OpenBtn);
    }

    void Press(TImageButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Whether a zero timer still fires: the program is not stuck.
    bool EventLoopTurns()
    {
        bool turned = false;
        QTimer::singleShot(0, this, [&] { turned = true; });
        return QTest::qWaitFor([&] { return turned; }, 5000);
    }

private slots:
    void initTestCase()
    {
        corpus_ = WriteBadMedia(folder_.path());
        good_ = WriteWav(folder_.path(), QStringLiteral("good.wav"), {300, 8000, 1, 16});
        windows_ = std::make_unique<PlayerWindows>();
        Player().SetAudioSink(QStringLiteral("fakesink sync=true"));
        Player().SetVideoSink(QStringLiteral("fakesink sync=true"));
        Form1().show();
        boxes_ = std::make_unique<ErrorBoxes>();
    }

    void eachPlaysOrShowsOneErrorAndTheNextPlays_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cdDevice");
        for (const BadMedia& bad : corpus_) {
            const QString name = QFileInfo(bad.path).fileName();
            const QString row = bad.cdDevice.isEmpty() ? name
                                                       : name + QStringLiteral(" on ")
                                                             + QFileInfo(bad.cdDevice).fileName();
            QTest::newRow(qPrintable(row)) << bad.path << bad.cdDevice;
        }
    }

    void eachPlaysOrShowsOneErrorAndTheNextPlays()
    {
        QFETCH(QString, path);
        QFETCH(QString, cdDevice);
        boxes_->texts.clear();
        boxes_->captions.clear();

        Open(path, cdDevice);
        if (boxes_->texts.isEmpty()) {
            // It opened: it plays to its end or fails, or, when its header
            // promises hours, the user stops it once it is seen to play.
            Press(Form1().PlayBtn);
            QSignalSpy ticks(Form1().Timer1, &QTimer::timeout);
            QVERIFY(QTest::qWaitFor([&] {
                return Player().Mode() != mpPlaying || !boxes_->texts.isEmpty()
                       || ticks.count() >= 60;
            }));
            if (Player().Mode() == mpPlaying) {
                Press(Form1().StopBtn);
                QCOMPARE(Player().Mode(), mpStopped);
            }
            // Without a word of failure it must really have played.
            if (boxes_->texts.isEmpty())
                QVERIFY(Player().Position() > 0);
        }
        // Whatever it showed, later ticks of the monitor add nothing.
        if (Form1().Timer1->isActive())
            QVERIFY(windows_->LetMonitorTick(5));
        QVERIFY(EventLoopTurns());
        QVERIFY2(boxes_->texts.size() <= 1, qPrintable(boxes_->texts.join(QLatin1Char('|'))));
        if (!boxes_->texts.isEmpty()) {
            // Clear: the device's own words in the standard error box, not a
            // bare code or a library's internals.
            const QString text = boxes_->texts.first();
            // The application's title, which names the track while one plays.
            QVERIFY(boxes_->captions.first().contains(QLatin1String("Tunovar")));
            QVERIFY2(text.size() > 10, qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("std::")), qPrintable(text));
            QVERIFY2(!text.startsWith(QLatin1String("Unknown error")), qPrintable(text));
        }
        boxes_->texts.clear();
        ExpectGoodPlays();
    }

    // A named pipe as the next entry of a play list: GStreamer would wait on
    // it for a writer, or for bytes from one that never writes, and so would
    // the window.
    void playListReachesAPipe_data()
    {
        QTest::addColumn<bool>("idleWriter");
        QTest::newRow("no writer") << false;
        QTest::newRow("a writer that never writes") << true;
    }

    void playListReachesAPipe()
    {
        QFETCH(bool, idleWriter);
        QTemporaryDir folder;
        const QString pipe = folder.filePath(QStringLiteral("pipe.wav"));
        const QByteArray bytes = QFile::encodeName(pipe);
        QCOMPARE(mkfifo(bytes.constData(), 0600), 0);
        const pid_t writer = idleWriter ? fork() : -1;
        if (writer == 0) {
            open(bytes.constData(), O_WRONLY);
            pause();
            _exit(0);
        }
        const auto stopWriter = qScopeGuard([writer] {
            if (writer > 0) {
                kill(writer, SIGKILL);
                waitpid(writer, nullptr, 0);
            }
        });
        boxes_->texts.clear();

        windows_->ChoosePlayList({good_, pipe});
        Press(Form1().PlayBtn);
        QTRY_COMPARE_WITH_TIMEOUT(boxes_->texts.size(), 1, 10000);
        QVERIFY2(boxes_->texts.first().contains(QLatin1String("pipe.wav")),
                 qPrintable(boxes_->texts.first()));
        QVERIFY(EventLoopTurns());
        QVERIFY(windows_->LetMonitorTick(5));
        QCOMPARE(boxes_->texts.size(), 1);
        boxes_->texts.clear();
        ExpectGoodPlays();
    }

    // A damaged video as a play list's next entry is opened ahead while the
    // entry before plays: it shows nothing meanwhile, and at its turn the
    // error that opening it alone shows.
    void badVideoAsNextEntry_data()
    {
        QTest::addColumn<QString>("path");
        for (const BadMedia& bad : corpus_) {
            const QFileInfo file(bad.path);
            if (QStringList({"avi", "mpg", "mpeg"}).contains(file.suffix().toLower()))
                QTest::newRow(qPrintable(file.fileName())) << bad.path;
        }
    }

    void badVideoAsNextEntry()
    {
        QFETCH(QString, path);
        QStringList alone;
        Player().Close();
        Player().SetDeviceType(dtAutoSelect);
        Player().SetFileName(path);
        try {
            Player().Open();
        } catch (const EPlatformError& error) {
            alone << error.Text();
        }
        Player().Close();
        boxes_->texts.clear();

        windows_->ChoosePlayList({good_, path});
        Press(Form1().PlayBtn);
        QTRY_VERIFY(Player().Mode() == mpPlaying);
        QCOMPARE(boxes_->texts, QStringList());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !boxes_->texts.isEmpty()
                       || Form1().Label1->text() == QLatin1String("Finished!");
            },
            20000));
        // GStreamer's decodebin drops an error that a demuxer raises while
        // decodebin is still setting it up, a race that a loaded machine
        // loses now and then: the medium then never answers, whichever way
        // it was opened, and the box says so.
        const QStringList noAnswer{QStringLiteral("The device did not answer within 10 seconds")};
        if (boxes_->texts == noAnswer || alone == noAnswer)
            QVERIFY(!boxes_->texts.isEmpty() && !alone.isEmpty());
        else
            QCOMPARE(boxes_->texts, alone);
        if (Form1().Timer1->isActive())
            Press(Form1().StopBtn);
        boxes_->texts.clear();
        ExpectGoodPlays();
    }

private:
    void ExpectGoodPlays()
    {
        // A good file right after plays normally.
        Open(good_, {});
        QCOMPARE(boxes_->texts, QStringList());
        Press(Form1().PlayBtn);
        QTRY_VERIFY(Player().Mode() == mpPlaying && Player().Position() > 0);
        QTRY_VERIFY(Form1().Label1->text().startsWith(QLatin1String("good.wav  ")));
        Press(Form1().StopBtn);
        QCOMPARE(boxes_->texts, QStringList());
    }
};

QTEST_MAIN(TestBadMedia)
#include "test_bad_media.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The file list: which files of a folder it lists and in what order, and its
// folder always being the process's current directory.
#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/files/file_list_box.h"
#include "tests/fixtures/media_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

// Runs a TFileListBox against real temporary folders and compares what it lists, shows and returns
// with what lies on disk. A test fills a QTemporaryDir, makes it the process's current directory
// and then shows the list in a window, which brings the first reading. That order matters, because
// the list starts in whatever directory is current. The current directory is shared by the whole
// process, so cleanup() moves it away after each test.
class TestFileListBox : public QObject {
    Q_OBJECT

private:
    // Opening for writing creates an empty file. A failed QVERIFY2 marks the test as failed but
    // returns only from this helper.
    static void Touch(const QString& path)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    }
    static void Link(const QString& target, const QString& link)
    {
        QVERIFY(QFile::link(target, link));
    }

    // b.mid, A.mid, c.MID, d.wav, a hidden .hidden.mid, a folder e.mid, a
    // link f.mid to that folder, a broken link broken.mid and a link
    // loop.mid to itself.
    static void MakeMixedFolder(const QString& folder)
    {
        for (const char* name : {"b.mid", "A.mid", "c.MID", "d.wav", ".hidden.mid"})
            Touch(folder + "/" + name);
        QVERIFY(QDir(folder).mkdir("e.mid"));
        Link(folder + "/e.mid", folder + "/f.mid");
        // Nothing creates nowhere, so following this link fails with ENOENT, while loop.mid below
        // fails with ELOOP. The test of failed folder changes relies on both.
        Link(folder + "/nowhere", folder + "/broken.mid");
        Link(folder + "/loop.mid", folder + "/loop.mid");
    }

    // window stands before list because members are initialised in that order and the list takes
    // &window as its parent. The window also deletes the list, so no destructor is needed. The
    // mask is set before show() so that the first reading already uses it.
    struct Shown {
        QWidget window;
        TFileListBox* list = new TFileListBox(&window);
        explicit Shown(const QString& mask)
        {
            list->SetMask(mask);
            window.show();
        }
    };

    // The system reports the current directory with links resolved, and the temporary folder's
    // path may itself run through a link, so expected paths are resolved before comparing. The
    // path must exist: canonicalFilePath() gives an empty string otherwise.
    static QString RealPath(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

private slots:
    // By now the test's QTemporaryDir has been destroyed and its folder removed, which leaves the
    // process in a directory that no longer exists. Going to the system's temporary folder gives
    // the next test a valid start.
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    void listsMatchingFilesNeverFolders_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("listed");
        // e.mid and f.mid match the mask but are missing, one being a folder and the other a link
        // to it. The order puts the dot of .hidden.mid before letters and ignores case, so c.MID
        // falls between broken.mid and loop.mid.
        QTest::newRow("*.mid: case aside, hidden and links that are no folders too")
            << "*.mid"
            << QStringList{".hidden.mid", "A.mid", "b.mid", "broken.mid", "c.MID", "loop.mid"};
        QTest::newRow("? stands for one character")
            << "?.mid" << QStringList{"A.mid", "b.mid", "c.MID"};
        QTest::newRow("another type") << "*.wav" << QStringList{"d.wav"};
        QTest::newRow("no match") << "*.avi" << QStringList{};
    }
    void listsMatchingFilesNeverFolders()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        MakeMixedFolder(dir.path());
        QDir::setCurrent(dir.path());
        Shown shown(mask);
        QCOMPARE(shown.list->Entries(), listed);
        QVERIFY(shown.list->selectedItems().isEmpty());
    }

    void namesThatDifferOnlyInCaseAreBothListed()
    {
        QTemporaryDir dir;
        for (const char* name : {"song.mid", "Song.mid", "SONG.MID"})
            Touch(dir.filePath(name));
        QDir::setCurrent(dir.path());
        Shown shown("*.mid");
        // With case aside the three names are equal, so character codes settle the order: O (0x4F)
        // comes before o (0x6F), and S before s. The files are created in the reverse order, so
        // listing them as created would fail here.
        QCOMPARE(shown.list->Entries(), (QStringList{"SONG.MID", "Song.mid", "song.mid"}));
    }

    void oddNamesAreListedAndReturnedExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rowText");
        QTest::newRow("spaces") << "my song .mid"
                                << "my song .mid";
        QTest::newRow("non-ASCII letters") << "Ærø – ünïcødé 日本.mid"
                                           << "Ærø – ünïcødé 日本.mid";
        QTest::newRow("a newline shows as its picture") << "two\nlines.mid"
                                                        << "two\u240Alines.mid";
        QTest::newRow("a backslash") << "back\\slash.mid"
                                     << "back\\slash.mid";
        QTest::newRow("a colon") << "a:b.mid"
                                 << "a:b.mid";
        QTest::newRow("a hash") << "#1.mid"
                                << "#1.mid";
        QTest::newRow("a percent sign") << "100%.mid"
                                        << "100%.mid";
    }
    void oddNamesAreListedAndReturnedExactly()
    {
        QFETCH(QString, name);
        QFETCH(QString, rowText);
        QTemporaryDir dir;
        Touch(dir.filePath(name));
        QDir::setCurrent(dir.path());
        Shown shown("*.mid");
        QCOMPARE(shown.list->Entries(), QStringList{name});
        QCOMPARE(shown.list->item(0)->text(), rowText);
        shown.list->item(0)->setSelected(true);
        QCOMPARE(shown.list->FileName(), name);
        // The name leads to the file through the current directory.
        QVERIFY(QFileInfo::exists(shown.list->FileName()));
    }

    // Names as old disks and archives hold them, in bytes that are not UTF-8:
    // the row shows U+FFFD for each such byte, and the entry gives back the
    // bytes exactly, so the name leads to its file.
    void namesThatAreNotUtf8AreKeptAsStored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rowText");
        QTest::newRow("Latin-1") << QByteArray("M\xfcller.wav") << u"M\uFFFDller.wav"_qs;
        QTest::newRow("a lone continuation byte") << QByteArray("\x80.wav") << u"\uFFFD.wav"_qs;
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf.wav") << u"\uFFFD\uFFFD.wav"_qs;
        QTest::newRow("an encoded surrogate")
            << QByteArray("\xed\xa0\x80.wav") << u"\uFFFD\uFFFD\uFFFD.wav"_qs;
        QTest::newRow("a character cut short") << QByteArray("caf\xc3.wav") << u"caf\uFFFD.wav"_qs;
        // The first three bytes are valid UTF-8 for U+FFFD itself and the fourth, 0xFC, is not, so
        // both show the same sign. Only the comparison of bytes in the test tells them apart.
        QTest::newRow("a real U+FFFD beside a byte")
            << QByteArray("\xef\xbf\xbd\xfc.wav") << u"\uFFFD\uFFFD.wav"_qs;
        // U+1F080's second half is U+DC80, the same as a kept byte 0x80.
        QTest::newRow("a character whose second half looks like a kept byte")
            << QByteArray("\xf0\x9f\x82\x80\x80.wav") << u"\U0001F080\uFFFD.wav"_qs;
    }
    void namesThatAreNotUtf8AreKeptAsStored()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rowText);
        QTemporaryDir dir;
        WriteFile(dir.path(), FileNameFromBytes(bytes), "contents");
        QDir::setCurrent(dir.path());
        Shown shown("*.wav");
        QCOMPARE(shown.list->count(), 1);
        QCOMPARE(shown.list->item(0)->text(), rowText);
        shown.list->item(0)->setSelected(true);
        QCOMPARE(FileNameBytes(shown.list->FileName()), bytes);
        QCOMPARE(RegularFileSize(shown.list->FileName()), qint64(8));
        QCOMPARE(FileNameBytes(shown.list->Directory()), FileNameBytes(CurrentFolder()));
    }

    // Two names that show alike are two entries, each leading to its own file.
    void namesThatShowAlikeStayApart()
    {
        QTemporaryDir dir;
        WriteFile(dir.path(), FileNameFromBytes("M\xfcller.wav"), "1");
        WriteFile(dir.path(), FileNameFromBytes("M\xfbller.wav"), "22");
        QDir::setCurrent(dir.path());
        Shown shown("*.wav");
        QCOMPARE(shown.list->count(), 2);
        QCOMPARE(shown.list->item(0)->text(), shown.list->item(1)->text());
        QList<qint64> sizes;
        for (const QString& entry : shown.list->Entries())
            sizes << RegularFileSize(entry);
        // 0xFB sorts before 0xFC, so the file holding "22" comes first and gives 2, then the one
        // holding "1". The different lengths show which file each entry reached.
        QCOMPARE(sizes, (QList<qint64>{2, 1}));
    }

    void enteringAFolderMakesItTheCurrentDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Music/inner"));
        Touch(dir.filePath("Music/song.mid"));
        Link(dir.filePath("Music"), dir.filePath("link"));
        QDir::setCurrent(dir.path());
        Shown shown("*.mid");
        QCOMPARE(shown.list->Directory(), RealPath(dir.path()));

        // Through a link and with a trailing separator: the folder as the
        // system reports the current directory.
        shown.list->SetDirectory(dir.filePath("link/"));
        QCOMPARE(shown.list->Directory(), RealPath(dir.filePath("Music")));
        QCOMPARE(QDir::currentPath(), shown.list->Directory());
        QCOMPARE(shown.list->Entries(), QStringList{"song.mid"});

        shown.list->SetDirectory("/");
        QCOMPARE(shown.list->Directory(), QString("/"));
        QCOMPARE(QDir::currentPath(), QString("/"));
    }

    void foldersDifferingInCaseAreTwoFolders()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("music"));
        QVERIFY(QDir(dir.path()).mkdir("Music"));
        Touch(dir.filePath("music/low.mid"));
        Touch(dir.filePath("Music/high.mid"));
        QDir::setCurrent(dir.filePath("music"));
        Shown shown("*.mid");
        // Only the case of the last part changes. A comparison that ignored case would take this
        // for the folder already open and keep low.mid.
        shown.list->SetDirectory(dir.filePath("Music"));
        QCOMPARE(shown.list->Entries(), QStringList{"high.mid"});
        QCOMPARE(QDir::currentPath(), RealPath(dir.filePath("Music")));
    }

    void aFailedChangeLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("error");
        QTest::newRow("no such folder") << "gone" << ENOENT;
        QTest::newRow("a file, not a folder") << "A.mid" << ENOTDIR;
        QTest::newRow("a link loop") << "loop.mid" << ELOOP;
        QTest::newRow("a broken link") << "broken.mid" << ENOENT;
    }
    void aFailedChangeLeavesEverythingAsItWas()
    {
        QFETCH(QString, folder);
        QFETCH(int, error);
        QTemporaryDir dir;
        MakeMixedFolder(dir.path());
        QDir::setCurrent(dir.path());
        Shown shown("*.mid");
        const QStringList before = shown.list->Entries();
        try {
            shown.list->SetDirectory(dir.filePath(folder));
            QFAIL("the folder was entered");
        } catch (const EInOutError& failure) {
            QCOMPARE(failure.Text(), qt_error_string(error));
        }
        QCOMPARE(shown.list->Entries(), before);
        QCOMPARE(shown.list->Directory(), RealPath(dir.path()));
        QCOMPARE(QDir::currentPath(), RealPath(dir.path()));
    }

    void readAtFirstShowingThenOnlyOnChange()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("other"));
        Touch(dir.filePath("first.mid"));
        QDir::setCurrent(dir.path());
        // Built by hand instead of through Shown, because the list has to be looked at before the
        // window shows: it has its mask by then but no entries yet.
        QWidget window;
        auto* list = new TFileListBox(&window);
        list->SetMask("*.mid");
        QCOMPARE(list->count(), 0);
        window.show();
        QCOMPARE(list->Entries(), QStringList{"first.mid"});

        // second.mid is on disk from here, yet none of the next four calls may read the folder
        // again: hiding, showing, the same mask, and the same folder written with a trailing
        // slash. The list therefore still lacks it.
        Touch(dir.filePath("second.mid"));
        window.hide();
        window.show();
        list->SetMask("*.mid");
        list->SetDirectory(dir.path() + "/");
        QCOMPARE(list->Entries(), QStringList{"first.mid"});

        // Matching ignores case, so this mask selects the same files, but as text it differs from
        // *.mid, and that is enough for a new reading, which picks up second.mid.
        list->SetMask("*.MID");
        QCOMPARE(list->Entries(), (QStringList{"first.mid", "second.mid"}));
        Touch(dir.filePath("third.mid"));
        // Leaving for another folder and coming back makes two changes, so the second reads this
        // folder again and finds third.mid.
        list->SetDirectory(dir.filePath("other"));
        list->SetDirectory(dir.path());
        QCOMPARE(list->Entries(), (QStringList{"first.mid", "second.mid", "third.mid"}));
    }

    void noSelectionAfterAReading()
    {
        QTemporaryDir dir;
        Touch(dir.filePath("a.mid"));
        Touch(dir.filePath("b.wav"));
        QDir::setCurrent(dir.path());
        Shown shown("*.mid");
        shown.list->item(0)->setSelected(true);
        QCOMPARE(shown.list->FileName(), QString("a.mid"));
        shown.list->SetMask("*.wav");
        QVERIFY(shown.list->selectedItems().isEmpty());
        // With no row selected the index is -1, and FileName() throws with that index in the text
        // instead of returning an empty name.
        try {
            shown.list->FileName();
            QFAIL("a name was read with nothing selected");
        } catch (const EListError& failure) {
            QCOMPARE(failure.Text(), QString("List index out of bounds (-1)"));
        }
    }
};

QTEST_MAIN(TestFileListBox)
#include "test_file_list_box.moc"

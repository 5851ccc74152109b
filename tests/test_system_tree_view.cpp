// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree: its places and folders, the selection and its reports,
// the right-click menu, renaming in place, and following the disk.
#include "platform/base/file_name.h"
#include "platform/base/folder_reader.h"
#include "platform/files/system_tree_model.h"
#include "platform/files/system_tree_view.h"
#include "tests/fixtures/error_boxes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

// Drives the folder tree on screen against real folders in a temporary home. Each test lays out
// its folders on the disk, builds a Shown, which holds a fresh tree, its model and a count of its
// selection reports, and then acts through the tree or straight on the disk. The model reads
// folders and notices changes while events run, so helpers and checks that depend on it wait
// instead of looking once. All tests share the one home directory, which is emptied before each of
// them, so none may rely on what another left there.
class TestSystemTreeView : public QObject {
    Q_OBJECT

private:
    // One tree on show with what the tests look at. Members are built in the order they stand, and
    // both the model pointer and the spy need the tree to be there, so the tree must stay first.
    struct Shown {
        TSystemTreeView tree{nullptr};
        TSystemTreeModel* model = tree.Model();
        // Listens from the start, so a count covers everything since construction unless a test
        // clears it.
        QSignalSpy changes{&tree, &TSystemTreeView::OnChange};
        Shown()
        {
            // A click needs a row with a place on the viewport, so the tree gets a size and is
            // shown.
            tree.resize(300, 400);
            tree.show();
        }
        // Row 0 is the home folder; the places are children of the virtual item, not of the
        // model's root.
        QModelIndex Place(int row) const { return model->index(row, 0, model->Desktop()); }
        QModelIndex Home() const { return Place(0); }
        QStringList Names(const QModelIndex& parent) const
        {
            QStringList names;
            for (int row = 0; row < model->rowCount(parent); ++row)
                names << model->index(row, 0, parent).data().toString();
            return names;
        }
        // Opens a branch and waits until it has been read.
        QModelIndex Child(const QModelIndex& parent, const QString& name)
        {
            // Expanding is what sets off the reading of the branch, and the names turn up only
            // later, while events run. A name that never comes gives an invalid index once the
            // wait runs out, so a caller that needs the item checks for that.
            tree.expand(parent);
            QModelIndex found;
            (void)QTest::qWaitFor([&] {
                const int row = int(Names(parent).indexOf(name));
                // Looked up afresh at each try, as rows may come in or move while the branch is
                // being read.
                found = row < 0 ? QModelIndex() : model->index(row, 0, parent);
                return found.isValid();
            });
            return found;
        }
        // A right-click on an item; the menu's entries as shown, "-" for a
        // disabled one, and the entry named in choose is then chosen.
        QStringList RightClick(const QModelIndex& index, const QString& choose = {})
        {
            // An item outside the viewport has no point that could be clicked, so it is brought
            // into view before its rectangle is asked for.
            tree.scrollTo(index);
            const QPoint at = tree.visualRect(index).center();
            QStringList entries;
            // The menu opens in a loop of its own; look for it from there.
            QTimer poll;
            poll.start(5);
            // Captures locals by reference. That holds because the event below is sent, not
            // posted: the menu's loop has ended before this function returns, and the timer goes
            // with it.
            connect(&poll, &QTimer::timeout, &tree, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                // The timer may fire before the menu is up; the next tick looks again.
                if (!menu || !menu->isVisible())
                    return;
                // One look is enough: a further tick would append the entries a second time.
                poll.stop();
                // Taken while the menu is still open, which shows whether the selection came
                // before the menu or only after it.
                selectionAtMenu = tree.Selection();
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        entries << (action->isEnabled() ? action->text() : "-");
                for (QAction* action : menu->actions())
                    if (!choose.isEmpty() && action->text() == choose) {
                        // Return triggers the active entry, so the wanted one is made active
                        // first, as the arrow keys would do.
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                // With nothing chosen the menu still has to close, or its loop would not end and
                // the call that opened it would not come back.
                QTest::keyClick(menu, Qt::Key_Escape);
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree.viewport(), &event);
            return entries;
        }
        // Types a name into the open in-place editor and presses Enter.
        bool TypeName(const QString& name)
        {
            QLineEdit* editor = nullptr;
            // The editor may open only after the menu has closed and, for a new folder, after its
            // parent has been read, hence the wait. False means that no editor came.
            if (!QTest::qWaitFor(
                    [&] { return (editor = tree.findChild<QLineEdit*>()) != nullptr; }))
                return false;
            editor->setText(name);
            QTest::keyClick(editor, Qt::Key_Return);
            return true;
        }
        // The selected path as it was when RightClick found the menu open.
        QString selectionAtMenu;
    };

    // Stands in for the user's home in all tests; the directory is removed when the test object
    // goes.
    QTemporaryDir home_;

    // Also for a name QDir cannot take, one that is not UTF-8.
    static void MakeFolder(const QString& path)
    {
        // The path goes to the system as bytes, since QDir would encode the name anew. A failed
        // check here leaves only this helper: the test is marked as failed but runs on.
        QCOMPARE(::mkdir(FileNameBytes(path).constData(), 0777), 0);
    }

    QString HomePath(const QString& name = {}) const
    {
        // An empty name gives the home itself, which the rows with an empty path count on.
        return name.isEmpty() ? home_.path() : home_.filePath(name);
    }

private slots:
    void initTestCase()
    {
        // Set before the first tree is made, so that the home place and the trash both lie in the
        // temporary folder and the user's own are left alone.
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", home_.filePath(".local/share").toLocal8Bit());
    }
    void init()
    {
        // Removes the directory itself too, so it is made again under the same path, the one the
        // environment already names.
        QDir(home_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(home_.path()));
    }

    void aVirtualRootHoldsThePlaces()
    {
        QVERIFY(QDir(HomePath()).mkdir("Desktop"));
        Shown shown;
        QCOMPARE(shown.model->rowCount(), 1);
        const QModelIndex desktop = shown.model->Desktop();
        QCOMPARE(shown.model->Path(desktop), QString());
        QVERIFY(shown.tree.isExpanded(desktop));
        QStringList paths;
        for (int row = 0; row < shown.model->rowCount(desktop); ++row)
            paths << shown.model->Path(shown.Place(row));
        // Only the first three are compared: what follows them may differ from one machine to the
        // next.
        QCOMPARE(paths.mid(0, 3), (QStringList{HomePath(), HomePath("Desktop"), "/"}));
        QCOMPARE(shown.Names(desktop).mid(0, 3), (QStringList{"Home", "Desktop", "File System"}));
        QVERIFY(!shown.Place(0).data(Qt::DecorationRole).value<QIcon>().isNull());
        // Nothing is selected at the start.
        QCOMPARE(shown.tree.Selection(), QString());
        QVERIFY(!shown.tree.Selected().isValid());
    }

    void foldersOnlyHiddenOnesToo()
    {
        for (const char* name : {"b", "A", ".hidden", "c/inner"})
            QVERIFY(QDir(HomePath()).mkpath(name));
        // Opening for writing creates the file, which must not turn up among the folders.
        QFile(HomePath("song.mid")).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(HomePath("A"), HomePath("to A")));
        // A link to itself, which resolves to nothing; the next one points to a name that does not
        // exist. Neither may be listed, while the link to a real folder is.
        QVERIFY(QFile::link(HomePath("loop"), HomePath("loop")));
        QVERIFY(QFile::link(HomePath("nowhere"), HomePath("broken")));
        Shown shown;
        // Waits until the branch has been read, so that the list compared next is the whole one.
        shown.Child(shown.Home(), "A");
        QCOMPARE(shown.Names(shown.Home()), (QStringList{".hidden", "A", "b", "c", "to A"}));
        const QModelIndex c = shown.Child(shown.Home(), "c");
        QCOMPARE(shown.model->Path(shown.Child(c, "inner")), HomePath("c/inner"));

        // Until read, a folder offers to open; read and empty, it does not.
        const QModelIndex b = shown.Child(shown.Home(), "b");
        QVERIFY(shown.model->hasChildren(b));
        shown.tree.expand(b);
        QTRY_VERIFY(!shown.model->hasChildren(b));
    }

    void everyChangeOfTheSelectionIsReported()
    {
        QVERIFY(QDir(HomePath()).mkpath("music/rock"));
        Shown shown;
        const QModelIndex music = shown.Child(shown.Home(), "music");
        QTest::mouseClick(shown.tree.viewport(), Qt::LeftButton, {},
                          shown.tree.visualRect(music).center());
        QCOMPARE(shown.changes.count(), 1);
        QCOMPARE(shown.tree.Selection(), HomePath("music"));

        // The music folder is the first row under Home, so one step up lands on Home.
        QTest::keyClick(&shown.tree, Qt::Key_Up);
        QCOMPARE(shown.changes.count(), 2);
        QCOMPARE(shown.tree.Selection(), HomePath());

        // The tree's own change: collapsing the branch that holds the
        // selection selects the branch.
        shown.tree.Select(shown.Child(music, "rock"));
        QCOMPARE(shown.changes.count(), 3);
        // Two levels lie between the collapsed branch and the selection, yet it makes one report:
        // the count goes from 3 to 4.
        shown.tree.collapse(shown.Home());
        QCOMPARE(shown.changes.count(), 4);
        QCOMPARE(shown.tree.Selection(), HomePath());

        // The virtual item has no path.
        shown.tree.Select(shown.model->Desktop());
        QCOMPARE(shown.changes.count(), 5);
        QCOMPARE(shown.tree.Selection(), QString());
    }

    void rightClickSelectsThenOffersTheFolderMenu()
    {
        QVERIFY(QDir(HomePath()).mkdir("music"));
        Shown shown;
        const QModelIndex music = shown.Child(shown.Home(), "music");
        const QStringList entries = shown.RightClick(music);
        QCOMPARE(shown.selectionAtMenu, HomePath("music"));
        // The right-click's own selection is the one change; closing the menu without a choice
        // adds none.
        QCOMPARE(shown.changes.count(), 1);
        QCOMPARE(entries,
                 (QStringList{"Open in File Manager", "New Folder", "Rename", "Move to Trash"}));
        // A place is not renamed or thrown away; the virtual item offers nothing.
        QCOMPARE(shown.RightClick(shown.Home()),
                 (QStringList{"Open in File Manager", "New Folder", "-", "-"}));
        QCOMPARE(shown.RightClick(shown.model->Desktop()), (QStringList{"-", "-", "-", "-"}));
    }

    void newFolderIsNamedInPlace_data()
    {
        // In a folder not read yet, the new item can be edited only once the reading has brought
        // it in, and the older sub-folder must be listed beside it.
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("in a folder already read") << true;
        QTest::newRow("in a folder not read yet") << false;
    }
    void newFolderIsNamedInPlace()
    {
        QFETCH(bool, readFirst);
        QVERIFY(QDir(HomePath()).mkpath("music/old"));
        Shown shown;
        const QModelIndex music = shown.Child(shown.Home(), "music");
        if (readFirst)
            shown.Child(music, "old");
        shown.RightClick(music, "New Folder");
        QVERIFY(shown.TypeName("Songs"));
        // Names sort without regard to case: by character code the capital S would come before the
        // small o.
        QTRY_COMPARE(shown.Names(music), (QStringList{"old", "Songs"}));
        QVERIFY(QFileInfo(HomePath("music/Songs")).isDir());
        // The name typed replaces the one the folder was first given; no second folder may be left
        // over.
        QVERIFY(!QFileInfo::exists(HomePath("music/New Folder")));
    }

    void renamingInPlaceRenamesTheFolder()
    {
        QVERIFY(QDir(HomePath()).mkpath("b/inner"));
        QVERIFY(QDir(HomePath()).mkdir("c"));
        Shown shown;
        const QModelIndex b = shown.Child(shown.Home(), "b");
        shown.RightClick(b, "Rename");
        QVERIFY(shown.TypeName("d"));
        // The new name sorts after c, so the row has to move: b, c becomes c, d.
        QTRY_COMPARE(shown.Names(shown.Home()), (QStringList{"c", "d"}));
        QVERIFY(QFileInfo(HomePath("d/inner")).isDir());
        // The right-click had selected the folder, and the selection goes with it to its new name.
        QCOMPARE(shown.tree.Selection(), HomePath("d"));

        // A folder above the selection: the selection is the same folder
        // under its new path, and that is a change too.
        const QModelIndex d = shown.Child(shown.Home(), "d");
        // The folder was looked up again under its new name, as the rename had moved its row.
        shown.tree.Select(shown.Child(d, "inner"));
        shown.changes.clear();
        shown.tree.edit(d);
        QVERIFY(shown.TypeName("a"));
        QTRY_COMPARE(shown.tree.Selection(), HomePath("a/inner"));
        // The path changed once, from d/inner to a/inner, so a loss of the selection in between,
        // followed by its return, would show as extra reports.
        QCOMPARE(shown.changes.count(), 1);
        QCOMPARE(shown.Names(shown.Home()), (QStringList{"a", "c"}));
    }

    // A folder whose name is not UTF-8 shows U+FFFD for each byte that is
    // not, with a folder's icon, and leads to its own bytes; renamed in
    // place, it takes the name typed, and left as it shows, it keeps its own.
    void aFolderNotInUtf8IsShownAndRenamed()
    {
        // The last byte starts a sequence in UTF-8 that nothing completes, so the name cannot be
        // decoded as it stands.
        const QString odd = PathInFolder(HomePath(), FileNameFromBytes("caf\xe9"));
        MakeFolder(odd);
        MakeFolder(odd + "/inner");
        QVERIFY(QDir(HomePath()).mkdir("plain"));
        Shown shown;
        const QString shownName = QString::fromUtf8("caf\uFFFD");
        const QModelIndex folder = shown.Child(shown.Home(), shownName);
        QVERIFY(folder.isValid());
        QCOMPARE(shown.model->Path(folder), odd);
        // Icons cannot be compared with each other, so both are drawn at the same size and the
        // pictures compared.
        const auto picture = [](const QModelIndex& index) {
            return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
        };
        QCOMPARE(picture(folder), picture(shown.Child(shown.Home(), "plain")));
        QVERIFY(shown.Child(folder, "inner").isValid());

        shown.tree.edit(folder);
        // Enter on the unchanged text. Taken for a rename, it would write the replacement
        // character itself to the disk, and the folder's own bytes would be lost.
        QVERIFY(shown.TypeName(shownName));
        QVERIFY(IsFolder(odd + "/inner"));
        QCOMPARE(shown.Names(shown.Home()), (QStringList{shownName, "plain"}));

        shown.tree.edit(folder);
        QVERIFY(shown.TypeName(QString::fromUtf8("Café")));
        QTRY_COMPARE(shown.Names(shown.Home()), (QStringList{QString::fromUtf8("Café"), "plain"}));
        QVERIFY(QFileInfo(HomePath(QString::fromUtf8("Café/inner"))).isDir());
        QVERIFY(!EntryExists(odd));
    }

    void aRenameThatFailsShowsWhyAndKeepsTheName_data()
    {
        // The expected texts are the system's messages for EEXIST and EINVAL, closed with a full
        // stop.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        // Both folders are empty, and a plain rename() would replace an empty folder without a
        // word, so the refusal has to be made on purpose.
        QTest::newRow("a folder of that name") << "taken"
                                               << "File exists.";
        // The tree does not list files, so the user cannot see what is in the way, but the name is
        // taken all the same.
        QTest::newRow("a file of that name") << "song.mid"
                                             << "File exists.";
        QTest::newRow("a separator") << "a/b"
                                     << "Invalid argument.";
        QTest::newRow("a dot") << "."
                               << "Invalid argument.";
    }
    void aRenameThatFailsShowsWhyAndKeepsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QVERIFY(QDir(HomePath()).mkpath("old"));
        QVERIFY(QDir(HomePath()).mkpath("taken"));
        QFile(HomePath("song.mid")).open(QIODevice::WriteOnly);
        Shown shown;
        ErrorBoxes errors;
        const QModelIndex old = shown.Child(shown.Home(), "old");
        shown.tree.edit(old);
        QVERIFY(shown.TypeName(name));
        // The whole list is compared, so a second box for the same failure would fail the test as
        // well.
        QTRY_COMPARE(errors.texts, QStringList{error});
        QCOMPARE(shown.Names(shown.Home()), (QStringList{"old", "taken"}));
        QVERIFY(QFileInfo(HomePath("old")).isDir());
    }

    void moveToTrash_data()
    {
        // Held as bytes, so that a row can carry a name that is not UTF-8.
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("a name in UTF-8") << QByteArray("junk");
        QTest::newRow("a name not in UTF-8") << QByteArray("jun\xeb");
    }
    void moveToTrash()
    {
        QFETCH(QByteArray, name);
        const QString junk = PathInFolder(HomePath(), FileNameFromBytes(name));
        MakeFolder(junk);
        MakeFolder(junk + "/inner");
        QVERIFY(QDir(HomePath()).mkdir("kept"));
        Shown shown;
        // The tree is searched by the name as shown, while the checks on the disk use the name's
        // own bytes.
        shown.RightClick(shown.Child(shown.Home(), ShownFileName(FileNameFromBytes(name))),
                         "Move to Trash");
        // Compared without a wait: the row must be gone by the time the menu's action is done.
        QCOMPARE(shown.Names(shown.Home()), QStringList{"kept"});
        QVERIFY(!EntryExists(junk));
        // The folder arrives in the trash under the same bytes and with its contents.
        QVERIFY(
            IsFolder(HomePath(".local/share/Trash/files/") + FileNameFromBytes(name) + "/inner"));
        // It was selected by the right-click: the folder above takes over.
        QCOMPARE(shown.tree.Selection(), HomePath());
    }

    void theSelectedFolderFollowsItsSubFolders_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("a name in UTF-8") << QByteArray("music");
        QTest::newRow("a name not in UTF-8") << QByteArray("m\xfcsic");
    }
    void theSelectedFolderFollowsItsSubFolders()
    {
        QFETCH(QByteArray, name);
        const QString music = PathInFolder(HomePath(), FileNameFromBytes(name));
        MakeFolder(music);
        MakeFolder(music + "/old");
        Shown shown;
        const QModelIndex folder =
            shown.Child(shown.Home(), ShownFileName(FileNameFromBytes(name)));
        // Reads the branch first, so that what follows is a change to a list already there, not
        // its first reading.
        shown.Child(folder, "old");
        shown.tree.Select(folder);
        // Made straight on the disk, with nothing told to the tree, which has to notice by itself.
        MakeFolder(music + "/new");
        QTRY_COMPARE(shown.Names(folder), (QStringList{"new", "old"}));
        QCOMPARE(::rmdir(FileNameBytes(music + "/old").constData()), 0);
        QTRY_COMPARE(shown.Names(folder), QStringList{"new"});
    }

    void aVanishedSelectionGoesToTheNearestFolderAbove_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("the folder itself") << "a/b/c"
                                           << "a/b";
        // With a gone, neither a/b nor a is left to select, so the selection climbs from a/b/c to
        // the home folder.
        QTest::newRow("with the folders above it") << "a"
                                                   << "";
    }
    void aVanishedSelectionGoesToTheNearestFolderAbove()
    {
        QFETCH(QString, removed);
        QFETCH(QString, selected);
        QVERIFY(QDir(HomePath()).mkpath("a/b/c"));
        Shown shown;
        // Opened level by level, since a folder can be found only once the one above it has been
        // read.
        shown.tree.Select(shown.Child(shown.Child(shown.Child(shown.Home(), "a"), "b"), "c"));
        shown.changes.clear();
        QVERIFY(QDir(HomePath(removed)).removeRecursively());
        QTRY_COMPARE(shown.tree.Selection(), HomePath(selected));
        // However many levels vanish, the selection moves once: no report for a folder on the way
        // up that is itself gone.
        QCOMPARE(shown.changes.count(), 1);
        QVERIFY(!shown.Names(shown.Home()).contains(removed));
    }

    void linksBackAreLeaves_data()
    {
        QTest::addColumn<QString>("target");  // as the link holds it
        QTest::addColumn<QString>("leadsTo"); // under home
        QTest::addColumn<bool>("loop");
        QTest::newRow("to the folder it is in") << "."
                                                << "music" << true;
        QTest::newRow("to the folder above") << ".."
                                             << "" << true;
        QTest::newRow("to the file system's root") << "/"
                                                   << "/" << true;
        QTest::newRow("to a folder elsewhere") << "../other"
                                               << "other" << false;
    }
    // A link back into its own branch is the folder it leads to, in its
    // place and without sub-folders; opening it changes nothing. Opened
    // again and again it would hold its branch again, without end.
    void linksBackAreLeaves()
    {
        QFETCH(QString, target);
        QFETCH(QString, leadsTo);
        QFETCH(bool, loop);
        QVERIFY(QDir(HomePath()).mkpath("music/old"));
        QVERIFY(QDir(HomePath()).mkpath("other/inside"));
        // The link holds the target just as given, so a relative one counts from the music folder,
        // where the link lies: ".." is the home folder and "../other" its neighbour.
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(HomePath("music/link")).constData()),
                 0);
        Shown shown;
        const QModelIndex music = shown.Child(shown.Home(), "music");
        const QModelIndex link = shown.Child(music, "link");
        QVERIFY(link.isValid());
        shown.tree.Select(link);
        // The selection is the path of the link, not of its target, so both sides are resolved
        // before they are compared.
        QCOMPARE(
            QFileInfo(shown.tree.Selection()).canonicalFilePath(),
            QFileInfo(leadsTo.startsWith('/') ? leadsTo : HomePath(leadsTo)).canonicalFilePath());
        shown.changes.clear();
        if (loop) {
            shown.tree.expand(link);
            QVERIFY(!shown.model->hasChildren(link));
            QCOMPARE(shown.model->rowCount(link), 0);
        } else {
            // A link that leads out of its branch cannot repeat it, so it opens like any folder.
            QVERIFY(shown.Child(link, "inside").isValid());
        }
        // Opening the link must not swap the selected path for the one it leads to.
        QCOMPARE(shown.tree.Selection(), HomePath("music/link"));
        QCOMPARE(shown.changes.count(), 0);
    }

    void aSelectionRenamedElsewhereShowsTheNewName()
    {
        QVERIFY(QDir(HomePath()).mkpath("music/old"));
        Shown shown;
        const QModelIndex music = shown.Child(shown.Home(), "music");
        shown.tree.Select(shown.Child(music, "old"));
        QVERIFY(QDir(HomePath("music")).rename("old", "new"));
        // Unlike a rename made in the tree, one made elsewhere does not carry the selection along:
        // the old path is gone, so the folder above is selected, and the new name is merely
        // listed.
        QTRY_COMPARE(shown.tree.Selection(), HomePath("music"));
        QTRY_COMPARE(shown.Names(music), QStringList{"new"});
    }
};

// The class has its Q_OBJECT in a source file, so moc's output is included after it; it holds the
// meta-object through which the test slots are found.
QTEST_MAIN(TestSystemTreeView)
#include "test_system_tree_view.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The Open Files window as the user meets it: its layout and outline, its two
// modes, and what OK, Cancel, Add, Delete, Add All, Clear, the file types and
// the folder tree do to the file list, the play list and the player; and bad
// input: folders that cannot be entered or vanish, link loops, broken links,
// odd file names, and buttons pressed with nothing selected.
#include "open_files/form2.h"
#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/controls/access_btn.h"
#include "platform/controls/image.h"
#include "platform/controls/image_button.h"
#include "platform/files/file_list_box.h"
#include "platform/files/filter_combo_box.h"
#include "platform/files/system_tree_model.h"
#include "platform/files/system_tree_view.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "platform/window/drag_band.h"
#include "tests/fixtures/error_boxes.h"
#include "tests/fixtures/media_files.h"
#include "tests/fixtures/player_windows.h"
#include "tests/fixtures/pointer.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Drives a TForm2, made together with its main window by PlayerWindows, against real files in a
// temporary folder that init() empties and makes current before each test. Files are created
// through home_, while paths expected back from the file list start with folder_. Some tests call
// the form's click handlers directly; others act inside the modal loop through ShowAndDo, whose
// answer tells how the window closed. Methods ending in _data supply the rows that the test of the
// same name fetches, and TModalResult is declared a metatype here so that it can be such a column.
Q_DECLARE_METATYPE(TModalResult)

class TestOpenFiles : public QObject {
    Q_OBJECT

private:
    // Makes an empty file, or empties one that exists. If the open fails, the test is marked
    // failed, but the macro returns from this helper only and the caller runs on.
    static void Touch(const QString& path)
    {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    }

    // The tree's home folder item, the test's own folder.
    static QModelIndex Home(TForm2& form)
    {
        // The first row under the desktop item is the home folder. It is the test's own folder
        // only because HOME was set before the form was built.
        TSystemTreeModel* model = form.SystemTreeView1->Model();
        return model->index(0, 0, model->Desktop());
    }
    // A sub-folder's item, once the tree has read its parent.
    static QModelIndex Child(TForm2& form, const QModelIndex& parent, const QString& name)
    {
        TSystemTreeModel* model = form.SystemTreeView1->Model();
        // Expanding makes the tree read the parent's sub-folders, which may arrive only as events
        // are handled. So the rows are polled while the event loop turns, until the name appears
        // or the wait times out; the index returned is then invalid.
        form.SystemTreeView1->expand(parent);
        QModelIndex found;
        (void)QTest::qWaitFor([&] {
            // The search starts afresh on every pass, because rows may have been added since the
            // last one. It compares the text shown, so of two rows that look alike the later one
            // is taken.
            for (int row = 0; row < model->rowCount(parent); ++row)
                if (model->index(row, 0, parent).data().toString() == name)
                    found = model->index(row, 0, parent);
            return found.isValid();
        });
        return found;
    }
    // The user picks a file type from the box's drop-down list.
    static void PickFileType(TForm2& form, int position)
    {
        // Position counts from 0 in the box's list: 1 is "Wave Audio Files" and 3 is "CD Audio
        // Files". The choice is made in the opened list and confirmed with Return, since setting a
        // QComboBox's index from code does not send the signal that a user's choice sends.
        TFilterComboBox* box = form.FilterComboBox1;
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(position, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
    }
    // Sends a real mouse press and release to the button's centre, so the button itself decides
    // whether to react. Calls such as AccessBtn3Click() go past that decision straight to the
    // handler.
    static void Click(TAccessBtn* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void SelectFile(TForm2& form, const QString& name)
    {
        // The position in Entries() is used as the list's row, so both must have the same order. A
        // missing name returns at the check, before indexOf's -1 could reach item().
        const QStringList entries = form.FileListBox1->Entries();
        QVERIFY2(entries.contains(name), qPrintable(name));
        form.FileListBox1->item(int(entries.indexOf(name)))->setSelected(true);
    }
    static QStringList PlayList(TForm2& form)
    {
        // Copies the entries so that a single QCOMPARE covers order, number and duplicates.
        QStringList entries;
        for (int i = 0; i < form.PlayListEntries().Count(); ++i)
            entries << form.PlayListEntries().At(i);
        return entries;
    }
    // Shows the window modally, does what the user does, and answers how it
    // closed; a window still open after that is cancelled by the test.
    static TModalResult ShowAndDo(TForm2& form, std::function<void()> act)
    {
        // Stays false when act closed the window itself, and then ShowModal's own result is passed
        // on.
        bool stillOpen = false;
        // The timer fires only once ShowModal runs its event loop, so act meets a window that is
        // already shown. The captured locals stay alive because ShowModal does not return before
        // the window is done.
        QTimer::singleShot(0, &form, [&] {
            act();
            stillOpen = form.isVisible();
            if (stillOpen)
                form.SetModalResult(mrNone);
        });
        const TModalResult result = form.ShowModal();
        // mrNone tells the caller that nothing done in act closed the window, whatever ShowModal
        // answered.
        return stillOpen ? mrNone : result;
    }

    // The tests run as root may: folder permissions bind the user only once
    // the powers to override them are given up, by this thread and every
    // thread it starts from now on.
    static void GiveUpRootsFolderPowers()
    {
        // Process id 0 means the calling thread. Version 3 of the interface spreads the
        // capabilities over two 32-bit words, hence an array rather than one struct.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        // Both capabilities have numbers below 32, so both bits lie in the first word. The other
        // effective powers are kept. The result of the call is not looked at: the test that
        // depends on permissions probes them itself and skips if they do not bind.
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header, data);
    }

    // Removed with its contents when the test object is destroyed. Its path may contain a symbolic
    // link, for example in the system's temporary folder, and can then differ from folder_, so the
    // two are not interchangeable in comparisons.
    QTemporaryDir home_;
    QString folder_; // the home folder as the file list reports it

private slots:
    void initTestCase()
    {
        // Comes before any window is made, because a thread that is already running would keep its
        // powers.
        GiveUpRootsFolderPowers();
        // The tree's home item leads into the test's own folders.
        qputenv("HOME", home_.path().toLocal8Bit());
        // The folder has to exist at this point, as canonicalFilePath() answers an empty string
        // for a path that does not.
        folder_ = QFileInfo(home_.path()).canonicalFilePath();
    }
    void init()
    {
        // A folder left without permissions is made removable again.
        for (const QFileInfo& entry :
             QDir(home_.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(entry.filePath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // This removes the home folder itself and not just its contents, so it is made again at
        // the same path.
        QDir(home_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(home_.path()));
        // The process must enter the new folder: the one it was in may have just been removed, or
        // a test may have left it elsewhere, such as in "/". The file list of the next form opens
        // in the current folder.
        QDir::setCurrent(home_.path());
    }

    void controlsInCreationOrderAtTheirPlaces()
    {
        PlayerWindows windows;
        TForm2& form = windows.form2;
        QCOMPARE(form.size(), QSize(484, 311));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Listed in the order in which the form has to create its children, each with its place in
        // window coordinates; the loop below checks both.
        const QList<QPair<QWidget*, QRect>> controls = {
            {form.Image1, {0, 0, 483, 311}},
            {form.Label1, {16, 14, 61, 13}},
            {form.AccessBtn1, {90, 285, 62, 15}},
            {form.AccessBtn2, {16, 285, 62, 15}},
            {form.AccessBtn3, {192, 285, 55, 15}},
            {form.AccessBtn4, {256, 285, 57, 15}},
            {form.AccessBtn5, {328, 285, 59, 15}},
            {form.AccessBtn6, {392, 285, 55, 15}},
            {form.ListBox1, {226, 200, 241, 73}},
            {form.FilterComboBox1, {96, 10, 169, 21}},
            {form.SystemTreeView1, {16, 54, 209, 220}},
            {form.FileListBox1, {226, 54, 241, 143}},
        };
        // Starting at -1 also catches a control that is not a direct child of the form: indexOf
        // then gives -1, which is not greater than previous.
        int previous = -1;
        for (const auto& [control, geometry] : controls) {
            QCOMPARE(control->geometry(), geometry);
            const int stacked = int(form.children().indexOf(control));
            QVERIFY(stacked > previous);
            previous = stacked;
        }
        QCOMPARE(form.Label1->text(), QString("Open Files"));
        QVERIFY(form.Label1->font().bold());
        // The bold caption has to fit the label's 61 pixels, or its end would be cut off.
        QVERIFY(form.Label1->fontMetrics().horizontalAdvance(form.Label1->text())
                <= form.Label1->width());
        // Row height can be measured only on an existing item, so each list is given one. The
        // names need not belong to real files.
        form.ListBox1->addItem("/a.mid");
        QCOMPARE(form.ListBox1->visualItemRect(form.ListBox1->item(0)).height(), 13);
        form.FileListBox1->addItem("a.mid");
        QCOMPARE(form.FileListBox1->visualItemRect(form.FileListBox1->item(0)).height(), 13);
        const QList<QPair<TAccessBtn*, QString>> captions = {
            {form.AccessBtn1, "Cancel"}, {form.AccessBtn2, "OK"},      {form.AccessBtn3, "Add"},
            {form.AccessBtn4, "Delete"}, {form.AccessBtn5, "Add All"}, {form.AccessBtn6, "Clear"}};
        for (const auto& [button, caption] : captions) {
            QCOMPARE(button->Caption(), caption);
            // Bold is expected on Cancel and OK and refused on the other four.
            QCOMPARE(button->font().bold(), button == form.AccessBtn1 || button == form.AccessBtn2);
        }
        QStringList types;
        for (int i = 0; i < form.FilterComboBox1->count(); ++i)
            types << form.FilterComboBox1->itemText(i);
        // The order matters as well as the texts, since PickFileType chooses by position.
        QCOMPARE(types, (QStringList{"Midi Files", "Wave Audio Files", "Roland Midi Files",
                                     "CD Audio Files", "Video For Windows", "MPeg Video"}));
        QCOMPARE(form.FilterComboBox1->currentText(), QString("Midi Files"));
        QCOMPARE(form.FileListBox1->Mask(), QString("*.mid"));
        QCOMPARE(form.SystemTreeView1->indentation(), 19);
    }

    void outline_data()
    {
        // Points are in window coordinates, mostly in pairs on either side of an edge. At y 150, x
        // 3 is inside and x 2 is not. At x 400 the top edge lies lower than at x 200: y 5 is still
        // outside there, while y 2 is inside further left.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("inside");
        QTest::newRow("first point") << QPoint(10, 2) << true;
        QTest::newRow("top-left corner cut") << QPoint(4, 4) << false;
        QTest::newRow("left edge") << QPoint(3, 150) << true;
        QTest::newRow("left of the left edge") << QPoint(2, 150) << false;
        QTest::newRow("top edge, left part") << QPoint(200, 2) << true;
        QTest::newRow("above the top edge's step") << QPoint(400, 5) << false;
        QTest::newRow("below the step") << QPoint(400, 10) << true;
        QTest::newRow("bottom-right corner cut") << QPoint(479, 309) << false;
        QTest::newRow("right of the right edge") << QPoint(481, 150) << false;
    }
    void outline()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, inside);
        PlayerWindows windows;
        windows.form2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.form2));
        // The mask settles which points belong to the window, and the grabbed picture's alpha
        // settles what is painted. Each is checked against the same row, so that shape and picture
        // cannot drift apart.
        QCOMPARE(windows.form2.mask().contains(at), inside);
        QCOMPARE(qAlpha(windows.form2.grab().toImage().pixel(at)) != 0, inside);
    }

    void dragBand_data()
    {
        // The rows pin the band's limits: x 12 and y 49 still drag, while x 11 and y 50 do not. On
        // the right it reaches x 483, the last column of a window 484 wide.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("drags");
        QTest::newRow("top-left of the band") << QPoint(12, 8) << true;
        QTest::newRow("bottom row of the band") << QPoint(200, 49) << true;
        QTest::newRow("left of the band") << QPoint(11, 30) << false;
        QTest::newRow("below the band") << QPoint(200, 50) << false;
        QTest::newRow("right edge") << QPoint(483, 30) << true;
    }
    void dragBand()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, drags);
        // HitTest takes a screen position and the window's corner, so no window has to be shown.
        // With the corner at (300, 200), the point (12, 8) is passed as (312, 208); a test that
        // forgot to subtract the corner would fail.
        const QPoint window(300, 200);
        QCOMPARE(TForm2::HitTest(window + at, window) == HTCAPTION, drags);
    }

    void labelDragsAndFilterBoxOpens()
    {
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint before = form.pos();
        const QPoint label = form.Label1->geometry().center();
        // The events go to the native window rather than to the label, so that Qt delivers them by
        // position as it does for a real pointer. The label's centre, (46, 20), lies inside the
        // drag band.
        QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, label);
        QTest::mouseMove(form.windowHandle(), label + QPoint(30, 20));
        QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, label + QPoint(30, 20));
        QVERIFY(form.pos() != before);

        // The filter box covers y 10 to 30 and so also lies in the drag band. A click on it has to
        // open its list and leave the window where the drag put it.
        const QPoint dragged = form.pos();
        QTest::mouseClick(form.FilterComboBox1, Qt::LeftButton);
        QTRY_VERIFY(form.FilterComboBox1->view()->isVisible());
        form.FilterComboBox1->hidePopup();
        QCOMPARE(form.pos(), dragged);
    }

    void modeEntries_data()
    {
        QTest::addColumn<bool>("playList");
        QTest::newRow("single file") << false;
        QTest::newRow("play list") << true;
    }
    void modeEntries()
    {
        QFETCH(bool, playList);
        PlayerWindows windows;
        TForm2& form = windows.form2;
        // Set to the opposite of what is expected, so the later check passes only if entering the
        // mode really writes the flag.
        windows.form1.PlayListMode = !playList;
        form.ListBox1->addItems({"/old/a.mid", "/old/b.mid"});
        playList ? form.EnterPlayListMode() : form.EnterSingleFileMode();
        QCOMPARE(form.ListBox1->count(), 0);
        QCOMPARE(windows.form1.PlayListMode, playList);
        // The list has a grey background in single file mode and the application's usual one in
        // play list mode.
        QCOMPARE(form.ListBox1->palette().color(QPalette::Base),
                 playList ? QApplication::palette().color(QPalette::Base)
                          : QColor(0x80, 0x80, 0x80));
        // Add, Delete, Add All and Clear look disabled exactly when the mode is single file; OK
        // and Cancel, checked next, are idle in both modes.
        for (TAccessBtn* button :
             {form.AccessBtn3, form.AccessBtn4, form.AccessBtn5, form.AccessBtn6})
            QCOMPARE(button->Look() == alDisabled, !playList);
        for (TAccessBtn* button : {form.AccessBtn1, form.AccessBtn2})
            QCOMPARE(button->Look(), alIdle);

        // Emptied even when the window is then cancelled.
        form.ListBox1->addItem("/old/c.mid");
        playList ? form.EnterPlayListMode() : form.EnterSingleFileMode();
        QCOMPARE(ShowAndDo(form, [&] { Click(form.AccessBtn1); }), mrCancel);
        QCOMPARE(form.ListBox1->count(), 0);
    }

    void singleFileModeEditingButtonsIgnoreClicks()
    {
        Touch(home_.filePath("a.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterSingleFileMode();
        const TModalResult result = ShowAndDo(form, [&] {
            // The entries are put in after the mode was entered, since entering it empties the
            // list. With one entry and one file selected, each of the four buttons would have
            // something to change if it reacted.
            form.ListBox1->addItems({"/x/1.mid", "/x/2.mid"});
            form.ListBox1->item(0)->setSelected(true);
            SelectFile(form, "a.mid");
            for (TAccessBtn* button :
                 {form.AccessBtn3, form.AccessBtn4, form.AccessBtn5, form.AccessBtn6})
                Click(button);
        });
        QCOMPARE(result, mrNone);
        QCOMPARE(PlayList(form), (QStringList{"/x/1.mid", "/x/2.mid"}));
    }

    void okTestsThePlayListOnlyInPlayListMode_data()
    {
        QTest::addColumn<bool>("playList");
        QTest::addColumn<bool>("add");
        QTest::addColumn<TModalResult>("result");
        // With an empty play list OK answers mrCancel, and one added file turns that into mrOk. In
        // single file mode the empty list does not count, and OK answers mrOk even with no file
        // selected.
        QTest::newRow("play list, empty: as Cancel") << true << false << mrCancel;
        QTest::newRow("play list, one Add") << true << true << mrOk;
        QTest::newRow("single file, nothing selected") << false << false << mrOk;
    }
    void okTestsThePlayListOnlyInPlayListMode()
    {
        QFETCH(bool, playList);
        QFETCH(bool, add);
        QFETCH(TModalResult, result);
        Touch(home_.filePath("song.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        playList ? form.EnterPlayListMode() : form.EnterSingleFileMode();
        QCOMPARE(ShowAndDo(form,
                           [&] {
                               // The file exists in every row, so the rows differ only in mode and
                               // in whether it was added.
                               if (add) {
                                   SelectFile(form, "song.mid");
                                   Click(form.AccessBtn3);
                               }
                               Click(form.AccessBtn2);
                           }),
                 result);
    }

    void onlyButtonsAndTheWindowSystemClose()
    {
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        QCOMPARE(ShowAndDo(form,
                           [&] {
                               // In an ordinary QDialog, Escape rejects and Return presses the
                               // default button. Neither may close this window, whether the key
                               // goes to the form or to the file list.
                               QTest::keyClick(&form, Qt::Key_Escape);
                               QTest::keyClick(&form, Qt::Key_Return);
                               QTest::keyClick(&form, Qt::Key_Enter);
                               QTest::keyClick(form.FileListBox1, Qt::Key_Escape);
                               QTest::keyClick(form.FileListBox1, Qt::Key_Return);
                           }),
                 mrNone);
        // A close request from the window system counts as Cancel. The same form is shown a second
        // time here, after its first modal run.
        QCOMPARE(ShowAndDo(form, [&] { form.close(); }), mrCancel);
    }

    void buttonsComeBackIdle_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("clicked"); // else the window system closes the window
        QTest::newRow("OK clicked") << "OK" << true;
        QTest::newRow("Cancel clicked") << "Cancel" << true;
        QTest::newRow("Add under the pointer at closing") << "Add" << false;
    }
    void buttonsComeBackIdle()
    {
        QFETCH(QString, caption);
        QFETCH(bool, clicked);
        PlayerWindows windows;
        TForm2& form = windows.form2;
        TAccessBtn* button = nullptr;
        // The rows name buttons by caption, so a caption must match exactly or button stays null.
        for (TAccessBtn* each : form.findChildren<TAccessBtn*>())
            if (each->Caption() == caption)
                button = each;
        // The main window has to be on screen, because the pointer is moved onto it after the form
        // has closed.
        windows.form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.form1));
        form.EnterPlayListMode();
        // Without an entry OK would answer mrCancel in play list mode, and the result expected
        // below would be wrong.
        form.ListBox1->addItem("/a.mid");
        const QPoint onButton = button->geometry().center();
        TAccessBtnLook pointedAt = alIdle;
        QCOMPARE(ShowAndDo(form,
                           [&] {
                               // The look is read before the window closes and checked afterwards.
                               // Without proof that the button was highlighted, finding it idle
                               // later would show nothing.
                               PointerEnters(form, onButton);
                               pointedAt = button->Look();
                               if (clicked)
                                   QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                                                     onButton);
                               else
                                   form.close();
                           }),
                 button == form.AccessBtn2 ? mrOk : mrCancel);
        QCOMPARE(pointedAt, alHover);

        // The pointer is on the main window when the window shows again.
        PointerEnters(windows.form1, windows.form1.PlayListBtn->geometry().center());
        // Starts as alHover so that the test fails if the lambda never gets to read the look.
        TAccessBtnLook shownAgain = alHover;
        ShowAndDo(form, [&] { shownAgain = button->Look(); });
        QCOMPARE(shownAgain, alIdle);
    }

    void addTwiceGivesTwoEqualEntries()
    {
        Touch(home_.filePath("song.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        // The earlier entry must stay first, which shows that Add appends.
        form.ListBox1->addItem("/before/first.mid");
        ShowAndDo(form, [&] {
            // One selection serves both clicks: Add neither drops the selection nor refuses a path
            // that is already in the list.
            SelectFile(form, "song.mid");
            Click(form.AccessBtn3);
            Click(form.AccessBtn3);
        });
        const QString song = folder_ + "/song.mid";
        QCOMPARE(PlayList(form), (QStringList{"/before/first.mid", song, song}));
        // The chosen file can still be read after the window has closed, and it is the bare name,
        // while the play list holds the full path.
        QCOMPARE(form.ChosenFileName(), QString("song.mid"));
    }

    void addInTheFileSystemRoot()
    {
        // The X's are replaced to make a unique name, and the suffix .mid lets the file pass the
        // list's mask. The file is deleted when this object goes out of scope.
        QTemporaryFile atRoot("/tunovar-XXXXXX.mid");
        if (!atRoot.open())
            QSKIP("the file system root is not writable here");
        const QString name = QFileInfo(atRoot.fileName()).fileName();
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.FileListBox1->SetDirectory("/");
        SelectFile(form, name);
        form.AccessBtn3Click();
        // A folder path that already ends in a slash must not get a second one: the entry is
        // "/name", not "//name".
        QCOMPARE(PlayList(form), QStringList{"/" + name});
        // Setting the list's directory moves the whole process there too; init() moves it back for
        // the next test.
        QCOMPARE(QDir::currentPath(), QString("/"));
    }

    void addAllTakesTheListedFilesInOrder()
    {
        // Created out of order on purpose. c.MID must be listed although the mask is "*.mid", and
        // d.wav must not.
        for (const char* name : {"b.mid", "A.mid", "c.MID", "d.wav"})
            Touch(home_.filePath(name));
        QVERIFY(QDir(home_.path()).mkdir("empty"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.ListBox1->addItem("/before/x.mid");
        ShowAndDo(form, [&] { Click(form.AccessBtn5); });
        // The entry /before/x.mid is gone: Add All replaces the play list instead of adding to it.
        QCOMPARE(PlayList(form),
                 (QStringList{folder_ + "/A.mid", folder_ + "/b.mid", folder_ + "/c.MID"}));

        form.SystemTreeView1->Select(Child(form, Home(form), "empty"));
        // With no files listed, replacing leaves the play list empty; the three entries from
        // before do not survive.
        form.AccessBtn5Click();
        QCOMPARE(PlayList(form), QStringList{});
    }

    void deleteRemovesTheSelectedEntryOnly()
    {
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.ListBox1->addItems({"/a.mid", "/b.mid", "/c.mid"});
        // Nothing is selected yet, so Delete has to leave all three entries alone.
        form.AccessBtn4Click();
        QCOMPARE(PlayList(form), (QStringList{"/a.mid", "/b.mid", "/c.mid"}));
        form.ListBox1->item(1)->setSelected(true);
        form.AccessBtn4Click();
        QCOMPARE(PlayList(form), (QStringList{"/a.mid", "/c.mid"}));
        // Clear needs no selection and takes out both entries that are left.
        form.AccessBtn6Click();
        QCOMPARE(PlayList(form), QStringList{});
    }

    void deleteLeavesNothingSelected_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << 0 << QStringList{"/b.mid", "/c.mid"};
        QTest::newRow("middle") << 1 << QStringList{"/a.mid", "/c.mid"};
        QTest::newRow("last") << 2 << QStringList{"/a.mid", "/b.mid"};
    }
    void deleteLeavesNothingSelected()
    {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.ListBox1->addItems({"/a.mid", "/b.mid", "/c.mid"});
        QStringList selected;
        ShowAndDo(form, [&] {
            QListWidget* list = form.ListBox1;
            // Item views take mouse events on their viewport, and visualItemRect uses the same
            // coordinates. A real click also makes the row current, and QListWidget moves the
            // current row to a neighbour when that row is removed; the neighbour must not end up
            // selected.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            Click(form.AccessBtn4);
            for (const QListWidgetItem* item : list->selectedItems())
                selected << item->text();
            // The second Delete must find nothing to remove. For the middle row, the first takes
            // /b.mid, and /a.mid and /c.mid have to outlast the second.
            Click(form.AccessBtn4);
        });
        QCOMPARE(selected, QStringList{});
        QCOMPARE(PlayList(form), left);
    }

    void cdAudioClosesAtOnceWithOk_data()
    {
        QTest::addColumn<bool>("playList");
        QTest::newRow("single file") << false;
        QTest::newRow("play list, empty") << true;
    }
    void cdAudioClosesAtOnceWithOk()
    {
        QFETCH(bool, playList);
        Touch(home_.filePath("song.mid"));
        Touch(home_.filePath("Track01.cda"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        playList ? form.EnterPlayListMode() : form.EnterSingleFileMode();
        QCOMPARE(ShowAndDo(form,
                           [&] {
                               // Selected first, so that the test can show the choice being lost
                               // when the list is read again for the new type.
                               SelectFile(form, "song.mid");
                               PickFileType(form, 3);
                           }),
                 mrOk);
        // Choosing CD audio closes the window with mrOk without any button, even when the play
        // list is empty and OK would have answered mrCancel. By then the device type is set and
        // the list shows only the .cda file, with nothing selected.
        QCOMPARE(windows.form1.MediaPlayer1->DeviceType(), dtCDAudio);
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"Track01.cda"});
        // The main window's read of the chosen file then fails.
        QVERIFY_THROWS_EXCEPTION(EListError, form.ChosenFileName());
    }

    void anotherTypeListsItsFilesAndStaysOpen()
    {
        for (const char* name : {"song.mid", "b.wav", "A.WAV"})
            Touch(home_.filePath(name));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        // Starts from the CD device, so that dtAutoSelect afterwards proves that choosing another
        // type changes it back.
        windows.form1.MediaPlayer1->SetDeviceType(dtCDAudio);
        form.EnterSingleFileMode();
        QCOMPARE(ShowAndDo(form,
                           [&] {
                               SelectFile(form, "song.mid");
                               PickFileType(form, 1);
                           }),
                 mrNone);
        QCOMPARE(windows.form1.MediaPlayer1->DeviceType(), dtAutoSelect);
        QCOMPARE(form.FilterComboBox1->currentText(), QString("Wave Audio Files"));
        QCOMPARE(form.FileListBox1->Entries(), (QStringList{"A.WAV", "b.wav"}));
        // Reading the folder again for the new type drops the earlier selection of song.mid.
        QVERIFY(form.FileListBox1->selectedItems().isEmpty());
    }

    void virtualTreeItemLeavesTheFileList()
    {
        QVERIFY(QDir(home_.path()).mkdir("music"));
        Touch(home_.filePath("music/x.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ShowAndDo(form, [&] {
            form.SystemTreeView1->Select(Child(form, Home(form), "music"));
            SelectFile(form, "x.mid");
            // The desktop item stands for no folder, so the tree's Selection() becomes empty while
            // the file list keeps both its folder and its selected file.
            form.SystemTreeView1->Select(form.SystemTreeView1->Model()->Desktop());
        });
        QCOMPARE(form.SystemTreeView1->Selection(), QString());
        QCOMPARE(form.FileListBox1->Directory(), folder_ + "/music");
        QCOMPARE(form.ChosenFileName(), QString("x.mid"));
    }

    void theShownFolderIsNotReadAgain()
    {
        QVERIFY(QDir(home_.path()).mkdir("other"));
        Touch(home_.filePath("old.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        TSystemTreeView* tree = form.SystemTreeView1;
        // Going by way of the desktop item leaves the list's directory unchanged. Coming back to
        // the home item therefore asks for the folder already shown, and new.mid, made in between,
        // does not appear.
        ShowAndDo(form, [&] {
            tree->Select(Home(form));
            Touch(home_.filePath("new.mid"));
            tree->Select(tree->Model()->Desktop());
            tree->Select(Home(form));
        });
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"old.mid"});
        // A detour through a different folder does change the directory, so returning reads the
        // home folder anew and finds both files.
        tree->Select(Child(form, Home(form), "other"));
        tree->Select(Home(form));
        QCOMPARE(form.FileListBox1->Entries(), (QStringList{"new.mid", "old.mid"}));
    }

    void centredFirstThenWhereLeft()
    {
        PlayerWindows windows;
        TForm2& form = windows.form2;
        QPoint first;
        ShowAndDo(form, [&] { first = form.frameGeometry().center(); });
        // The first showing centres the window in the part of the screen that panels and the like
        // leave free.
        QCOMPARE(first, form.screen()->availableGeometry().center());
        // Moved while hidden and off the centre, so a form that centred itself on every showing
        // would fail the comparison below.
        form.move(form.pos() + QPoint(-40, 25));
        const QPoint left = form.pos();
        QPoint second;
        ShowAndDo(form, [&] { second = form.pos(); });
        QCOMPARE(second, left);
    }

    void aFolderThatCannotBeEnteredChangesNothing_data()
    {
        // Kept as an int and turned back into QFile::Permissions when it is applied.
        QTest::addColumn<int>("permissions");
        QTest::newRow("no read, no search") << 0;
        // Search permission alone lets a process enter the folder but not list it; read permission
        // alone, the next row, gives the names but no entry. The list needs both, so all three
        // rows expect the same refusal.
        QTest::newRow("search only") << int(QFile::ExeOwner | QFile::WriteOwner);
        QTest::newRow("read only") << int(QFile::ReadOwner | QFile::WriteOwner);
    }
    void aFolderThatCannotBeEnteredChangesNothing()
    {
        QFETCH(int, permissions);
        QVERIFY(QDir(home_.path()).mkpath("locked"));
        Touch(home_.filePath("locked/inside.mid"));
        Touch(home_.filePath("here.mid"));
        // Done last, because a file could not be created in the folder once its permissions are
        // gone.
        QVERIFY(QFile::setPermissions(home_.filePath("locked"), QFile::Permissions(permissions)));
        // opendir tries the read permission and setCurrent the search permission. No row grants
        // both, so if both succeed the permissions have no effect on this process and the test
        // would prove nothing.
        if (DIR* readable = ::opendir(QFile::encodeName(home_.filePath("locked")).constData())) {
            ::closedir(readable);
            if (QDir::setCurrent(home_.filePath("locked")))
                QSKIP("folder permissions do not bind this process");
        }
        QDir::setCurrent(home_.path());
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ErrorBoxes errors;
        form.show();
        SelectFile(form, "here.mid");
        const QModelIndex locked = Child(form, Home(form), "locked");
        form.SystemTreeView1->Select(locked);
        // Comparing the whole list also checks that exactly one box appeared.
        QCOMPARE(errors.texts, QStringList{"Permission denied."});
        QCOMPARE(errors.captions, QStringList{TApplication::Instance().Title()});
        // Everything tied to the old folder must be untouched: the directory, the files listed,
        // the selected file and the process's current folder.
        QCOMPARE(form.FileListBox1->Directory(), folder_);
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"here.mid"});
        QCOMPARE(form.ChosenFileName(), QString("here.mid"));
        QCOMPARE(QDir::currentPath(), folder_);
        // The tree is not moved back, so after a refusal it points to the locked folder while the
        // list still shows the home folder.
        QCOMPARE(form.SystemTreeView1->Selected(), locked);
    }

    void aFolderRemovedWhileShown()
    {
        QVERIFY(QDir(home_.path()).mkdir("shown"));
        Touch(home_.filePath("shown/a.mid"));
        // Made current before the windows exist, so that the file list opens in it.
        QDir::setCurrent(home_.filePath("shown"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ErrorBoxes errors;
        form.EnterPlayListMode();
        form.show();
        SelectFile(form, "a.mid");
        form.AccessBtn3Click();
        QVERIFY(QDir(home_.filePath("shown")).removeRecursively());
        // Choosing another type makes the list read its folder again, which now fails. The old
        // contents stay, so a.mid remains listed under the wave type, and the play list keeps its
        // entry.
        PickFileType(form, 1);
        QCOMPARE(errors.texts, QStringList{"No such file or directory."});
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"a.mid"});
        QCOMPARE(form.FileListBox1->Directory(), folder_ + "/shown");
        QCOMPARE(PlayList(form), QStringList{folder_ + "/shown/a.mid"});
    }

    void aFolderRemovedWhileSelected()
    {
        QVERIFY(QDir(home_.path()).mkdir("music"));
        Touch(home_.filePath("music/a.mid"));
        Touch(home_.filePath("home.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ErrorBoxes errors;
        form.show();
        form.SystemTreeView1->Select(Child(form, Home(form), "music"));
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"a.mid"});
        QVERIFY(QDir(home_.filePath("music")).removeRecursively());
        // The tree selects the folder above, and the list follows it.
        QTRY_COMPARE(form.FileListBox1->Directory(), folder_);
        // The tree answers with the path as HOME gave it, the file list with the canonical one,
        // hence home_.path() here and folder_ above.
        QCOMPARE(form.SystemTreeView1->Selection(), home_.path());
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"home.mid"});
        QCOMPARE(QDir::currentPath(), folder_);
        QCOMPARE(errors.texts, QStringList{});
    }

    void linkLoops()
    {
        QVERIFY(QDir(home_.path()).mkdir("music"));
        // QFile::link takes the target first and the link's name second: "up", inside music, leads
        // back to music, and self.mid leads to itself.
        QVERIFY(QFile::link(home_.filePath("music"), home_.filePath("music/up")));
        QVERIFY(QFile::link(home_.filePath("self.mid"), home_.filePath("self.mid")));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ErrorBoxes errors;
        form.EnterPlayListMode();
        form.show();
        // A link to itself is no folder: listed as a file, added as one.
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"self.mid"});
        QCOMPARE(form.SystemTreeView1->Model()->rowCount(Home(form)), 0);
        SelectFile(form, "self.mid");
        form.AccessBtn3Click();
        QCOMPARE(PlayList(form), QStringList{folder_ + "/self.mid"});
        // A link to the folder it lies in is that folder, where the link is,
        // and opens no further.
        const QModelIndex music = Child(form, Home(form), "music");
        form.SystemTreeView1->Select(music);
        const QModelIndex up = Child(form, music, "up");
        QVERIFY(up.isValid());
        // If the link could be opened, music would contain up, which would contain up again,
        // without end.
        QVERIFY(!form.SystemTreeView1->Model()->hasChildren(up));
        form.SystemTreeView1->Select(up);
        // The folder is reported as music and not as music/up, because the list gives the path
        // with links resolved.
        QCOMPARE(form.FileListBox1->Directory(), folder_ + "/music");
        QCOMPARE(errors.texts, QStringList{});
    }

    void aBrokenLinkIsListedAndAddedAsItIs()
    {
        // The target gone.mid is never created, so the link leads nowhere from the start.
        QVERIFY(QFile::link(home_.filePath("gone.mid"), home_.filePath("broken.mid")));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.show();
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"broken.mid"});
        SelectFile(form, "broken.mid");
        form.AccessBtn3Click();
        // Add All replaces the entry that Add has just made with the same path, which is why a
        // single entry is expected.
        form.AccessBtn5Click();
        QCOMPARE(PlayList(form), QStringList{folder_ + "/broken.mid"});
    }

    void oddNamesAreListedAddedAndReturnedExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << " two  spaces .mid";
        QTest::newRow("non-ASCII letters") << "Dvořák – Ünïcødé 日本.mid";
        QTest::newRow("a newline") << "first\nsecond.mid";
        QTest::newRow("a backslash") << "back\\slash.mid";
        QTest::newRow("a colon") << "C:song.mid";
        QTest::newRow("a leading colon, as Qt's resources begin") << ":song.mid";
        QTest::newRow("a hash") << "#5.mid";
        QTest::newRow("a percent sign") << "100%20.mid";
    }
    void oddNamesAreListedAddedAndReturnedExactly()
    {
        QFETCH(QString, name);
        // Not through QDir::filePath or QFile, which take a leading ':' for Qt's resources.
        WriteFile(home_.path(), name, {});
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.show();
        QCOMPARE(form.FileListBox1->Entries(), QStringList{name});
        SelectFile(form, name);
        QCOMPARE(form.ChosenFileName(), name);
        form.AccessBtn3Click();
        form.AccessBtn5Click();
        form.AccessBtn3Click();
        // Add gives one entry, Add All replaces it with one, and the last Add appends a second.
        // That last step also needs the file to be still selected after Add All.
        QCOMPARE(PlayList(form), (QStringList{folder_ + "/" + name, folder_ + "/" + name}));
        // The entry begins with a slash, so even the name with a leading colon is looked up on
        // disk and not among Qt's resources.
        QVERIFY(QFileInfo::exists(form.PlayListEntries().At(0)));
    }

    // Names in bytes that are not UTF-8, two of which show alike: Add and
    // Add All put each one's own bytes into the play list.
    void namesThatAreNotUtf8AreAddedAsStored()
    {
        // The bytes fb and fc are both invalid in UTF-8 and show as the same replacement
        // character. The pair c0 af is an overlong form of a slash, and must be kept as part of
        // the name rather than become a separator.
        const QByteArrayList names = {"M\xfbller.mid", "M\xfcller.mid", "Z\xc0\xaf.mid"};
        for (const QByteArray& name : names)
            WriteFile(home_.path(), FileNameFromBytes(name), name);
        // Each file contains its own name in raw bytes, so reading it back tells which file an
        // entry really opens.
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.show();
        form.AccessBtn5Click();
        // Row 1 is the second of the two names that look alike. It is picked by row, and the entry
        // added for it must carry the byte fc, not fb.
        form.FileListBox1->item(1)->setSelected(true);
        form.AccessBtn3Click();
        const QByteArray folder = FileNameBytes(folder_) + '/';
        QByteArrayList added;
        for (const QString& entry : PlayList(form)) {
            added << FileNameBytes(entry);
            // Each entry leads to its own file, which holds its name.
            QFile file;
            QVERIFY(OpenRegularFile(file, entry));
            QCOMPARE(folder + file.readAll(), added.last());
        }
        // Add All puts in the three names in listed order, and the single Add appends the second
        // one again, which makes four.
        QCOMPARE(added, (QByteArrayList{folder + names[0], folder + names[1], folder + names[2],
                                        folder + names[1]}));
    }

    // A folder whose name is not UTF-8, chosen in the tree: it is entered,
    // its files are listed, and Add gives the path in the folder's own bytes.
    void aFolderNotInUtf8IsEnteredAndListed()
    {
        const QByteArray name = "M\xfcsik";
        // The folder is made with the system call because its name must reach the disk as these
        // exact bytes, without passing through a QString.
        QCOMPARE(::mkdir((FileNameBytes(home_.path()) + '/' + name).constData(), 0777), 0);
        WriteFile(PathInFolder(home_.path(), FileNameFromBytes(name)), "song.mid", {});
        PlayerWindows windows;
        TForm2& form = windows.form2;
        form.EnterPlayListMode();
        form.show();
        // Child searches by the text shown, where the invalid byte appears as U+FFFD, so that is
        // the spelling to look for.
        const QModelIndex folder = Child(form, Home(form), QString::fromUtf8("M\uFFFDsik"));
        QVERIFY(folder.isValid());
        form.SystemTreeView1->Select(folder);
        QCOMPARE(form.FileListBox1->Entries(), QStringList{"song.mid"});
        const QByteArray entered = FileNameBytes(folder_) + '/' + name;
        // Compared as bytes, since the replacement character in a displayed name would hide a
        // wrong byte.
        QCOMPARE(FileNameBytes(CurrentFolder()), entered);
        SelectFile(form, "song.mid");
        form.AccessBtn3Click();
        QCOMPARE(FileNameBytes(form.PlayListEntries().At(0)), entered + "/song.mid");
    }

    void addWithNothingSelected()
    {
        Touch(home_.filePath("a.mid"));
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ErrorBoxes errors;
        form.EnterPlayListMode();
        form.ListBox1->addItem("/kept.mid");
        ShowAndDo(form, [&] { Click(form.AccessBtn3); });
        // With no file selected the index is -1, and the failure reaches the user as an error box.
        // The play list is left as it was.
        QCOMPARE(errors.texts, QStringList{"List index out of bounds (-1)"});
        QCOMPARE(PlayList(form), QStringList{"/kept.mid"});
    }

    void deleteWithNothingSelected()
    {
        PlayerWindows windows;
        TForm2& form = windows.form2;
        ErrorBoxes errors;
        form.EnterPlayListMode();
        form.ListBox1->addItems({"/a.mid", "/b.mid"});
        ShowAndDo(form, [&] { Click(form.AccessBtn4); });
        // Unlike Add, Delete with nothing selected is no error: no box appears and both entries
        // stay.
        QCOMPARE(errors.texts, QStringList{});
        QCOMPARE(PlayList(form), (QStringList{"/a.mid", "/b.mid"}));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc file is included after it
// because a class with Q_OBJECT declared in a source file needs its generated code in the same
// unit.
QTEST_MAIN(TestOpenFiles)
#include "test_open_files.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "open_files/form2.h"

#include "app/form1.h"
#include "open_files/open_files_layout.h"
#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/controls/access_btn.h"
#include "platform/controls/image.h"
#include "platform/controls/list_box.h"
#include "platform/files/file_list_box.h"
#include "platform/files/filter_combo_box.h"
#include "platform/files/system_tree_view.h"
#include "platform/player/media_player.h"
#include "platform/window/application.h"
#include "platform/window/drag_band.h"
#include "platform/window/form.h"
#include "platform/window/regions.h"
#include "platform/window/taskbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

namespace {

// Pairs of a label and its mask, split by bars. A pair's place in this string is its index in the
// combo box, so reordering them means changing CDAudioFiles too.
const QString FileTypes = QStringLiteral(
    "Midi Files|*.mid|Wave Audio Files|*.wav|Roland Midi Files|*.rmi|CD Audio Files|*.cda|"
    "Video For Windows|*.avi|MPeg Video|*.mpg");
// Counted from 0 over the pairs above: Midi 0, Wave 1, Roland 2, CD Audio 3.
constexpr int CDAudioFiles = 3;

const QColor clGray(0x80, 0x80, 0x80);

// Changes the Base role, which item views paint behind their entries, in a copy of the list's own
// palette, so its other colours stay as they were.
void SetBackground(QListWidget* list, const QColor& color)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, color);
    list->setPalette(palette);
}

} // namespace

// Asks the widget at each call instead of keeping a copy, so the count follows every edit of the
// list, and the object must not outlive the window that owns the list.
int TPlayListEntries::Count() const
{
    return list_->count();
}

QString TPlayListEntries::At(int index) const
{
    // In an empty list even position 0 is refused, since 0 >= 0.
    if (index < 0 || index >= list_->count())
        throw EListError::IndexOutOfBounds(index);
    return FileNameAt(list_, index);
}

TForm2::TForm2(TForm1& form1)
    // A dialog of the main window's: the window system keeps it above the
    // main window, and taskbars leave it out.
    : QDialog(&form1, Qt::Dialog | Qt::FramelessWindowHint), form1_(form1)
{
    setFixedSize(OpenFilesWindowSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(form1.font());
    // Never drawn, but what screen readers, window lists and compositors
    // call the window.
    setWindowTitle(QStringLiteral("Open Files"));

    // Comes before the other children because later siblings are stacked above earlier ones;
    // created last, the picture would cover the controls.
    Image1 = new TImage(this);
    Image1->SetPicture(QStringLiteral(":/skin/open_files.png"));

    Label1 = new QLabel(QStringLiteral("Open Files"), this);
    Label1->setGeometry(TitleLabel);
    QFont bold = font();
    bold.setBold(true);
    // The label's box was measured for the Windows font; the Linux fallback
    // runs wider, and is set a little narrower to fit.
    bold.setStretch(QFont::SemiCondensed);
    Label1->setFont(bold);
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);

    AccessBtn1 = CreateButton(CancelButton);
    AccessBtn2 = CreateButton(OkButton);
    AccessBtn3 = CreateButton(AddButton);
    AccessBtn4 = CreateButton(DeleteButton);
    AccessBtn5 = CreateButton(AddAllButton);
    AccessBtn6 = CreateButton(ClearButton);

    ListBox1 = new TListBox(this);
    ListBox1->setGeometry(PlayListBox);
    ListBox1->setAccessibleName(QStringLiteral("Play list"));

    FilterComboBox1 = new TFilterComboBox(this);
    FilterComboBox1->setGeometry(FileTypeBox);

    SystemTreeView1 = new TSystemTreeView(this);
    SystemTreeView1->setGeometry(FolderTree);
    SystemTreeView1->setIndentation(19);
    SystemTreeView1->setAccessibleName(QStringLiteral("Folders"));

    FileListBox1 = new TFileListBox(this);
    FileListBox1->setGeometry(FileListBox);
    // The mask of the first pair in FileTypes.
    FileListBox1->SetMask(QStringLiteral("*.mid"));
    FileListBox1->setAccessibleName(QStringLiteral("Files"));

    FilterComboBox1->SetFilter(FileTypes);
    FilterComboBox1->SetFileList(FileListBox1);

    // The label lies on the window's own surface and drags; the filter box
    // in the band is a control of its own and keeps the mouse.
    dragBand_ = new TDragBand(
        this, [this](QPoint screenPos) { return HitTest(screenPos, mapToGlobal(QPoint(0, 0))); },
        {Image1, Label1});

    // The signals are connected only after the controls are filled, so setting the filter above
    // cannot run FilterComboBox1Change, which would touch the player's device type.
    connect(AccessBtn1, &TAccessBtn::Click, this, Guarded(this, &TForm2::AccessBtn1Click));
    connect(AccessBtn2, &TAccessBtn::Click, this, Guarded(this, &TForm2::AccessBtn2Click));
    connect(AccessBtn3, &TAccessBtn::Click, this, Guarded(this, &TForm2::AccessBtn3Click));
    connect(AccessBtn4, &TAccessBtn::Click, this, Guarded(this, &TForm2::AccessBtn4Click));
    connect(AccessBtn5, &TAccessBtn::Click, this, Guarded(this, &TForm2::AccessBtn5Click));
    connect(AccessBtn6, &TAccessBtn::Click, this, Guarded(this, &TForm2::AccessBtn6Click));
    connect(FilterComboBox1, &TFilterComboBox::Change, this,
            Guarded(this, &TForm2::FilterComboBox1Change));
    connect(SystemTreeView1, &TSystemTreeView::OnChange, this,
            Guarded(this, &TForm2::SystemTreeView1Change));

    CentreOnScreen(this);
}

TAccessBtn* TForm2::CreateButton(const TOpenFilesButton& layout)
{
    auto* button = new TAccessBtn(this);
    button->setGeometry(layout.rect);
    button->SetCaption(QString::fromUtf8(layout.caption));
    button->SetLedColor(ledBlue);
    QFont font = this->font();
    font.setBold(layout.bold);
    button->setFont(font);
    return button;
}

// OK and Cancel are left out because they must work in both modes.
void TForm2::SetEditingButtonsEnabled(bool enabled)
{
    for (TAccessBtn* button : {AccessBtn3, AccessBtn4, AccessBtn5, AccessBtn6})
        button->setEnabled(enabled);
}

// Empties the play list as well as greying it, so entries built earlier are gone. PlayListMode
// lives in the main window, and AccessBtn2Click reads it back to decide what OK means.
void TForm2::EnterSingleFileMode()
{
    ListBox1->clear();
    SetBackground(ListBox1, clGray);
    SetEditingButtonsEnabled(false);
    form1_.PlayListMode = false;
}

// Takes the application's Base colour rather than the list's own, which may still be the grey of
// single-file mode. The list starts empty each time this is called.
void TForm2::EnterPlayListMode()
{
    ListBox1->clear();
    SetBackground(ListBox1, QApplication::palette().color(QPalette::Base));
    SetEditingButtonsEnabled(true);
    form1_.PlayListMode = true;
}

// Blocks in a nested event loop until done() is called; the flag is raised before that loop
// starts, so handlers run from it already see it set.
TModalResult TForm2::ShowModal()
{
    inShowModal_ = true;
    // exec() answers what SetModalResult gave done().
    const TModalResult result = TModalResult(exec());
    inShowModal_ = false;
    return result;
}

// done() hides the window without destroying it, so the file choice and the play list can still be
// read after ShowModal returns.
void TForm2::SetModalResult(TModalResult result)
{
    done(result);
}

QString TForm2::ChosenFileName() const
{
    return FileListBox1->FileName();
}

void TForm2::showEvent(QShowEvent* event)
{
    GuardShow(event, [this] {
        // Taskbars that list dialogs would show it; it belongs to the main
        // window, whose own entry is hidden.
        SetSkipTaskbar(this, true);
        FormShow();
    });
    QDialog::showEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Only the buttons, the CD type and the window system's close end the
    // window: not Enter, not Escape.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// QDialog's own version would finish with 0, which is mrNone here; this one makes a close by the
// window system answer mrCancel, 2, like the Cancel button.
void TForm2::reject()
{
    SetModalResult(mrCancel);
}

void TForm2::FormShow()
{
    ShapeWindow();
}

void TForm2::ShapeWindow()
{
    const QRegion region = CreatePolygonRgn(OpenFilesOutline, WINDING);
    // An empty region is taken as failure and never applied. Either failure is only reported in a
    // message, and the window goes on being shown.
    if (region.isEmpty()) {
        TApplication::Instance().MessageBox(QStringLiteral("CreatePolygonRgn failed!"));
        return;
    }
    if (!SetWindowRgn(this, region, true))
        TApplication::Instance().MessageBox(QStringLiteral("SetWindowRgn failed!"));
}

// Needs no window, only its top-left corner on the screen. With the corner at (100, 200), a
// pointer at (150, 220) is at (50, 20) in the window, which lies inside the band.
HitTestCode TForm2::HitTest(QPoint screenPos, QPoint windowPos)
{
    return BandHitTest(screenPos, windowPos, OpenFilesDragBand);
}

// Uses the folder shown at the moment of the call. Entries are therefore completed when they are
// added, and stay right after the tree moves to another folder.
QString TForm2::FullPath(const QString& name) const
{
    return PathInFolder(FileListBox1->Directory(), name);
}

void TForm2::AccessBtn1Click()
{
    SetModalResult(mrCancel);
}

void TForm2::AccessBtn2Click()
{
    // The play list is empty in single-file mode, so its count is consulted only in play-list
    // mode, where OK on an empty list answers mrCancel.
    if (!form1_.PlayListMode)
        SetModalResult(mrOk);
    else
        SetModalResult(ListBox1->count() > 0 ? mrOk : mrCancel);
}

void TForm2::AccessBtn3Click()
{
    AppendFileNames(ListBox1, {FullPath(ChosenFileName())});
}

void TForm2::AccessBtn4Click()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem hands the entry over to the caller, so it has to be deleted here.
    delete ListBox1->takeItem(ListBox1->row(selected.first()));
    // The view selects the entry that takes the deleted one's place; a list
    // box leaves none, so that a second Delete removes nothing unchosen.
    ListBox1->clearSelection();
}

void TForm2::AccessBtn5Click()
{
    AddAll1Click();
}

void TForm2::AccessBtn6Click()
{
    Clear1Click();
}

void TForm2::AddAll1Click()
{
    // Replaces the list instead of adding to it, so pressing the button twice does not double the
    // entries.
    ListBox1->clear();
    QStringList paths;
    paths.reserve(FileListBox1->count());
    for (const QString& name : FileListBox1->Entries())
        paths << FullPath(name);
    AppendFileNames(ListBox1, paths);
}

void TForm2::Clear1Click()
{
    ListBox1->clear();
}

void TForm2::FilterComboBox1Change()
{
    // Choosing the CD type closes the window at once with mrOk, with no file picked. The device
    // type is set first so that it is in place when ShowModal returns; any other type puts back
    // automatic selection, so an earlier CD choice does not linger.
    if (FilterComboBox1->currentIndex() == CDAudioFiles) {
        form1_.MediaPlayer1->SetDeviceType(dtCDAudio);
        SetModalResult(mrOk);
    } else {
        form1_.MediaPlayer1->SetDeviceType(dtAutoSelect);
    }
}

void TForm2::SystemTreeView1Change()
{
    const QString folder = SystemTreeView1->Selection();
    // With no folder selected the file list keeps the one it has, and FullPath goes on using it.
    if (folder.isEmpty())
        return;
    FileListBox1->SetDirectory(folder);
}

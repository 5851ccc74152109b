// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/list_box.h"
#include "platform/window/drag_band.h"

#include <QDialog>

class QLabel;
class QListWidget;
class TAccessBtn;
class TDragBand;
class TFileListBox;
class TFilterComboBox;
class TForm1;
class TImage;
struct TOpenFilesButton;
class TSystemTreeView;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// The play list as the main window reads it: a count, and entries by
// position from 0; a position that does not exist raises the list-index error.
class TPlayListEntries {
public:
    explicit TPlayListEntries(const QListWidget* list) : list_(list) {}
    int Count() const;
    QString At(int index) const;

private:
    const QListWidget* list_;
};

// The Open Files window: chooses one file or builds a play list.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TForm1& form1);

    // Controls, in creation order, which is also their stacking order.
    TImage* Image1;
    QLabel* Label1;
    TAccessBtn* AccessBtn1; // Cancel
    TAccessBtn* AccessBtn2; // OK
    TAccessBtn* AccessBtn3; // Add
    TAccessBtn* AccessBtn4; // Delete
    TAccessBtn* AccessBtn5; // Add All
    TAccessBtn* AccessBtn6; // Clear
    TListBox* ListBox1;
    TFilterComboBox* FilterComboBox1;
    TSystemTreeView* SystemTreeView1;
    TFileListBox* FileListBox1;

    void EnterSingleFileMode();
    void EnterPlayListMode();
    // Shows the window modally and answers how it closed, mrOk or mrCancel.
    TModalResult ShowModal();
    // From the showing until ShowModal returns: the window may already be
    // hidden while its modal loop hands out the last events.
    bool InShowModal() const { return inShowModal_; }
    void SetModalResult(TModalResult result);
    // The file list's selected entry, a bare name in the current directory.
    QString ChosenFileName() const;
    TPlayListEntries PlayListEntries() const { return TPlayListEntries(ListBox1); }

    void FormShow();
    void ShapeWindow();
    // The window system's question what lies under the pointer: the band
    // along the top answers as a title bar would.
    static HitTestCode HitTest(QPoint screenPos, QPoint windowPos);

    void AccessBtn1Click();
    void AccessBtn2Click();
    void AccessBtn3Click();
    void AccessBtn4Click();
    void AccessBtn5Click();
    void AccessBtn6Click();
    void AddAll1Click();
    void Clear1Click();
    void FilterComboBox1Change();
    void SystemTreeView1Change();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window system's close command.
    void reject() override;

private:
    TAccessBtn* CreateButton(const TOpenFilesButton& layout);
    void SetEditingButtonsEnabled(bool enabled);
    QString FullPath(const QString& name) const;

    TForm1& form1_;
    TDragBand* dragBand_;
    bool inShowModal_ = false;
};

#pragma once

#include <QDialog>

class QListWidget;
class TForm1;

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

    QListWidget* ListBox1;

    void EnterSingleFileMode();
    void EnterPlayListMode();
    // Shows the window modally and answers how it closed, mrOk or mrCancel.
    int ShowModal();
    void SetModalResult(int result);
    // The file list's selected entry, a bare name in the current directory.
    QString ChosenFileName() const;
    TPlayListEntries PlayListEntries() const { return TPlayListEntries(ListBox1); }

private:
    TForm1& form1_;
};

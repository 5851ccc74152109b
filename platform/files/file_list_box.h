// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/list_box.h"

#include <QListWidget>

// Lists of file names or paths. A name may hold control characters, a newline
// among them, which would break its row in two, and bytes that are not UTF-8:
// the row shows the characters' pictures and U+FFFD for such bytes instead,
// and the entry keeps the name exactly (see file_name.h).
void AppendFileNames(QListWidget* list, const QStringList& names);
QString FileNameAt(const QListWidget* list, int row); // empty past the end

// One folder's files whose names match a mask ("*" any run of characters,
// "?" any one), letter case ignored in both the match and the sort, whatever
// their attributes (hidden, read-only, and entries such as broken symbolic
// links); folders are never listed. Entries are the bare names exactly as the
// file system stores them, whatever bytes they hold.
//
// The list's folder is always the process's current directory: every reading
// enters it, and a change of folder that fails leaves the list, its folder
// and the current directory as they were. The list is read when it is first
// shown, and then only when its folder or mask changes; no entry is selected
// after a reading.
class TFileListBox : public TListBox {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent);

    QString Directory() const { return directory_; }
    // Raises the input-output error, with the system's text, for a folder
    // that cannot be entered or read.
    void SetDirectory(const QString& folder);
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);

    // The selected entry's name; the list-index error for -1 with none.
    QString FileName() const;
    // The entry at a position, exactly as stored.
    QString Entry(int row) const;
    QStringList Entries() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Read(const QString& folder);

    QString directory_;
    QString mask_ = QStringLiteral("*");
    bool read_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

class TFileListBox;

// A drop-down list of file types, built from a filter text of pairs
// "description|mask|description|mask|...". When the user picks a type, the
// linked file list takes its mask first, then Change is raised. Showing the
// first entry at the start passes no mask.
class TFilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFilterComboBox(QWidget* parent);

    void SetFilter(const QString& filter);
    void SetFileList(TFileListBox* fileList) { fileList_ = fileList; }
    QString Mask() const { return currentData().toString(); }

signals:
    void Change();

private:
    void Picked(int index);

    TFileListBox* fileList_ = nullptr;
};

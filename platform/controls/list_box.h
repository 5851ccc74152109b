// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>

// A list of which one entry at most is selected. Moving the current row by
// keyboard selects it, as in every single-selection list, also where Qt's
// view would only move the focus: from the unselected row that the focus
// lands on, at either end of the list, or with Ctrl held.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

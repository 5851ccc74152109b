// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/announcer.h"

#include <QLabel>

// A text display that may change its text a hundred times a second. It shows
// every text at once; screen readers, which read a label's text as its name,
// are told the text at most twice a second: its accessible name is the text
// last told, and a label with a name of its own sends no event of its own
// when its text changes. A blank display is named for what it is (its
// description), since a blank name would let the label tell every text again.
class TDisplay : public QLabel {
    Q_OBJECT
public:
    TDisplay(QWidget* parent, const QString& text, const QString& description);

    // Hides QLabel's setText, which would leave screen readers with the text
    // told before: the displays' texts are set through this type.
    void setText(const QString& text);

private:
    QString Name() const;

    TAnnouncer announcer_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/display.h"

// Shows each new text at once through QLabel, while the announcer's callback sets the accessible
// name at its own pace, from the text held by then.
TDisplay::TDisplay(QWidget* parent, const QString& text, const QString& description)
    : QLabel(text, parent), announcer_(this, 500, [this] { setAccessibleName(Name()); })
{
    // Comes first: Name() falls back on it for a blank text.
    setAccessibleDescription(description);
    setAccessibleName(Name());
}

void TDisplay::setText(const QString& text)
{
    if (text == this->text())
        return;
    QLabel::setText(text);
    announcer_.Changed();
}

QString TDisplay::Name() const
{
    return text().isEmpty() ? accessibleDescription() : text();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/image_button.h"

#include "platform/controls/accessibility.h"

#include <QMouseEvent>
#include <QPainter>

// Turns mouse presses and QAbstractButton's click() into one sequence: PressDown() changes the
// look, Release() settles it and emits Click(). The mouse handlers do not call the base class, so
// a mouse click emits no clicked() and cannot run Press() a second time. pressing_ ties a mouse-up
// to the left-button press before it.
TImageButton::TImageButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    InstallAccessibility();
    // QAbstractButton's click(), which a screen reader's press runs.
    connect(this, &QAbstractButton::clicked, this, &TImageButton::Press);
}

void TImageButton::SetDown(bool down)
{
    if (CheckBtn())
        setChecked(down);
    else
        setDown(down);
}

void TImageButton::paintEvent(QPaintEvent*)
{
    if (!Down())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, glyphDown_.Pixmap());
}

void TImageButton::mousePressEvent(QMouseEvent* event)
{
    // A disabled button never gets here: Qt keeps mouse events from it, and
    // since it draws the same either way, it looks unchanged.
    if (event->button() == Qt::LeftButton)
        PressDown();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressing_)
        Release(rect().contains(event->position().toPoint()));
}

void TImageButton::Press()
{
    if (!isEnabled())
        return;
    PressDown();
    Release(true);
}

void TImageButton::PressDown()
{
    pressing_ = true;
    SetDown(CheckBtn() ? !Down() : true);
}

void TImageButton::Release(bool click)
{
    pressing_ = false;
    // Read first, since ReleaseGroup() also releases this button.
    const bool pressedDown = Down();
    if (groupIndex_ != 0)
        ReleaseGroup();
    if (CheckBtn())
        SetDown(groupIndex_ != 0 ? true : pressedDown);
    else
        SetDown(false);
    // Comes last, so a handler finds the button and its group settled. A mouse-up outside gives no
    // Click(), though an ungrouped toggle keeps its flip.
    if (click)
        emit Click();
}

void TImageButton::ReleaseGroup()
{
    for (TImageButton* button : window()->findChildren<TImageButton*>())
        if (button->groupIndex_ == groupIndex_)
            button->SetDown(false);
}

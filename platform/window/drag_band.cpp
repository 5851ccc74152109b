// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/drag_band.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// Turns a left press on the caption band into a window move. The filter sits on the window and on
// each listed control, puts the press's screen position to the hit test, and swallows a press it
// takes, so the control under it never sees it. An offset is kept in manualGrab_ only when the
// system move does not start, and while it is set, moves and the release belong to the drag.
HitTestCode BandHitTest(QPoint screenPos, QPoint windowPos, const QRect& band)
{
    return band.contains(screenPos - windowPos) ? HTCAPTION : HTCLIENT;
}

TDragBand::TDragBand(QWidget* window, HitTest hitTest, const QList<QWidget*>& windowlessControls)
    : QObject(window), window_(window), hitTest_(std::move(hitTest))
{
    window_->installEventFilter(this);
    for (QWidget* control : windowlessControls)
        control->installEventFilter(this);
}

bool TDragBand::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint screenPos = mouse->globalPosition().toPoint();
        if (mouse->button() != Qt::LeftButton || hitTest_(screenPos) != HTCAPTION)
            return false;
        // The window system moves the window where it can (X11, Wayland);
        // where it cannot, follow the pointer ourselves.
        QWindow* handle = window_->windowHandle();
        if (!handle || !handle->startSystemMove())
            manualGrab_ = screenPos - window_->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (!manualGrab_)
            return false;
        // With the window at (100, 50), a press at (130, 60) stored (30, 10); a pointer at (200,
        // 90) now puts it at (170, 80).
        window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *manualGrab_);
        return true;
    case QEvent::MouseButtonRelease:
        if (!manualGrab_)
            return false;
        manualGrab_.reset();
        return true;
    default: return false;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

// The window system's answers to "what lies under the pointer".
enum HitTestCode { HTCLIENT = 1, HTCAPTION = 2 };

// The answer of a window's hit-test handler when a band of its surface is its
// title bar: "caption" inside the band, which is given relative to the
// window's top-left corner; the window's client otherwise.
HitTestCode BandHitTest(QPoint screenPos, QPoint windowPos, const QRect& band);

// Lets a borderless window be dragged by a band of its surface, as by a
// title bar. The window's hit-test handler decides, from the pointer's screen
// position, where the band is; a press there moves the window. The window's
// own surface includes its windowless controls (pictures, texts, picture
// buttons), which lose a press in the band to the drag; controls with a
// window of their own are not listed and keep the mouse.
class TDragBand : public QObject {
    Q_OBJECT
public:
    using HitTest = std::function<HitTestCode(QPoint screenPos)>;
    TDragBand(QWidget* window, HitTest hitTest, const QList<QWidget*>& windowlessControls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    HitTest hitTest_;
    // Where the press fell relative to the window, while the window is moved
    // by hand because the window system would not move it.
    std::optional<QPoint> manualGrab_;
};

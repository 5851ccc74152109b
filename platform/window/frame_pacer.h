// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Paints a window at most once per frame of its screen, and at most 30 times
// a second. Its controls may change far more often (the monitor sets a
// display a hundred times a second), but no screen shows more than its
// refresh rate, a figure that changes every 10 ms reads no differently at 60
// paints a second than at 30, and every paint is a trip through the backing
// store to the window system that costs the program and the server more than
// the tick that made it. A repaint asked for sooner than that after the last
// one is held, taking in every change made meanwhile, and done when the
// program next goes idle once the time is up; if nothing wakes the program by
// twice that time, a timer of its own does it. So the last change is always
// painted.
class TFramePacer : public QObject {
    Q_OBJECT
public:
    explicit TFramePacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    qint64 IntervalMs() const;
    void PaintHeld();

    QWidget* window_;
    QElapsedTimer sincePaint_;
    bool held_ = false;
    QBasicTimer lastChance_;
};

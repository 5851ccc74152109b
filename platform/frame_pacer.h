#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Paints a window at most once per frame of its screen. Its controls may
// change far more often (the monitor sets a display a hundred times a second),
// but no screen shows more than its refresh rate, and every paint is a trip
// through the backing store to the window system. A repaint asked for sooner
// than a frame after the last one is held, taking in every change made
// meanwhile, and done when the program next goes idle a frame or more after
// the last paint; if nothing wakes the program by two frames after it, a
// timer of its own does it. So the last change is always painted.
class TFramePacer : public QObject {
    Q_OBJECT
public:
    explicit TFramePacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    qint64 FrameMs() const;
    void PaintHeld();

    QWidget* window_;
    QElapsedTimer sincePaint_;
    bool held_ = false;
    QBasicTimer lastChance_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/frame_pacer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>

TFramePacer::TFramePacer(QWidget* window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
    // Painting just before the program would sleep, rather than on a timer
    // of its own, adds no wake-up: the wake-up that made the change paints it.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (held_ && sincePaint_.elapsed() >= IntervalMs())
                    PaintHeld();
            });
}

qint64 TFramePacer::IntervalMs() const
{
    constexpr qreal MostPerSecond = 30;
    const QScreen* screen = window_->screen();
    const qreal hertz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    return qCeil(1000 / qMin(hertz, MostPerSecond));
}

bool TFramePacer::eventFilter(QObject* watched, QEvent* event)
{
    // Qt asks a window to paint its dirty controls with one update request,
    // and asks no more until it has painted: holding the request back holds
    // all the changes that follow it too.
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    const qint64 intervalMs = IntervalMs();
    if (sincePaint_.isValid() && sincePaint_.elapsed() < intervalMs) {
        held_ = true;
        if (!lastChance_.isActive())
            lastChance_.start(2 * intervalMs - sincePaint_.elapsed(), Qt::PreciseTimer, this);
        return true;
    }
    held_ = false;
    lastChance_.stop();
    sincePaint_.start();
    return false;
}

void TFramePacer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != lastChance_.timerId())
        return QObject::timerEvent(event);
    PaintHeld();
}

void TFramePacer::PaintHeld()
{
    held_ = false;
    lastChance_.stop();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
}

#include "platform/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>

TFramePacer::TFramePacer(QWidget* window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
}

bool TFramePacer::eventFilter(QObject* watched, QEvent* event)
{
    // Qt asks a window to paint its dirty controls with one update request,
    // and asks no more until it has painted: holding the request back holds
    // all the changes that follow it too.
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    const QScreen* screen = window_->screen();
    const qreal hertz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    const qint64 frameMs = qCeil(1000 / hertz);
    if (sincePaint_.isValid() && sincePaint_.elapsed() < frameMs) {
        if (!nextFrame_.isActive())
            nextFrame_.start(frameMs - sincePaint_.elapsed(), Qt::PreciseTimer, this);
        return true;
    }
    nextFrame_.stop();
    sincePaint_.start();
    return false;
}

void TFramePacer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != nextFrame_.timerId())
        return QObject::timerEvent(event);
    nextFrame_.stop();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
}

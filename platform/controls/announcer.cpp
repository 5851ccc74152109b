// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/announcer.h"

#include <QTimerEvent>

// Runs tell_ either directly from Changed() or later from timerEvent(), and both go through
// Tell(), which restarts the clock they are measured by.
TAnnouncer::TAnnouncer(QObject* parent, int intervalMs, std::function<void()> tell)
    : QObject(parent), intervalMs_(intervalMs), tell_(std::move(tell))
{
}

void TAnnouncer::Changed()
{
    if (pending_.isActive())
        return;
    if (!sinceTold_.isValid() || sinceTold_.elapsed() >= intervalMs_)
        Tell();
    else
        // A precise timer never fires early, so two tellings keep the interval.
        pending_.start(int(intervalMs_ - sinceTold_.elapsed()), Qt::PreciseTimer, this);
}

void TAnnouncer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != pending_.timerId())
        return QObject::timerEvent(event);
    Tell();
}

void TAnnouncer::Tell()
{
    // A QBasicTimer repeats until stopped, so without this it would tell again every interval.
    pending_.stop();
    sinceTold_.start();
    tell_();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

#include <functional>

// Tells screen readers of a control's changes at most once an interval. A
// control that changes a hundred times a second (the playing position) would
// otherwise send as many events, which a screen reader reads one by one and
// falls behind on. The first change after a quiet interval is told at once;
// the changes that follow within the interval are told together when it is
// up, so the last one is always told. Qt offers no such limit of its own.
class TAnnouncer : public QObject {
    Q_OBJECT
public:
    TAnnouncer(QObject* parent, int intervalMs, std::function<void()> tell);

    // Something a listener would hear has changed.
    void Changed();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Tell();

    const int intervalMs_;
    const std::function<void()> tell_;
    QElapsedTimer sinceTold_;
    QBasicTimer pending_;
};

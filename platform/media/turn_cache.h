// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>

// GStreamer tells of an end, an error or a new length on its bus and
// nowhere else. The monitor asks for mode, position and length several times
// in one tick; so the bus is read and the position asked once until the
// event loop has run again or a command has moved the medium, and the
// answers in between come from what they told. Without an event loop nothing
// is held: every question asks GStreamer.
class TurnCache {
public:
    enum Answer { Bus, Position };

    TurnCache();
    ~TurnCache();
    TurnCache(const TurnCache&) = delete;
    TurnCache& operator=(const TurnCache&) = delete;

    // Whether the answer is to be asked anew; once asked it is held for the
    // rest of the turn.
    bool Stale(Answer answer);
    // A command moved the medium: every answer is asked anew.
    void Forget() { held_ = 0; }

private:
    QMetaObject::Connection awake_; // forgets at every turn of the event loop
    unsigned held_ = 0;             // a bit for each answer held
};

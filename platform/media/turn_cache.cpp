// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/turn_cache.h"

#include <QAbstractEventDispatcher>

TurnCache::TurnCache()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        awake_ =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { Forget(); });
}

TurnCache::~TurnCache()
{
    QObject::disconnect(awake_);
}

bool TurnCache::Stale(Answer answer)
{
    const unsigned bit = 1u << answer;
    if (held_ & bit)
        return false;
    // With no event dispatcher at construction the connection is empty and tests false, so no bit
    // is set and a second question in the same turn is stale too.
    if (awake_)
        held_ |= bit;
    return true;
}

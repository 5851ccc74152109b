// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/form.h"

#include "platform/window/application.h"

#include <QScreen>
#include <QShowEvent>
#include <QWidget>

// Centres a window by its client rectangle, leaving any frame out of the sum, and tells the
// program's own show events from the window system's.
void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void GuardShow(const QShowEvent* event, const std::function<void()>& handler)
{
    if (!event->spontaneous())
        TApplication::Guard(handler);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QShowEvent;
class QWidget;

// What the program's windows do alike. A new window stands at the centre of
// its screen's free area: it opens there the first time and afterwards where
// it was left.
void CentreOnScreen(QWidget* window);
// Runs a window's show handler through the error guard when the program shows
// the window. A restore from the taskbar is the window system's show, not the
// program's, and runs nothing.
void GuardShow(const QShowEvent* event, const std::function<void()>& handler);

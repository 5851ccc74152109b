// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Whether a top-level window has a taskbar entry of its own. Only X11 lets a
// program say so (_NET_WM_STATE_SKIP_TASKBAR); elsewhere this does nothing and
// returns false.
bool SetSkipTaskbar(QWidget* window, bool skip);

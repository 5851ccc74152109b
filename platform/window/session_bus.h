// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session bus whose daemon is stopped or hung takes new connections and
// never answers them, and each piece of Qt that asks it something waits the
// 25 s of D-Bus's default timeout: the accessibility bridge, the media keys'
// service and the screen saver's inhibition, some of them before the window
// shows. Called before the application is made, this asks the bus for the
// answer every client gets first, and when it does not come within a second
// the process goes on as if there were no session bus.
void LeaveSilentSessionBus();

#pragma once

#include <QString>

// Qt ends the process with an abort when none of the window systems it would
// try can be reached. Asked before the application is made, this tells why in
// one line, or is empty when Qt can start: X needs a connection to the X
// server, Wayland the compositor's socket; Qt's other platforms (offscreen
// among them) need neither and are left to Qt.
QString UnreachableWindowSystem();

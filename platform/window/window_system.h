// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct xcb_connection_t;

// Qt ends the process with an abort when none of the window systems it would
// try can be reached. Made before the application, this tells why in one
// line, or nothing when Qt can start: X needs a connection to the X server,
// Wayland the compositor's socket; Qt's other platforms (offscreen among
// them) need neither and are left to Qt.
//
// An X server whose last client leaves resets itself and turns new clients
// away meanwhile, as a virtual server started for the program alone would:
// the connection made to ask is kept until the check is destroyed, after Qt
// has made its own.
class TWindowSystemCheck {
public:
    TWindowSystemCheck();
    ~TWindowSystemCheck();
    TWindowSystemCheck(const TWindowSystemCheck&) = delete;
    TWindowSystemCheck& operator=(const TWindowSystemCheck&) = delete;

    QString Problem() const { return problem_; }

private:
    QString XProblem();

    xcb_connection_t* x_ = nullptr;
    QString problem_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Holds off the desktop's screen saver for as long as it is held: through
// the screen saver's inhibit interface on the session bus
// (org.freedesktop.ScreenSaver) or, where the desktop offers none (sway and
// other Wayland desktops), through the desktop portal's idle inhibition.
// Without a session bus or either service it does nothing.
class TScreenSaverInhibit {
public:
    TScreenSaverInhibit() = default;
    ~TScreenSaverInhibit() { Release(); }
    TScreenSaverInhibit(const TScreenSaverInhibit&) = delete;
    TScreenSaverInhibit& operator=(const TScreenSaverInhibit&) = delete;

    void Hold(const QString& reason);
    void Release();
    bool Held() const { return cookie_.has_value() || !portalRequest_.isEmpty(); }

private:
    std::optional<uint> cookie_;
    // The portal's handle of the inhibition, which closing ends.
    QString portalRequest_;
};

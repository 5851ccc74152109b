#pragma once

#include <QString>

#include <optional>

// Holds off the desktop's screen saver, through its inhibit interface on the
// session bus (org.freedesktop.ScreenSaver), for as long as it is held.
// Without a session bus or a screen saver answering there it does nothing.
class TScreenSaverInhibit {
public:
    TScreenSaverInhibit() = default;
    ~TScreenSaverInhibit() { Release(); }
    TScreenSaverInhibit(const TScreenSaverInhibit&) = delete;
    TScreenSaverInhibit& operator=(const TScreenSaverInhibit&) = delete;

    void Hold(const QString& reason);
    void Release();
    bool Held() const { return cookie_.has_value(); }

private:
    std::optional<uint> cookie_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the About picture says: the skin tool draws it into the picture, and
// screen readers are told it. The build gives both the project's version as
// TUNOVAR_VERSION.
struct TAboutText {
    const char* title;
    const char* kinds;
    const char* version;
};
inline constexpr TAboutText AboutText{
    "Tunovar", "MIDI \u00b7 Wave \u00b7 CD Audio \u00b7 AVI \u00b7 MPEG player",
    "Version " TUNOVAR_VERSION "  \u00b7  built with Qt and GStreamer"};

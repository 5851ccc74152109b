// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Where General MIDI soundfonts are installed: "sounds/sf2" under each of the
// system's data folders, as Debian's soundfont packages put them.
QStringList SystemSoundFontFolders();

// The soundfont MIDI is played with: Debian's chosen default ("default-GM",
// an alternatives link) where there is one, else the first soundfont found.
// Empty when there is none.
QString FindSoundFont(const QStringList& folders);

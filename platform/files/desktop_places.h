// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileIconProvider>
#include <QList>
#include <QString>

#include <optional>

// A place the desktop offers at the top of its folders.
struct TDesktopPlace {
    QString name; // as the desktop names it
    QString path;
    // The kind of icon it shows; without one, the icon of its folder.
    std::optional<QFileIconProvider::IconType> icon;
};

// The places in the order a Linux file manager offers them: the home
// folder, the desktop folder when it is not the home folder itself, the file
// system's root, and the volumes mounted where users mount them.
QList<TDesktopPlace> DesktopPlaces();

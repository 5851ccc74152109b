// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/sound_font.h"

#include <QDir>

#include <glib.h>

// Lists the soundfont folders in the order of GLib's system data directories and picks a font from
// the first folder that has one.
QStringList SystemSoundFontFolders()
{
    QStringList folders;
    for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
        folders << QDir(QFile::decodeName(*dir)).filePath(QStringLiteral("sounds/sf2"));
    return folders;
}

QString FindSoundFont(const QStringList& folders)
{
    const QStringList patterns{QStringLiteral("*.sf2"), QStringLiteral("*.sf3")};
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // A missing folder lists as empty and is passed over; sorting by name makes the pick
        // repeatable.
        const QStringList fonts = dir.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& font : fonts)
            if (font.startsWith(QLatin1String("default-GM.")))
                return dir.filePath(font);
        // Folder order comes first: a default-GM in a later folder is not reached.
        if (!fonts.isEmpty())
            return dir.filePath(fonts.first());
    }
    return {};
}

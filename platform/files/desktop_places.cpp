// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/desktop_places.h"

#include "platform/base/folder_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// Volumes as a file manager offers them: file systems on devices, mounted
// where users mount them, not the system's own.
bool UserVolume(const QStorageInfo& volume)
{
    // Leaves out file systems with no device node behind them, such as proc and tmpfs.
    if (!volume.isValid() || !volume.isReady() || !volume.device().startsWith("/dev/"))
        return false;
    const QString root = volume.rootPath();
    // The closing slash asks for a mount point below the place: /mnt/usb passes, /mnt itself does
    // not, nor does /home/user when that home folder is a volume of its own, which is listed
    // already.
    for (const QString& place : {QStringLiteral("/media/"), QStringLiteral("/run/media/"),
                                 QStringLiteral("/mnt/"), QDir::homePath() + QLatin1Char('/')})
        if (root.startsWith(place))
            return true;
    return false;
}

} // namespace

QList<TDesktopPlace> DesktopPlaces()
{
    const QString home = QDir::homePath();
    QList<TDesktopPlace> places{
        {QStandardPaths::displayName(QStandardPaths::HomeLocation), home, std::nullopt}};
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // writableLocation() gives a path whether or not the folder exists, so that is checked.
    if (desktop != home && IsFolder(desktop))
        places.append(
            {QStandardPaths::displayName(QStandardPaths::DesktopLocation), desktop, std::nullopt});
    places.append({QCoreApplication::translate("DesktopPlaces", "File System"), QDir::rootPath(),
                   QFileIconProvider::Drive});
    // A volume without a label takes its mount point's last part: /media/disk shows as disk.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (UserVolume(volume))
            places.append(
                {volume.name().isEmpty() ? QFileInfo(volume.rootPath()).fileName() : volume.name(),
                 volume.rootPath(), QFileIconProvider::Drive});
    return places;
}

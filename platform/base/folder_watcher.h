// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMultiHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

// Tells when entries come into, go from or change in watched folders, for
// folders named by any bytes (see file_name.h). QFileSystemWatcher takes
// each path through Qt's conversion and cannot watch a folder whose name is
// not UTF-8.
class TFolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit TFolderWatcher(QObject* parent);
    ~TFolderWatcher() override;

    // Watches these folders in place of those watched so far; a folder that
    // cannot be watched is passed over.
    void Watch(const QStringList& folders);

signals:
    // Also when the folder itself is removed, after which it is no longer
    // watched.
    void Changed(const QString& folder);

private:
    void Read();

    int inotify_;
    QSocketNotifier* notifier_ = nullptr;
    // Two paths to one folder (through a link) share its watch.
    QMultiHash<int, QString> folders_;
};

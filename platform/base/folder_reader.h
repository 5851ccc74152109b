// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <dirent.h>

// Reads one folder's entries by name as the file system stores them,
// whatever bytes they hold (see file_name.h): the file list and the folder
// tree both read through it. Qt's QDir and QDirIterator would decode each
// name as UTF-8, losing any name that is not, and QDir cannot tell an empty
// folder from one it may not read.
//
//   TFolderReader entries(folder);
//   while (entries.Next())
//       ... entries.Name(), entries.IsFolder() ...
//   if (entries.Error() != 0) ...
class TFolderReader {
public:
    explicit TFolderReader(const QString& folder);
    ~TFolderReader();
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    // Moves to the next entry, "." and ".." aside; false at the end and
    // after a failure.
    bool Next();
    // Decoded at each asking, so that entries passed over cost no decoding.
    QString Name() const;
    // A folder, or a link that leads to one. The kind the folder itself
    // records spares a look at the entry; only a link, or an entry of a file
    // system that records no kinds, is looked at, and only when asked.
    bool IsFolder() const;
    bool IsLink() const;
    // The system's error number for the folder that could not be opened or
    // read to its end, else 0.
    int Error() const { return error_; }

private:
    DIR* dir_;
    const dirent* entry_ = nullptr;
    int error_ = 0;
};

// Whether the path is a folder or a link that leads to one.
bool IsFolder(const QString& path);
// Whether any entry, a broken link too, has that path.
bool EntryExists(const QString& path);
// The path with every link resolved, as the system reports it; an empty
// text for a path that leads nowhere.
QString RealPath(const QString& path);

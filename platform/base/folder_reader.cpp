// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/folder_reader.h"

#include "platform/base/file_name.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

// Walks a folder's directory stream and answers questions about single paths, passing names
// through FileNameBytes and FileNameFromBytes so that their bytes survive. The constructor opens
// the stream or keeps errno; Next then moves entry_ along, and Name, IsFolder and IsLink read that
// entry, so they need a Next that has just returned true. The free functions at the end need no
// open stream.
TFolderReader::TFolderReader(const QString& folder)
    : dir_(::opendir(FileNameBytes(folder).constData()))
{
    if (!dir_)
        error_ = errno;
}

TFolderReader::~TFolderReader()
{
    if (dir_)
        ::closedir(dir_);
}

bool TFolderReader::Next()
{
    if (!dir_ || error_ != 0)
        return false;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        entry_ = ::readdir(dir_);
        if (!entry_) {
            error_ = errno;
            return false;
        }
        const char* name = entry_->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            return true;
    }
}

QString TFolderReader::Name() const
{
    return FileNameFromBytes(entry_->d_name);
}

bool TFolderReader::IsFolder() const
{
    if (entry_->d_type != DT_LNK && entry_->d_type != DT_UNKNOWN)
        return entry_->d_type == DT_DIR;
    struct stat target;
    // Flags of 0 follow the link, so a broken one fails here and counts as no folder.
    return ::fstatat(::dirfd(dir_), entry_->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

bool TFolderReader::IsLink() const
{
    if (entry_->d_type != DT_UNKNOWN)
        return entry_->d_type == DT_LNK;
    struct stat entry;
    return ::fstatat(::dirfd(dir_), entry_->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISLNK(entry.st_mode);
}

bool IsFolder(const QString& path)
{
    struct stat target;
    return ::stat(FileNameBytes(path).constData(), &target) == 0 && S_ISDIR(target.st_mode);
}

bool EntryExists(const QString& path)
{
    struct stat entry;
    return ::lstat(FileNameBytes(path).constData(), &entry) == 0;
}

QString RealPath(const QString& path)
{
    char real[PATH_MAX];
    return ::realpath(FileNameBytes(path).constData(), real) ? FileNameFromBytes(real) : QString();
}

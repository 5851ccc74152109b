// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/folder_watcher.h"

#include "platform/base/file_name.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What a folder's watch reports: as QFileSystemWatcher asks of a folder.
constexpr uint32_t FolderEvents = IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF;
constexpr uint32_t FolderGone = IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED;

} // namespace

TFolderWatcher::TFolderWatcher(QObject* parent)
    : QObject(parent), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (inotify_ < 0)
        return;
    notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TFolderWatcher::Read);
}

TFolderWatcher::~TFolderWatcher()
{
    // The notifier lets go of the descriptor before it is closed.
    delete notifier_;
    if (inotify_ >= 0)
        ::close(inotify_);
}

void TFolderWatcher::Watch(const QStringList& folders)
{
    if (inotify_ < 0)
        return;
    for (const int watch : folders_.uniqueKeys())
        ::inotify_rm_watch(inotify_, watch);
    folders_.clear();
    for (const QString& folder : folders) {
        const int watch =
            ::inotify_add_watch(inotify_, FileNameBytes(folder).constData(), FolderEvents);
        if (watch >= 0)
            folders_.insert(watch, folder);
    }
}

void TFolderWatcher::Read()
{
    // Each folder is told once for all the events read together; the
    // listeners may change what is watched meanwhile.
    alignas(inotify_event) char events[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    QStringList changed;
    for (;;) {
        const ssize_t length = ::read(inotify_, events, sizeof events);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += sizeof(inotify_event) + event->len;
            for (const QString& folder : folders_.values(event->wd))
                if (!changed.contains(folder))
                    changed << folder;
            if (event->mask & FolderGone)
                folders_.remove(event->wd);
        }
    }
    for (const QString& folder : changed)
        emit Changed(folder);
}

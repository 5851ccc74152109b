// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_list_box.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/window/application.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An entry is a folder if it is one or links to one; the type in the folder
// entry spares a look at the file itself for everything else.
bool IsFolder(DIR* dir, const dirent* entry)
{
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat target;
    return ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

// The folder is read with readdir rather than QDir, which cannot tell an
// empty folder from one it may not read, and would look at every file.
QStringList MatchingFiles(const QString& folder, const QString& mask)
{
    const QRegularExpression pattern = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
    DIR* dir = ::opendir(FileNameBytes(folder).constData());
    if (!dir)
        throw EInOutError(qt_error_string(errno));
    QStringList names;
    int failure = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failure = errno;
            break;
        }
        const QString name = FileNameFromBytes(entry->d_name);
        if (pattern.match(ShownFileName(name)).hasMatch() && !IsFolder(dir, entry))
            names << name;
    }
    ::closedir(dir);
    if (failure != 0)
        throw EInOutError(qt_error_string(failure));
    return names;
}

// Alphabetical without regard to case; names that differ only in case (two
// files on Linux) keep a fixed order between them. Each name is folded once,
// not at every comparison: a third of the time on a folder of many files.
void SortIgnoringCase(QStringList& names)
{
    struct Folded {
        QString key;
        QString name;
    };
    std::vector<Folded> folded;
    folded.reserve(names.size());
    for (const QString& name : names)
        folded.push_back({name.toCaseFolded(), name});
    std::sort(folded.begin(), folded.end(), [](const Folded& a, const Folded& b) {
        const int order = QString::compare(a.key, b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = folded[i].name;
}

QString Shown(const QString& name)
{
    QString shown = ShownFileName(name);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown.at(i).unicode();
        if (c < 0x20 || c == 0x7f)
            shown[i] = QChar(c == 0x7f ? 0x2421 : 0x2400 + c);
    }
    return shown;
}

} // namespace

void AppendFileNames(QListWidget* list, const QStringList& names)
{
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names)
        shown << Shown(name);
    const int first = list->count();
    list->addItems(shown);
    for (int i = 0; i < names.size(); ++i)
        if (shown[i] != names[i])
            list->item(first + i)->setData(Qt::UserRole, names[i]);
}

QString FileNameAt(const QListWidget* list, int row)
{
    const QListWidgetItem* entry = list->item(row);
    if (!entry)
        return {};
    const QVariant exact = entry->data(Qt::UserRole);
    return exact.isValid() ? exact.toString() : entry->text();
}

TFileListBox::TFileListBox(QWidget* parent) : TListBox(parent), directory_(CurrentFolder()) {}

void TFileListBox::SetDirectory(const QString& folder)
{
    // The same folder is not read again. Folders compare as Linux compares
    // file names, with letter case, by the real path the system would report
    // as the current directory.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty() && real == directory_)
        return;
    Read(folder);
}

void TFileListBox::SetMask(const QString& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    if (read_)
        Read(directory_);
}

void TFileListBox::Read(const QString& folder)
{
    QStringList names = MatchingFiles(folder, mask_);
    // QDir::setCurrent would not tell why a folder cannot be entered.
    if (::chdir(FileNameBytes(folder).constData()) != 0)
        throw EInOutError(qt_error_string(errno));
    directory_ = CurrentFolder();
    read_ = true;

    SortIgnoringCase(names);
    clear();
    AppendFileNames(this, names);
}

QString TFileListBox::FileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        throw EListError::IndexOutOfBounds(-1);
    return Entry(row(selected.first()));
}

QString TFileListBox::Entry(int row) const
{
    if (row < 0 || row >= count())
        throw EListError::IndexOutOfBounds(row);
    return FileNameAt(this, row);
}

QStringList TFileListBox::Entries() const
{
    QStringList entries;
    entries.reserve(count());
    for (int row = 0; row < count(); ++row)
        entries << Entry(row);
    return entries;
}

void TFileListBox::showEvent(QShowEvent* event)
{
    if (!read_)
        TApplication::Guard([this] { Read(directory_); });
    TListBox::showEvent(event);
}

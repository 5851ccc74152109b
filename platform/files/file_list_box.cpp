// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_list_box.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/base/folder_reader.h"
#include "platform/window/application.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

QStringList MatchingFiles(const QString& folder, const QString& mask)
{
    const QRegularExpression pattern = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
    QStringList names;
    TFolderReader entries(folder);
    while (entries.Next()) {
        const QString name = entries.Name();
        if (pattern.match(ShownFileName(name)).hasMatch() && !entries.IsFolder())
            names << name;
    }
    if (entries.Error() != 0)
        throw EInOutError(qt_error_string(entries.Error()));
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
    const QString real = RealPath(folder);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/system_tree_view.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/base/folder_reader.h"
#include "platform/base/folder_watcher.h"
#include "platform/files/system_tree_model.h"
#include "platform/window/application.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool Within(QModelIndex index, const QModelIndex& branch)
{
    for (; index.isValid(); index = index.parent())
        if (index == branch)
            return true;
    return false;
}

// A watch needs a folder the process may read as it runs now, with its
// effective identity.
bool Watchable(const QString& folder)
{
    return !folder.isEmpty() && IsFolder(folder)
           && ::faccessat(AT_FDCWD, FileNameBytes(folder).constData(), R_OK, AT_EACCESS) == 0;
}

// A name finished in the in-place editor renames the folder through the
// view's guard, which shows why a name is refused: the model shows no error
// box of its own.
class FolderNameEditing : public QStyledItemDelegate {
public:
    FolderNameEditing(TSystemTreeModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model)
    {
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString name = static_cast<QLineEdit*>(editor)->text();
        TApplication::Guard([&] { model_->Rename(index, name); });
    }

private:
    TSystemTreeModel* model_;
};

} // namespace

TSystemTreeView::TSystemTreeView(QWidget* parent)
    : QTreeView(parent), model_(new TSystemTreeModel(this)), watcher_(new TFolderWatcher(this))
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

    // Connected before the view and its selection model are, so that a
    // folder about to go with the selection in it hands the selection to the
    // folder above it first, and the change is reported as the tree's own.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                for (int row = first; row <= last; ++row)
                    if (Within(Selected(), model_->index(row, 0, parent))) {
                        Select(parent);
                        return;
                    }
            });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                for (int row = first; row <= last && !pendingEdit_.isEmpty(); ++row) {
                    const QModelIndex inserted = model_->index(row, 0, parent);
                    if (model_->Path(inserted) == pendingEdit_) {
                        pendingEdit_.clear();
                        StartRename(inserted);
                    }
                }
            });
    connect(model_, &TSystemTreeModel::Renamed, this, [this](const QModelIndex& renamed) {
        if (Within(Selected(), renamed))
            SelectionChanged();
    });
    setModel(model_);
    setItemDelegate(new FolderNameEditing(model_, this));

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TSystemTreeView::SelectionChanged);
    // A branch is read when it is opened, and read again at every opening.
    connect(this, &QTreeView::expanded, model_, &TSystemTreeModel::Refresh);
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& branch) {
        if (Within(Selected().parent(), branch))
            Select(branch);
    });
    connect(watcher_, &TFolderWatcher::Changed, this, &TSystemTreeView::FolderChanged);
    expand(model_->Desktop());
}

QModelIndex TSystemTreeView::Selected() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

QString TSystemTreeView::Selection() const
{
    return model_->Path(Selected());
}

void TSystemTreeView::Select(const QModelIndex& index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TSystemTreeView::SelectionChanged()
{
    const QString selection = Selection();
    if (selection != watched_) {
        watched_ = selection;
        // A folder gone or unreadable cannot be watched; the error the file
        // list gives for it is enough. A folder renamed is seen only from the
        // folder above it.
        QStringList watchable;
        for (const QString& folder : {watched_, model_->Path(Selected().parent())})
            if (Watchable(folder))
                watchable << folder;
        watcher_->Watch(watchable);
    }
    emit OnChange();
}

void TSystemTreeView::FolderChanged(const QString& path)
{
    const QModelIndex selected = Selected();
    if (IsFolder(watched_)) {
        // The folder above changes with every file in it: only the selected
        // folder's own changes are read.
        if (path == watched_)
            model_->Refresh(selected);
        return;
    }
    // Gone, maybe with folders above it: drop the branch from the nearest
    // folder still there, which takes the selection, and read that folder
    // again, to show a folder renamed elsewhere under its new name.
    const auto present = [this](const QModelIndex& index) {
        const QString folder = model_->Path(index);
        return folder.isEmpty() || IsFolder(folder);
    };
    QModelIndex gone = selected;
    while (gone.parent().isValid() && !present(gone.parent()))
        gone = gone.parent();
    const QPersistentModelIndex above = gone.parent();
    model_->Remove(gone);
    model_->Refresh(above);
}

void TSystemTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    const QModelIndex index = mouse ? indexAt(event->pos()) : Selected();
    if (!index.isValid())
        return;
    if (mouse)
        Select(index);
    ContextMenu(index, event->globalPos());
}

void TSystemTreeView::ContextMenu(const QModelIndex& index, QPoint globalPos)
{
    const QString path = model_->Path(index);
    const bool folder = model_->flags(index).testFlag(Qt::ItemIsEditable);
    QMenu menu(this);
    QAction* open = menu.addAction(tr("Open in File Manager"));
    QAction* create = menu.addAction(tr("New Folder"));
    menu.addSeparator();
    QAction* rename = menu.addAction(tr("Rename"));
    QAction* trash = menu.addAction(tr("Move to Trash"));
    open->setEnabled(!path.isEmpty());
    create->setEnabled(!path.isEmpty());
    rename->setEnabled(folder);
    trash->setEnabled(folder);

    // The tree may change while the menu is open.
    const QPersistentModelIndex item(index);
    QAction* chosen = menu.exec(globalPos);
    if (!chosen || !item.isValid())
        return;
    TApplication::Guard([&] {
        if (chosen == open) {
            if (!QDesktopServices::openUrl(FileUrl(path)))
                throw EInOutError(tr("No file manager could open %1").arg(path));
        } else if (chosen == create) {
            const QString created = model_->CreateFolder(item);
            expand(item);
            for (int row = 0; row < model_->rowCount(item); ++row)
                if (model_->Path(model_->index(row, 0, item)) == created) {
                    StartRename(model_->index(row, 0, item));
                    return;
                }
            pendingEdit_ = created;
        } else if (chosen == rename) {
            StartRename(item);
        } else if (chosen == trash) {
            model_->MoveToTrash(item);
        }
    });
}

void TSystemTreeView::StartRename(const QModelIndex& index)
{
    scrollTo(index);
    edit(index);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeView>

class TFolderWatcher;
class TSystemTreeModel;

// A tree of folders as a Linux file manager shows them, with the system's
// names and icons, under a virtual item expanded one level: the home folder,
// the desktop folder, the file system's root and the mounted volumes, hidden
// folders included. A right-click selects the item and offers what a file
// manager offers for a folder; names are edited in place. The selected
// folder is watched: its sub-folders follow the disk, and when it vanishes
// the nearest folder above it that is still there is selected.
class TSystemTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TSystemTreeView(QWidget* parent);

    TSystemTreeModel* Model() const { return model_; }
    // The selected folder's path; an empty text for the virtual item or with
    // nothing selected.
    QString Selection() const;
    QModelIndex Selected() const;
    void Select(const QModelIndex& index);

signals:
    // After every change of the selected item or of its path, whether made
    // by the user or by the tree itself.
    void OnChange();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SelectionChanged();
    void FolderChanged(const QString& path);
    void ContextMenu(const QModelIndex& index, QPoint globalPos);
    void StartRename(const QModelIndex& index);

    TSystemTreeModel* model_;
    TFolderWatcher* watcher_;
    QString watched_;
    // A new folder waiting to be read before its name can be edited.
    QString pendingEdit_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QCollator>
#include <QFileIconProvider>
#include <QHash>
#include <QThreadPool>

#include <memory>
#include <vector>

// The folders of the file system as a Linux file manager offers them, under
// one virtual item: the home folder, the desktop folder, the file system's
// root and the mounted volumes, each with its sub-folders (hidden ones too).
// A folder's sub-folders are read in the background when asked for, so a
// folder of many files never holds up the window; only folders are kept. A
// link back to a folder of its own branch is the folder it leads to, shown
// where the link is, without sub-folders: they would be that branch again.
// Folders keep their names whatever bytes they hold (see file_name.h); an
// item shows its name as ShownFileName does.
class TSystemTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TSystemTreeModel(QObject* parent);
    ~TSystemTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Until it has been read, a folder is taken to have sub-folders.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The tree shows no header, and screen readers, which read it even so,
    // find nothing in it (Qt's default would number the column "1").
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }
    // A folder's name is edited in place; the view renames it.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The virtual item above all others.
    QModelIndex Desktop() const { return index(0, 0); }
    // A folder's path; an empty text for the virtual item.
    QString Path(const QModelIndex& index) const;
    // Reads a folder's sub-folders again in the background, keeping those
    // still there (with their own sub-folders) and adding or dropping the rest.
    void Refresh(const QModelIndex& index);
    // Drops a folder that is gone, with its sub-folders.
    void Remove(const QModelIndex& index);

    // These raise the input-output error with the system's text.
    // Makes a new sub-folder and answers its path; it shows at once in a
    // folder already read, else when the folder is read.
    QString CreateFolder(const QModelIndex& parent);
    // A name as the folder shows it leaves the folder as it is.
    void Rename(const QModelIndex& index, const QString& name);
    void MoveToTrash(const QModelIndex& index);

    // A folder's sub-folders as a lister thread read them.
    struct Listing;

signals:
    // A folder's path changed by Rename; its sub-folders' paths changed too.
    void Renamed(const QModelIndex& index);

private:
    struct Node;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    QString PathOf(const Node* node) const;
    void Listed(Node* node, quint64 ticket, const Listing& listing);
    QModelIndex Insert(Node* parent, const QString& name, bool loop);
    void Forget(const Node* node);
    // Where a name goes among a folder's sorted sub-folders, not counting one.
    int SortedRow(const Node* parent, const QString& name, const Node* except = nullptr) const;
    void Renumber(Node* parent);

    std::unique_ptr<Node> top_; // holds the virtual item as its one child
    QHash<const Node*, quint64> pendingListings_;
    quint64 nextTicket_ = 1;
    QCollator collator_;
    QFileIconProvider icons_;
    QThreadPool listers_;
};

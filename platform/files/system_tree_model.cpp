// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/system_tree_model.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/base/folder_reader.h"
#include "platform/files/desktop_places.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

// GLib names a field of its own "signals", which Qt defines as a word.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <gmodule.h>

struct TSystemTreeModel::Node {
    enum Kind { Virtual, Place, Folder };
    Kind kind = Virtual;
    QString name; // shown; for a folder its file name
    QString path; // a place's path; a folder's is its parent's path and its name
    // Looked up when first shown: the icon theme costs milliseconds that the
    // program's start should not pay. A place may name its kind of icon.
    QIcon icon;
    std::optional<QFileIconProvider::IconType> iconType;
    Node* parent = nullptr;
    int row = 0;
    bool listed = false;
    // A link back to this folder or to one above it: a leaf, whose
    // sub-folders would be the branch it sits in again, without end.
    bool loop = false;
    std::vector<std::unique_ptr<Node>> children;
};

struct TSystemTreeModel::Listing {
    QStringList names; // sorted
    QSet<QString> loops;
};

namespace {

// As a file manager sorts: by the language's alphabet, letter case aside;
// names that differ only in case keep a fixed order.
bool FolderSortsBefore(const QCollator& collator, const QString& a, const QString& b)
{
    const int folded = collator.compare(a, b);
    return folded != 0 ? folded < 0 : a < b;
}

QCollator FolderCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Whether a link's target is one of the folders or holds one of them, by
// their real paths: opening it would show the branch it sits in again.
bool LeadsBack(const QString& target, const QStringList& realFolders)
{
    if (target.isEmpty())
        return false;
    const QString within = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
    for (const QString& folder : realFolders)
        if (folder == target || folder.startsWith(within))
            return true;
    return false;
}

// Runs on a lister thread. The folder records most entries' kinds itself,
// so plain files are passed over without a look at each; a folder that
// cannot be read shows no sub-folders. `branch` is the folder and those
// above it in the tree, whose real paths a link among the sub-folders is
// looked up against.
TSystemTreeModel::Listing ReadSubFolders(const QString& path, const QStringList& branch)
{
    TSystemTreeModel::Listing listing;
    QStringList realBranch;
    TFolderReader entries(path);
    while (entries.Next()) {
        if (!entries.IsFolder())
            continue;
        const QString name = entries.Name();
        listing.names << name;
        if (!entries.IsLink())
            continue;
        if (realBranch.isEmpty())
            for (const QString& folder : branch)
                realBranch << RealPath(folder);
        if (LeadsBack(RealPath(PathInFolder(path, name)), realBranch))
            listing.loops << name;
    }
    const QCollator collator = FolderCollator();
    std::sort(listing.names.begin(), listing.names.end(),
              [&collator](const QString& a, const QString& b) {
                  return FolderSortsBefore(collator, a, b);
              });
    return listing;
}

} // namespace

TSystemTreeModel::TSystemTreeModel(QObject* parent)
    : QAbstractItemModel(parent), top_(std::make_unique<Node>()), collator_(FolderCollator())
{
    listers_.setMaxThreadCount(2);
    top_->listed = true;

    auto desktop = std::make_unique<Node>();
    desktop->name = tr("Computer");
    desktop->iconType = QFileIconProvider::Computer;
    desktop->parent = top_.get();
    desktop->listed = true;
    for (const TDesktopPlace& place : DesktopPlaces()) {
        auto node = std::make_unique<Node>();
        node->kind = Node::Place;
        node->name = place.name;
        node->path = place.path;
        node->iconType = place.icon;
        node->parent = desktop.get();
        node->row = int(desktop->children.size());
        desktop->children.push_back(std::move(node));
    }
    top_->children.push_back(std::move(desktop));
}

TSystemTreeModel::~TSystemTreeModel()
{
    // A lister still running reports to this model: let it finish first.
    listers_.clear();
    listers_.waitForDone();
}

TSystemTreeModel::Node* TSystemTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : top_.get();
}

QModelIndex TSystemTreeModel::IndexOf(const Node* node) const
{
    if (node == top_.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex TSystemTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[row].get());
}

QModelIndex TSystemTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->parent);
}

int TSystemTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(NodeOf(parent)->children.size());
}

int TSystemTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TSystemTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    return !node->listed || !node->children.empty();
}

QVariant TSystemTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    Node* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return ShownFileName(node->name);
    case Qt::DecorationRole:
        if (node->icon.isNull()) {
            // The icon of a folder's path (the home folder's, a link's) is
            // asked of Qt, which reaches only a path in UTF-8; any other is a
            // folder all the same.
            const QString path = PathOf(node);
            node->icon = node->iconType                ? icons_.icon(*node->iconType)
                         : ShownFileName(path) == path ? icons_.icon(QFileInfo(path))
                                                       : icons_.icon(QFileIconProvider::Folder);
        }
        return node->icon;
    default: return {};
    }
}

Qt::ItemFlags TSystemTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The places are the system's: only the folders in them are renamed.
    return NodeOf(index)->kind == Node::Folder ? flags | Qt::ItemIsEditable : flags;
}

QString TSystemTreeModel::Path(const QModelIndex& index) const
{
    return index.isValid() ? PathOf(NodeOf(index)) : QString();
}

QString TSystemTreeModel::PathOf(const Node* node) const
{
    switch (node->kind) {
    case Node::Virtual: return {};
    case Node::Place: return node->path;
    case Node::Folder: return PathInFolder(PathOf(node->parent), node->name);
    }
    return {};
}

void TSystemTreeModel::Refresh(const QModelIndex& index)
{
    Node* node = NodeOf(index);
    if (node->kind == Node::Virtual || node->loop)
        return;
    const quint64 ticket = nextTicket_++;
    pendingListings_[node] = ticket;
    const QString path = PathOf(node);
    QStringList branch;
    for (const Node* folder = node; folder->kind != Node::Virtual; folder = folder->parent)
        branch << PathOf(folder);
    // The node is only touched back on this thread, and only if it is still
    // waiting for this very listing.
    listers_.start([this, node, ticket, path, branch] {
        const Listing listing = ReadSubFolders(path, branch);
        QMetaObject::invokeMethod(
            this, [this, node, ticket, listing] { Listed(node, ticket, listing); },
            Qt::QueuedConnection);
    });
}

void TSystemTreeModel::Listed(Node* node, quint64 ticket, const Listing& listing)
{
    const QStringList& names = listing.names;
    if (pendingListings_.value(node) != ticket)
        return;
    pendingListings_.remove(node);
    const QModelIndex index = IndexOf(node);
    if (!node->listed) {
        node->listed = true;
        if (names.isEmpty()) {
            // No sub-folders after all: the expander goes.
            emit dataChanged(index, index);
            return;
        }
        beginInsertRows(index, 0, int(names.size()) - 1);
        for (const QString& name : names) {
            auto child = std::make_unique<Node>();
            child->kind = Node::Folder;
            child->name = name;
            child->loop = listing.loops.contains(name);
            child->listed = child->loop;
            child->parent = node;
            child->row = int(node->children.size());
            node->children.push_back(std::move(child));
        }
        endInsertRows();
        return;
    }
    const QSet<QString> present(names.begin(), names.end());
    for (int row = int(node->children.size()) - 1; row >= 0; --row)
        if (!present.contains(node->children[row]->name))
            Remove(createIndex(row, 0, node->children[row].get()));
    QSet<QString> shown;
    for (const auto& child : node->children)
        shown << child->name;
    for (const QString& name : names)
        if (!shown.contains(name))
            Insert(node, name, listing.loops.contains(name));
}

int TSystemTreeModel::SortedRow(const Node* parent, const QString& name, const Node* except) const
{
    return int(
        std::count_if(parent->children.begin(), parent->children.end(), [&](const auto& child) {
            return child.get() != except && FolderSortsBefore(collator_, child->name, name);
        }));
}

void TSystemTreeModel::Renumber(Node* parent)
{
    for (size_t row = 0; row < parent->children.size(); ++row)
        parent->children[row]->row = int(row);
}

QModelIndex TSystemTreeModel::Insert(Node* parent, const QString& name, bool loop)
{
    const int row = SortedRow(parent, name);
    beginInsertRows(IndexOf(parent), row, row);
    auto child = std::make_unique<Node>();
    child->kind = Node::Folder;
    child->name = name;
    child->loop = loop;
    child->listed = loop;
    child->parent = parent;
    Node* inserted = child.get();
    parent->children.insert(parent->children.begin() + row, std::move(child));
    Renumber(parent);
    endInsertRows();
    return IndexOf(inserted);
}

void TSystemTreeModel::Remove(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    Node* node = NodeOf(index);
    Node* parent = node->parent;
    beginRemoveRows(IndexOf(parent), node->row, node->row);
    Forget(node);
    parent->children.erase(parent->children.begin() + node->row);
    Renumber(parent);
    endRemoveRows();
}

void TSystemTreeModel::Forget(const Node* node)
{
    pendingListings_.remove(node);
    for (const auto& child : node->children)
        Forget(child.get());
}

QString TSystemTreeModel::CreateFolder(const QModelIndex& parent)
{
    Node* node = NodeOf(parent);
    const QString folder = PathOf(node);
    QString name = tr("New Folder");
    for (int number = 2; EntryExists(PathInFolder(folder, name)); ++number)
        name = tr("New Folder (%1)").arg(number);
    const QString path = PathInFolder(folder, name);
    if (::mkdir(FileNameBytes(path).constData(), 0777) != 0)
        throw EInOutError(qt_error_string(errno));
    if (node->listed && !node->loop)
        Insert(node, name, false);
    return path;
}

void TSystemTreeModel::Rename(const QModelIndex& index, const QString& name)
{
    Node* node = NodeOf(index);
    // A name left as it shows is the folder's own, whatever bytes it holds.
    if (node->kind != Node::Folder || name == ShownFileName(node->name))
        return;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        throw EInOutError(qt_error_string(EINVAL));
    const QString from = PathOf(node);
    const QString to = PathInFolder(PathOf(node->parent), name);
    // rename() would silently replace an empty folder of that name.
    if (EntryExists(to))
        throw EInOutError(qt_error_string(EEXIST));
    if (::rename(FileNameBytes(from).constData(), FileNameBytes(to).constData()) != 0)
        throw EInOutError(qt_error_string(errno));

    node->name = name;
    emit dataChanged(index, index);
    Node* parent = node->parent;
    const int fromRow = node->row;
    const int toRow = SortedRow(parent, name, node);
    // The move's destination counts rows before the move.
    const int destination = toRow > fromRow ? toRow + 1 : toRow;
    if (destination != fromRow && destination != fromRow + 1) {
        const QModelIndex parentIndex = IndexOf(parent);
        beginMoveRows(parentIndex, fromRow, fromRow, parentIndex, destination);
        auto moved = std::move(parent->children[fromRow]);
        parent->children.erase(parent->children.begin() + fromRow);
        parent->children.insert(parent->children.begin() + toRow, std::move(moved));
        Renumber(parent);
        endMoveRows();
    }
    emit Renamed(IndexOf(node));
}

namespace {

// GIO is loaded at the first trashing, not linked: linked, it put some
// 600 KiB and a few milliseconds into every start of the player for a
// command seldom chosen. GModule is loaded already, by GStreamer.
struct Gio {
    decltype(&g_file_new_for_path) newForPath = nullptr;
    decltype(&g_file_trash) trash = nullptr;
    QString failure; // why GIO could not be loaded; empty once it is
};

const Gio& LoadedGio()
{
    static const Gio gio = [] {
        Gio loaded;
        GModule* module = g_module_open("libgio-2.0.so.0", G_MODULE_BIND_LAZY);
        if (!module
            || !g_module_symbol(module, "g_file_new_for_path",
                                reinterpret_cast<gpointer*>(&loaded.newForPath))
            || !g_module_symbol(module, "g_file_trash",
                                reinterpret_cast<gpointer*>(&loaded.trash))) {
            loaded.failure = QStringLiteral("The trash cannot be reached: %1")
                                 .arg(QString::fromUtf8(g_module_error()));
            return loaded;
        }
        g_module_make_resident(module);
        return loaded;
    }();
    return gio;
}

} // namespace

void TSystemTreeModel::MoveToTrash(const QModelIndex& index)
{
    if (NodeOf(index)->kind != Node::Folder)
        return;
    const Gio& gio = LoadedGio();
    if (!gio.failure.isEmpty())
        throw EInOutError(gio.failure);
    // Qt's own trash takes the path through its conversion, which cannot
    // reach a folder whose name is not UTF-8; GLib's takes the bytes.
    GFile* folder = gio.newForPath(FileNameBytes(Path(index)).constData());
    GError* error = nullptr;
    const bool trashed = gio.trash(folder, nullptr, &error);
    g_object_unref(folder);
    if (!trashed) {
        const QString why = QString::fromUtf8(error->message);
        g_error_free(error);
        throw EInOutError(why);
    }
    Remove(index);
}

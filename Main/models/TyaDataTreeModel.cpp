/*
 * Keeps a tree of nodes that mirrors items held elsewhere, and answers the view from it. AddItem()
 * builds it node by node: FStore owns the nodes, FNodes finds one by its item, and the Children
 * lists give the order. An index carries its node's pointer, while FRoot is never handed out and
 * stands for the invalid index. Nodes are not removed singly, so a stored Row stays right until
 * Clear() drops them together.
 */
#include "TyaDataTreeModel.h"

#include "Main/models/TyaDownloadListModel.h"
#include "core/items/TyaStringItem.h"

TyaDataTreeModel::TyaDataTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

TyaDataTreeModel::~TyaDataTreeModel() = default;

void TyaDataTreeModel::SetDisplayMode(int mode)
{
    mode = mode >= 0 && mode <= 2 ? mode : 0;
    if (mode == FDisplayMode)
        return;
    // No node moves, but the text of every row may get another length, so the views are told to
    // lay the rows out again.
    Q_EMIT layoutAboutToBeChanged();
    FDisplayMode = mode;
    Q_EMIT layoutChanged();
}

QString TyaDataTreeModel::ItemText(const TyaStringItem &item, int mode)
{
    switch (mode) {
    case 1:
        return item.Text;
    case 2:
        return item.Title + item.TitleEx;
    default: {
        const QString title = item.Title + item.TitleEx;
        // Title "A" with Text "B" gives "A   |   B"; without a title the text stands alone, with
        // no separator.
        return title.isEmpty() ? item.Text : title + QStringLiteral("   |   ") + item.Text;
    }
    }
}

bool TyaDataTreeModel::AddItem(TyaStringItem *item, TyaStringItem *parentItem)
{
    if (!item || FNodes.contains(item))
        return false;
    Node *parentNode = parentItem ? FNodes.value(parentItem, &FRoot) : &FRoot;
    const QModelIndex parentIndex = parentNode == &FRoot ? QModelIndex()
                                                         : createIndex(parentNode->Row, 0, parentNode);
    // A new child goes last, so the Row of its siblings does not change.
    const int row = int(parentNode->Children.size());
    beginInsertRows(parentIndex, row, row);
    auto node = std::make_unique<Node>();
    node->Item = item;
    node->Parent = parentNode;
    node->Row = row;
    parentNode->Children.push_back(node.get());
    FNodes.insert(item, node.get());
    // Moving the unique_ptr leaves the node at its address, so the plain pointers in Children,
    // FNodes and the indexes hold even when FStore grows.
    FStore.push_back(std::move(node));
    endInsertRows();
    return true;
}

void TyaDataTreeModel::ItemChanged(const TyaStringItem *item)
{
    const QModelIndex index = IndexOf(item);
    if (index.isValid())
        Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
}

void TyaDataTreeModel::Clear()
{
    beginResetModel();
    // These lists hold plain pointers into FStore, so all three are emptied within one reset,
    // which also makes views drop their old indexes.
    FRoot.Children.clear();
    FNodes.clear();
    FStore.clear();
    endResetModel();
}

TyaDataTreeModel::Node *TyaDataTreeModel::NodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : const_cast<Node *>(&FRoot);
}

TyaStringItem *TyaDataTreeModel::ItemAt(const QModelIndex &index) const
{
    return index.isValid() ? NodeOf(index)->Item : nullptr;
}

QModelIndex TyaDataTreeModel::IndexOf(const TyaStringItem *item) const
{
    Node *node = FNodes.value(item, nullptr);
    return node ? createIndex(node->Row, 0, node) : QModelIndex();
}

QModelIndex TyaDataTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *parentNode = NodeOf(parent);
    if (column != 0 || row < 0 || row >= int(parentNode->Children.size()))
        return QModelIndex();
    return createIndex(row, 0, parentNode->Children[size_t(row)]);
}

QModelIndex TyaDataTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const Node *parentNode = NodeOf(child)->Parent;
    // A top-level node has FRoot as its parent and must answer with an invalid index, or the view
    // would see one level too many.
    if (!parentNode || parentNode == &FRoot)
        return QModelIndex();
    return createIndex(parentNode->Row, 0, const_cast<Node *>(parentNode));
}

int TyaDataTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(NodeOf(parent)->Children.size());
}

int TyaDataTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TyaDataTreeModel::data(const QModelIndex &index, int role) const
{
    const TyaStringItem *item = ItemAt(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return ItemText(*item, FDisplayMode);
    case Qt::ToolTipRole:
        return item->LastError.isEmpty() ? QVariant() : QVariant(item->LastError);
    case Qt::DecorationRole:
        // Stopped items have no picture in the data tree.
        return item->ItemState() == ypsStopped ? QVariant()
                                               : QVariant(TyaDownloadListModel::StateIcon(item->ItemState()));
    default:
        return QVariant();
    }
}

Qt::ItemFlags TyaDataTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

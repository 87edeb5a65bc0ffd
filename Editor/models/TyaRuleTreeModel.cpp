/*
 * Adapts the owned rule tree to Qt's item model. Each valid index carries its node as internal
 * pointer, so NodeOf and IndexOf convert between the two, and the other methods ask the node. The
 * root node is itself a visible row, the single one at the top level.
 */
#include "Editor/models/TyaRuleTreeModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

TyaRuleTreeModel::TyaRuleTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void TyaRuleTreeModel::Reload()
{
    // The load frees the nodes that existing indexes point to, so it must run inside the reset.
    beginResetModel();
    FTree.Load();
    endResetModel();
}

TyaRuleNode *TyaRuleTreeModel::NodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TyaRuleNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TyaRuleTreeModel::IndexOf(TyaRuleNode *node) const
{
    // Row searches the parent's children, and a null node becomes the invalid index.
    return node ? createIndex(node->Row(), 0, node) : QModelIndex();
}

QModelIndex TyaRuleTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, FTree.Root()) : QModelIndex();
    // Child answers null for a row out of range.
    TyaRuleNode *child = NodeOf(parent)->Child(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TyaRuleTreeModel::parent(const QModelIndex &child) const
{
    TyaRuleNode *node = NodeOf(child);
    // The root has no parent node, so IndexOf gives the invalid index for it.
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TyaRuleTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    return NodeOf(parent)->ChildCount();
}

int TyaRuleTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TyaRuleTreeModel::data(const QModelIndex &index, int role) const
{
    TyaRuleNode *node = NodeOf(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->Name();
    case Qt::ToolTipRole:
        return node->File();
    case Qt::DecorationRole:
        switch (node->NodeKind()) {
        case TyaRuleNode::Root:
        case TyaRuleNode::Package:
            return QIcon::fromTheme(QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
        case TyaRuleNode::Step:
        case TyaRuleNode::ValueList:
            return QIcon::fromTheme(QStringLiteral("text-x-generic"),
                                   QApplication::style()->standardIcon(QStyle::SP_FileIcon));
        }
        break;
    default:
        break;
    }
    return QVariant();
}

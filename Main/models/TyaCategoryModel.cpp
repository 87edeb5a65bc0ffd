/*
 * Presents one flat collection of groups as a two-level tree, with the whole collection repeated
 * under three fixed roots. There are no node objects: an index's internal id is kRootId for a
 * root, or the row of the root above it for a category, and the lookups in both directions rely on
 * that. The collection is changed elsewhere, so each change has to be reported through Rebuild(),
 * CategoryAdded() or CategoryRenamed() for the views to follow.
 */
#include "TyaCategoryModel.h"

#include "Main/app/TyaDownloadGroups.h"
#include "gui/yThemeIcon.h"

TyaCategoryModel::TyaCategoryModel(QObject *parent) : QAbstractItemModel(parent) {}

void TyaCategoryModel::SetGroups(TyaDownloadGroups *groups)
{
    beginResetModel();
    FGroups = groups;
    endResetModel();
}

void TyaCategoryModel::Rebuild()
{
    beginResetModel();
    endResetModel();
}

void TyaCategoryModel::CategoryAdded()
{
    if (!FGroups || FGroups->Count() == 0)
        return;
    // Takes the new category to be the last one, so one call is needed per append: with 4 groups
    // now in the collection, row 3 is announced.
    const int row = FGroups->Count() - 1;
    // The collection already holds it; announce it under each root.
    for (int root = 0; root < RootCount; ++root) {
        beginInsertRows(index(root, 0), row, row);
        endInsertRows();
    }
}

void TyaCategoryModel::CategoryRenamed(const TyaDownloadGroup *group)
{
    // The same group has a node under each root, so one rename touches three nodes.
    for (int root = 0; root < RootCount; ++root) {
        const QModelIndex node = CategoryIndex(group, root);
        if (node.isValid())
            Q_EMIT dataChanged(node, node, {Qt::DisplayRole});
    }
}

TyaDownloadGroup *TyaCategoryModel::RootGroup(int root) const
{
    if (!FGroups)
        return nullptr;
    switch (root) {
    case 0:
        return FGroups->TopGroup();
    case 1:
        return FGroups->UnFinishedGroup();
    case 2:
        return FGroups->FinishedGroup();
    default:
        return nullptr;
    }
}

TyaDownloadGroup *TyaCategoryModel::GroupAt(const QModelIndex &index) const
{
    if (!index.isValid() || !FGroups)
        return nullptr;
    // The row means two things: for a root it picks a fixed group, for a category it is the
    // position in the collection, the same under each root.
    if (index.internalId() == kRootId)
        return RootGroup(index.row());
    return FGroups->CheckIndex(index.row()) ? FGroups->Item(index.row()) : nullptr;
}

TyaDownloadGroup *TyaCategoryModel::RootGroupOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // A category's id is its root's row, so id 1 leads to UnFinishedGroup().
    return index.internalId() == kRootId ? RootGroup(index.row()) : RootGroup(int(index.internalId()));
}

QModelIndex TyaCategoryModel::Find(int groupId, int groupState) const
{
    if (!FGroups)
        return QModelIndex();
    for (int root = 0; root < RootCount; ++root) {
        const QModelIndex rootIndex = index(root, 0);
        const TyaDownloadGroup *rootGroup = RootGroup(root);
        if (rootGroup->GroupId == groupId && rootGroup->GroupState == groupState)
            return rootIndex;
        // A category is matched by its root's state; its own GroupState is not looked at.
        if (rootGroup->GroupState != groupState)
            continue;
        for (int row = 0; row < FGroups->Count(); ++row)
            if (FGroups->Item(row)->GroupId == groupId)
                return index(row, 0, rootIndex);
    }
    return QModelIndex();
}

QModelIndex TyaCategoryModel::CategoryIndex(const TyaDownloadGroup *group, int root) const
{
    if (!FGroups)
        return QModelIndex();
    const int row = FGroups->IndexOf(group);
    return row < 0 ? QModelIndex() : index(row, 0, index(root, 0));
}

QModelIndex TyaCategoryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!FGroups || column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < RootCount ? createIndex(row, 0, kRootId) : QModelIndex();
    // Only roots have children, so a category as parent gives no index.
    if (parent.internalId() != kRootId || row >= FGroups->Count())
        return QModelIndex();
    // The fifth category under the third root gets row 4 and id 2; parent() turns that id back
    // into row 2 with kRootId.
    return createIndex(row, 0, quintptr(parent.row()));
}

QModelIndex TyaCategoryModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kRootId)
        return QModelIndex();
    return createIndex(int(child.internalId()), 0, kRootId);
}

int TyaCategoryModel::rowCount(const QModelIndex &parent) const
{
    if (!FGroups)
        return 0;
    if (!parent.isValid())
        return RootCount;
    return parent.internalId() == kRootId && parent.column() == 0 ? FGroups->Count() : 0;
}

int TyaCategoryModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TyaCategoryModel::data(const QModelIndex &index, int role) const
{
    const TyaDownloadGroup *group = GroupAt(index);
    if (!group)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return group->DisplayName;
    case Qt::DecorationRole: {
        // Made when a decoration is first asked for, not at program start, since pixmaps need a
        // running QGuiApplication.
        static const QIcon fixedIcon = yBundledIcon(QStringLiteral("group"));
        // A user category, with its own picture while selected.
        static const QIcon categoryIcon = [] {
            QIcon icon = yBundledIcon(QStringLiteral("category"));
            const QIcon selected = yBundledIcon(QStringLiteral("category-selected"));
            for (const QSize &size : {QSize(16, 16), QSize(32, 32)})
                icon.addPixmap(selected.pixmap(size), QIcon::Selected);
            return icon;
        }();
        return IsCategory(index) ? categoryIcon : fixedIcon;
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags TyaCategoryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

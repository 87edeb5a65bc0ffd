#pragma once
// The category tree: the three fixed groups ("All Downloads", "Unfinished",
// "Finished") as roots, every user category of the project as a child of
// each root, in collection order. Nodes are produced from the groups
// collection on demand.

#include <QAbstractItemModel>

class TyaDownloadGroup;
class TyaDownloadGroups;

class TyaCategoryModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TyaCategoryModel(QObject *parent = nullptr);

    void SetGroups(TyaDownloadGroups *groups);
    // Rebuilt from the collection (a project loaded, a category deleted).
    void Rebuild();
    // A category was appended to the collection: a node under every root.
    void CategoryAdded();
    // A category's name changed.
    void CategoryRenamed(const TyaDownloadGroup *group);

    static constexpr int RootCount = 3;
    TyaDownloadGroup *RootGroup(int root) const;
    // The group of a node; none for an invalid index.
    TyaDownloadGroup *GroupAt(const QModelIndex &index) const;
    // The fixed group of the node's root (the node's own for a root).
    TyaDownloadGroup *RootGroupOf(const QModelIndex &index) const;
    bool IsCategory(const QModelIndex &index) const { return index.isValid() && index.parent().isValid(); }
    // The first node in tree order whose group has this id and whose own
    // group (a root) or root group (a category) has this state.
    QModelIndex Find(int groupId, int groupState) const;
    // The node of a category under a given root.
    QModelIndex CategoryIndex(const TyaDownloadGroup *group, int root) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    static constexpr quintptr kRootId = ~quintptr(0);
    TyaDownloadGroups *FGroups = nullptr;
};

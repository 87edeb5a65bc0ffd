#pragma once
// The data tree of the main window: one node per step item, under the node
// of the item it was found from. Nodes hold a pointer to the step item; the
// text and image are produced from it when a row is painted.
//
// The step lists belong to the parse controller. Whoever rebuilds the steps
// (a restart, another rule set, a project read, Clear Parse List) clears the
// tree first, so no node outlives its item.

#include "core/base/TyaPersistentState.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>
#include <vector>

class TyaStringItem;

class TyaDataTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TyaDataTreeModel(QObject *parent = nullptr);
    ~TyaDataTreeModel() override;

    // 0 default, 1 text only, 2 title only; anything else counts as 0.
    void SetDisplayMode(int mode);
    int DisplayMode() const { return FDisplayMode; }
    static QString ItemText(const TyaStringItem &item, int mode);

    // Adds a node for item under the node of parent (the root when parent
    // is null or has no node). False when the item has a node already.
    bool AddItem(TyaStringItem *item, TyaStringItem *parent);
    bool Contains(const TyaStringItem *item) const { return FNodes.contains(item); }
    // Repaints the item's node (its state changed).
    void ItemChanged(const TyaStringItem *item);
    void Clear();
    int NodeCount() const { return int(FNodes.size()); }

    TyaStringItem *ItemAt(const QModelIndex &index) const;
    QModelIndex IndexOf(const TyaStringItem *item) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node {
        TyaStringItem *Item = nullptr;
        Node *Parent = nullptr;
        int Row = 0;
        std::vector<Node *> Children;
    };
    Node *NodeOf(const QModelIndex &index) const;

    Node FRoot;
    std::vector<std::unique_ptr<Node>> FStore;
    QHash<const TyaStringItem *, Node *> FNodes;
    int FDisplayMode = 0;
};

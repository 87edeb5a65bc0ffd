#pragma once
// The rule tree of the editor as an item model (read-only; rows come from
// the TyaRuleTree, which the model owns).

#include "Editor/TyaRuleTree.h"

#include <QAbstractItemModel>

class TyaRuleTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TyaRuleTreeModel(QObject *parent = nullptr);

    // Reads the packages again.
    void Reload();
    TyaRuleTree &Tree() { return FTree; }
    TyaRuleNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(TyaRuleNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    TyaRuleTree FTree;
};

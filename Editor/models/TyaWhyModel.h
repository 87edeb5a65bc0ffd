#pragma once
// How the rule items of a rule evaluated at one token, as a tree: each
// rule item (in the order the item machine asked for them) with its result
// and the machine state it left; under it its condition lines with the
// actual value, the comparison, the expected value and the result; under a
// sub-item line that item's own lines.

#include "core/parse/TyaRuleExplain.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

class TyaWhyModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { ItemColumn, ActualColumn, ComparisonColumn, ExpectedColumn, ResultColumn, StateColumn, ColumnCount };

    explicit TyaWhyModel(QObject *parent = nullptr);
    ~TyaWhyModel() override;

    // Shows the evaluations of this token (a copy is kept).
    void SetToken(const TyaTokenExplain &token);
    void Clear();
    const TyaTokenExplain &Token() const { return FToken; }

    // The row of the first evaluation of a rule item that did not hold.
    QModelIndex FirstMiss() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The words for a comparison of a condition line.
    static QString ComparisonText(TyaConditionLine::Comparison how, bool negate);

private:
    struct Node {
        const TyaItemExplain *Item = nullptr; // an item row ...
        const TyaLineExplain *Line = nullptr; // ... or a line row
        Node *Parent = nullptr;
        int Row = 0;
        std::vector<std::unique_ptr<Node>> Children;
    };
    void AddItem(Node &parent, const TyaItemExplain &item);
    Node *NodeOf(const QModelIndex &index) const;

    TyaTokenExplain FToken;
    Node FRoot;
};

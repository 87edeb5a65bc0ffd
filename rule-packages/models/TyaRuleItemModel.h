#pragma once
// The package grid: one row per shown package of the list (all, or only
// those that can be installed or updated), a check box per row, columns
// check, "No", "Name", "Title", "Description". Rows refer to the list's
// items; the model keeps only which items are shown and their checks.

#include <QAbstractTableModel>
#include <QList>

namespace rulefetch {

class TyaRuleItem;
class TyaRuleItems;

class TyaRuleItemModel : public QAbstractTableModel
{
public:
    enum Column { ColCheck, ColNo, ColName, ColTitle, ColDesc, ColCount };

    explicit TyaRuleItemModel(TyaRuleItems *items, QObject *parent = nullptr);

    // Rebuilds the rows: every package with showAll, else those whose
    // FUpdated is set; a row is checked exactly when its package's FUpdated is.
    void ShowItems(bool showAll);
    TyaRuleItem *ItemOfRow(int row) const;
    bool IsChecked(int row) const;
    void SetAllChecked(bool checked);
    bool AllChecked() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Background of packages that are up to date (a light blue).
    static QColor UpToDateColor();

private:
    TyaRuleItems *FItems;
    QList<int> FRows;      // item index per row
    QList<bool> FChecked;  // per row
};

} // namespace rulefetch

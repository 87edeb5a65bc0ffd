/*
 * Feeds a Qt table view from the package list and keeps the user's check marks. ShowItems selects
 * list positions into FRows and fills FChecked in step with it, so both have one entry per shown
 * row; the other methods translate a view row through these two. Until the first ShowItems call
 * the table has no rows. Because rows store positions in the list, ShowItems has to run again
 * after the list is reloaded.
 */
#include "rule-packages/models/TyaRuleItemModel.h"

#include "rule-packages/TyaRuleItems.h"
#include "shared/yLanguageText.h"

#include <QColor>

namespace rulefetch {

TyaRuleItemModel::TyaRuleItemModel(TyaRuleItems *items, QObject *parent)
    : QAbstractTableModel(parent)
    , FItems(items)
{
}

QColor TyaRuleItemModel::UpToDateColor()
{
    // 16376521 as the original colour value (blue, green, red from the top byte down).
    constexpr int value = 16376521;
    // The lowest byte is red: 16376521 is 0xF9E2C9, which gives red 201, green 226 and blue 249.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

void TyaRuleItemModel::ShowItems(bool showAll)
{
    // The reset pair makes attached views drop their old indexes; both lists must change between
    // the two calls.
    beginResetModel();
    FRows.clear();
    FChecked.clear();
    for (int i = 0; i < FItems->Count(); ++i) {
        const TyaRuleItem *item = FItems->Item(i);
        if (showAll || item->FUpdated) {
            FRows.append(i);
            FChecked.append(item->FUpdated);
        }
    }
    endResetModel();
}

TyaRuleItem *TyaRuleItemModel::ItemOfRow(int row) const
{
    return row >= 0 && row < FRows.size() ? FItems->Item(FRows[row]) : nullptr;
}

bool TyaRuleItemModel::IsChecked(int row) const
{
    return row >= 0 && row < FChecked.size() && FChecked[row];
}

void TyaRuleItemModel::SetAllChecked(bool checked)
{
    for (bool &c : FChecked)
        c = checked;
    // With no rows the last index would be row -1, so nothing is announced.
    if (!FRows.isEmpty())
        Q_EMIT dataChanged(index(0, ColCheck), index(int(FRows.size()) - 1, ColCheck), {Qt::CheckStateRole});
}

bool TyaRuleItemModel::AllChecked() const
{
    // An empty table counts as not all checked, although it contains no unchecked row either.
    return !FChecked.isEmpty() && !FChecked.contains(false);
}

int TyaRuleItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TyaRuleItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TyaRuleItemModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and ends here, so the lookups in FChecked below stay in range.
    TyaRuleItem *item = ItemOfRow(index.row());
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::CheckStateRole:
        if (index.column() == ColCheck)
            return FChecked[index.row()] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ColNo:
            // Counts shown rows from 1, not list positions: if the list's fifth package is the
            // first one shown, its number is 1.
            return index.row() + 1;
        case ColName:
            return item->FName;
        case ColTitle:
            return item->Title();
        case ColDesc:
            return item->FDesc;
        default:
            return QVariant();
        }
    case Qt::BackgroundRole:
        // The tint follows the item's present FUpdated, while the check mark was copied in
        // ShowItems and may since have been changed by the user.
        if (!item->FUpdated)
            return UpToDateColor();
        return QVariant();
    case Qt::ForegroundRole:
        // Dark text on the light tint, also under a dark theme.
        if (!item->FUpdated)
            return QColor(Qt::black);
        return QVariant();
    default:
        return QVariant();
    }
}

bool TyaRuleItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != ColCheck || index.row() < 0 || index.row() >= FChecked.size())
        return false;
    // A partially checked value is stored as unchecked.
    FChecked[index.row()] = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TyaRuleItemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TyaRuleItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles keep Qt's defaults, such as the row numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColNo:
        return yGetLanguageText(QStringLiteral("rsDisplayNoCaption"), QStringLiteral("No"));
    case ColName:
        return yGetLanguageText(QStringLiteral("rsCaptionRuleName"), QStringLiteral("Name"));
    case ColTitle:
        return yGetLanguageText(QStringLiteral("rsCaptionRuleTitle"), QStringLiteral("Title"));
    case ColDesc:
        return yGetLanguageText(QStringLiteral("rsCaptionRuleDesc"), QStringLiteral("Description"));
    default:
        return QString();
    }
}

} // namespace rulefetch

/*
 * Serves one stored result set to Qt views as a flat table, replacing the whole set inside a model
 * reset.
 */
#include "Editor/models/TyaRecordsModel.h"

void TyaRecordsModel::SetResult(const TyaRecordsResult &result)
{
    beginResetModel();
    FResult = result;
    endResetModel();
}

int TyaRecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FResult.Rows.size());
}

int TyaRecordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FResult.Columns.size());
}

QVariant TyaRecordsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QStringList &row = FResult.Rows[size_t(index.row())];
    // QStringList::value gives an empty string past the end, so a row with fewer cells than there
    // are columns shows blanks.
    return row.value(index.column());
}

QVariant TyaRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return FResult.Columns.value(section);
}

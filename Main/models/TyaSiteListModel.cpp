/*
 * Presents the site-login list as a two-column table without keeping a copy of it. Counts and cell
 * texts are read from FSites whenever a view asks, so the list must outlive the model, and a
 * change to the list must be followed by Reload.
 */
#include "TyaSiteListModel.h"

#include "core/download/TyaSiteManager.h"
#include "gui/yLang.h"

TyaSiteListModel::TyaSiteListModel(TyaSiteManager &sites, QObject *parent) : QAbstractTableModel(parent), FSites(sites)
{
}

void TyaSiteListModel::Reload()
{
    // With no cached rows an empty reset is enough: attached views drop their indexes and ask for
    // the counts and cells again.
    beginResetModel();
    endResetModel();
}

int TyaSiteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FSites.Count();
}

int TyaSiteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TyaSiteListModel::data(const QModelIndex &index, int role) const
{
    // Tested against the live count, since a view may still hold an index from before a deletion.
    if (!index.isValid() || index.row() >= FSites.Count())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    return index.column() == 0 ? QVariant(QString::number(index.row() + 1))
                               : QVariant(FSites.Item(index.row())->URL);
}

QVariant TyaSiteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? yLang("rsDisplayNoCaption", "No") : yLang("rsDisplayURLCaption", "URL");
}

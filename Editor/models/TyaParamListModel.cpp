/*
 * Exposes a borrowed snippet list as a flat, draggable model: ItemOf turns an index into its item,
 * and data and mimeData read their text from there.
 */
#include "Editor/models/TyaParamListModel.h"

#include "Editor/TyaNTItems.h"

#include <QMimeData>

TyaParamListModel::TyaParamListModel(const TyaNTItems *items, QObject *parent)
    : QAbstractListModel(parent), FItems(items)
{
}

TyaNTItem *TyaParamListModel::ItemOf(const QModelIndex &index) const
{
    return index.isValid() ? FItems->Item(index.row()) : nullptr;
}

int TyaParamListModel::rowCount(const QModelIndex &parent) const
{
    // A row has no children, so only the invisible root reports the items.
    return parent.isValid() ? 0 : FItems->Count();
}

QVariant TyaParamListModel::data(const QModelIndex &index, int role) const
{
    const TyaNTItem *item = ItemOf(index);
    if (!item)
        return QVariant();
    if (role == Qt::DisplayRole)
        return item->FItemName;
    if (role == Qt::ToolTipRole)
        return item->FItemDisplay;
    return QVariant();
}

Qt::ItemFlags TyaParamListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    // Without this flag views would not start a drag from a row.
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TyaParamListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *TyaParamListModel::mimeData(const QModelIndexList &indexes) const
{
    // Of several dragged rows only the first supplies the text.
    const TyaNTItem *item = indexes.isEmpty() ? nullptr : ItemOf(indexes.first());
    if (!item)
        return nullptr;
    auto *mime = new QMimeData;
    mime->setText(item->FItemText);
    return mime;
}

#pragma once
// One tab of parameter snippets as a list model: the rows show the names;
// dragging a row carries its snippet text.

#include <QAbstractListModel>

class TyaNTItems;
class TyaNTItem;

class TyaParamListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // items stays owned by the caller and must outlive the model.
    explicit TyaParamListModel(const TyaNTItems *items, QObject *parent = nullptr);

    TyaNTItem *ItemOf(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    const TyaNTItems *FItems;
};

#pragma once
// The rows of the Site Login dialog: one per entry of the site-login list
// ("No" from 1, "URL"), produced from the list on demand.

#include <QAbstractTableModel>

class TyaSiteManager;

class TyaSiteListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TyaSiteListModel(TyaSiteManager &sites, QObject *parent = nullptr);

    // The list changed (an entry added, edited or deleted).
    void Reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TyaSiteManager &FSites;
};

#pragma once
// The records of the last live run as a table: its columns as the run
// would write them, rows made on demand.

#include "Editor/TyaRecordsRunner.h"

#include <QAbstractTableModel>

class TyaRecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetResult(const TyaRecordsResult &result);
    const TyaRecordsResult &Result() const { return FResult; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TyaRecordsResult FResult;
};

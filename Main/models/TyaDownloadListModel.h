#pragma once
// The download list of the main window: one row per download item of the
// download controller that passes the category filter. The model keeps a
// pointer per row; every cell is produced from the item when it is painted,
// so a repaint shows the item's current state and progress.
//
// Only the window's own commands delete download items; they tell the model
// first (RemoveItems, Clear), so no row ever points at a freed item.

#include "core/base/TyaPersistentState.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>

class TyaDownloadController;
class TyaDownloadItem;

// Which items the list shows (the focused category node).
struct TyaDownloadFilter {
    bool AnyGroup = true;   // a fixed group or no group: every category
    int GroupId = -1;       // the user category otherwise
    int StateFilter = 0;    // 0 any state, 1 finished, 2 not finished

    bool Accepts(const TyaDownloadItem &item) const;
};

class TyaDownloadListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        colState = 0,
        colNo,
        colUrl,
        colFileName,
        colSaveTo,
        colFileSize,
        colProgress,
        colDownloadTime,
        colFileTime,
        colReferer,
        colDownloadSpeed,
        colCount
    };
    // The item's progress (0..1) in the progress column.
    static constexpr int ProgressRole = Qt::UserRole + 1;

    explicit TyaDownloadListModel(QObject *parent = nullptr);

    void SetController(TyaDownloadController *controller);
    TyaDownloadController *Controller() const { return FController; }

    // Cleared, then every item that passes the filter, in collection order.
    void Refill(const TyaDownloadFilter &filter);
    // Adds the items the controller gained since the last fill that pass
    // the filter, where the last sort() places them; rows already shown stay.
    void Append();
    void Clear();
    // Drops the rows of these items (before the controller deletes them).
    void RemoveItems(const QVector<TyaDownloadItem *> &items);
    // Call after items were deleted from the controller.
    void ItemsDeleted();

    TyaDownloadItem *ItemAt(int row) const;
    int RowOf(const TyaDownloadItem *item) const;
    const TyaDownloadFilter &Filter() const { return FFilter; }

    // Column headers again from the language texts.
    void ReloadCaptions();
    static QString ColumnCaption(int column);
    static QIcon StateIcon(TyaPersistentState state);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The item's progress, live for a running download.
    double ItemProgress(const TyaDownloadItem &item) const;

    // Cell texts, also for copying rows.
    static QString CellText(const TyaDownloadItem &item, int column, int row);
    // The sort key of a column (not "No", which is the collection order).
    static int Compare(const TyaDownloadItem &a, const TyaDownloadItem &b, int column);
    int SortColumn() const { return FSortColumn; }

private:
    TyaDownloadController *FController = nullptr;
    QVector<TyaDownloadItem *> FRows;
    TyaDownloadFilter FFilter;
    int FSeenCount = 0;   // controller items tested so far
    QStringList FCaptions;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

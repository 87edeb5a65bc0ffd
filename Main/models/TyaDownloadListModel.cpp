/*
 * Shows the download controller's items as a filtered, sortable table. FRows holds pointers to
 * items of the controller's collection, so rows must go when their items do. Refill builds the
 * rows anew in collection order, Append adds what has arrived since, and RemoveItems takes rows
 * out. FSeenCount, the number of collection items already tested against the filter, tells Append
 * where to start. sort remembers its column and order, and Append uses them to place new rows.
 */
#include "TyaDownloadListModel.h"

#include "core/base/yOleDate.h"
#include "core/download/TyaDownloadController.h"
#include "core/download/TyaFileDownload.h"
#include "gui/yThemeIcon.h"
#include "shared/yLanguageText.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

bool TyaDownloadFilter::Accepts(const TyaDownloadItem &item) const
{
    // With AnyGroup set, GroupId is not looked at.
    if (!AnyGroup && item.FGroupId != GroupId)
        return false;
    // 1 keeps finished items and 2 keeps the rest, so a failed or stopped download passes 2; other
    // values let all states through.
    switch (StateFilter) {
    case 1:
        return item.State() == ypsFinished;
    case 2:
        return item.State() != ypsFinished;
    default:
        return true;
    }
}

TyaDownloadListModel::TyaDownloadListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // headerData reads the cached captions, so they have to exist before a view asks.
    ReloadCaptions();
}

void TyaDownloadListModel::SetController(TyaDownloadController *controller)
{
    // The old rows point to items of the previous controller and are dropped within the reset. The
    // table stays empty until Refill or Append; the filter is kept.
    beginResetModel();
    FController = controller;
    FRows.clear();
    FSeenCount = 0;
    endResetModel();
}

void TyaDownloadListModel::Refill(const TyaDownloadFilter &filter)
{
    beginResetModel();
    FFilter = filter;
    FRows.clear();
    FSeenCount = 0;
    if (FController) {
        const int count = FController->DownloadItemCount();
        FRows.reserve(count);
        for (int i = 0; i < count; ++i) {
            TyaDownloadItem *item = FController->Item(i);
            if (FFilter.Accepts(*item))
                FRows.append(item);
        }
        // Rejected items count as seen too, so this is the size of the collection and not the
        // number of rows.
        FSeenCount = count;
    }
    endResetModel();
}

void TyaDownloadListModel::Append()
{
    if (!FController)
        return;
    const int count = FController->DownloadItemCount();
    QVector<TyaDownloadItem *> added;
    // With 10 items seen and 13 in the collection, items 10, 11 and 12 are tested.
    for (int i = std::max(FSeenCount, 0); i < count; ++i) {
        TyaDownloadItem *item = FController->Item(i);
        if (FFilter.Accepts(*item))
            added.append(item);
    }
    // Set before the early return, or items the filter rejected would be tested again on the next
    // call.
    FSeenCount = count;
    if (added.isEmpty())
        return;
    // New rows go where the current sort puts them. The "No" column sorts
    // by position in the collection, where new items come last.
    const bool byNo = FSortColumn == colNo;
    // Unsorted, or by number ascending, the collection order is the row order, so the new items
    // simply go to the end.
    if (FSortColumn < 0 || (byNo && FSortOrder == Qt::AscendingOrder)) {
        beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + added.size() - 1));
        FRows.append(added);
        endInsertRows();
        return;
    }
    // By number descending the newest comes first: items 10, 11 and 12 are placed as 12, 11, 10
    // above the present first row.
    if (byNo) {
        std::reverse(added.begin(), added.end());
        beginInsertRows(QModelIndex(), 0, int(added.size() - 1));
        FRows = added + FRows;
        endInsertRows();
        return;
    }
    // Each single insertion searches, shifts the rows behind it and notifies the views. From 65
    // new items on, one full sort replaces that.
    if (added.size() > 64) {
        // Many at once: append them and sort the whole list once.
        beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + added.size() - 1));
        FRows.append(added);
        endInsertRows();
        sort(FSortColumn, FSortOrder);
        return;
    }
    // The search starts afresh for each item, because the insertion before it has moved rows. It
    // relies on FRows being in the order of the current sort already.
    for (TyaDownloadItem *item : added) {
        // After the rows that sort equal to it, as a stable sort would put it.
        const auto at = std::upper_bound(FRows.begin(), FRows.end(), item, [this](const TyaDownloadItem *a, const TyaDownloadItem *b) {
            const int c = Compare(*a, *b, FSortColumn);
            // Descending flips the test of the sign, so equal items stay equal and a new one still
            // lands behind them.
            return FSortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        const int row = int(at - FRows.begin());
        beginInsertRows(QModelIndex(), row, row);
        FRows.insert(row, item);
        endInsertRows();
    }
}

void TyaDownloadListModel::Clear()
{
    beginResetModel();
    FRows.clear();
    FSeenCount = 0;
    endResetModel();
}

void TyaDownloadListModel::RemoveItems(const QVector<TyaDownloadItem *> &items)
{
    if (items.isEmpty())
        return;
    // A set makes the test of each row a quick lookup, however many items are removed. Only
    // pointer values are compared; the items are not read.
    QSet<const TyaDownloadItem *> gone;
    for (TyaDownloadItem *item : items)
        gone.insert(item);
    // Contiguous runs from the end, so the view keeps its other rows.
    for (int row = int(FRows.size()) - 1; row >= 0;) {
        if (!gone.contains(FRows[row])) {
            --row;
            continue;
        }
        // Extends the run upwards. If rows 2 to 4 are to go, row is 4 and first ends at 2; three
        // rows are removed and the loop goes on at row 1.
        int first = row;
        while (first > 0 && gone.contains(FRows[first - 1]))
            --first;
        // Both ends are inclusive here, while remove() takes a count, hence the + 1 below.
        beginRemoveRows(QModelIndex(), first, row);
        FRows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

void TyaDownloadListModel::ItemsDeleted()
{
    // To be called once the collection has shrunk. If 10 were seen and 3 deleted, the count drops
    // to 7; left at 10, Append would pass over the next three new items. Items not yet appended
    // count as seen from here on, so Append has to run before.
    FSeenCount = FController ? FController->DownloadItemCount() : 0;
}

TyaDownloadItem *TyaDownloadListModel::ItemAt(int row) const
{
    // An invalid index has row -1 and gets null, which data() relies on.
    return row >= 0 && row < FRows.size() ? FRows[row] : nullptr;
}

int TyaDownloadListModel::RowOf(const TyaDownloadItem *item) const
{
    // A linear search; -1 also stands for an item the filter keeps out.
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i] == item)
            return i;
    return -1;
}

QString TyaDownloadListModel::ColumnCaption(int column)
{
    switch (column) {
    // This column shows only an icon; headerData gives its name as tool tip and accessible text.
    case colState:
        return QString();
    case colNo:
        return yGetLanguageText(QStringLiteral("rsDisplayNoCaption"), QStringLiteral("No"));
    case colUrl:
        return yGetLanguageText(QStringLiteral("rsDisplayURLCaption"), QStringLiteral("URL"));
    case colFileName:
        return yGetLanguageText(QStringLiteral("rsDisplayFileNameCaption"), QStringLiteral("File Name"));
    case colSaveTo:
        return yGetLanguageText(QStringLiteral("rsDisplaySaveToCaption"), QStringLiteral("Save To"));
    case colFileSize:
        return yGetLanguageText(QStringLiteral("rsDisplayFileSizeCaption"), QStringLiteral("File Size"));
    case colProgress:
        return yGetLanguageText(QStringLiteral("rsDisplayProgressCaption"), QStringLiteral("Progress"));
    case colDownloadTime:
        return yGetLanguageText(QStringLiteral("rsDisplayDownloadTimeCaption"), QStringLiteral("Download Time"));
    case colFileTime:
        return yGetLanguageText(QStringLiteral("rsDisplayFileTimeCaption"), QStringLiteral("File Time"));
    case colReferer:
        return yGetLanguageText(QStringLiteral("rsDisplayRefererCaption"), QStringLiteral("Referer"));
    case colDownloadSpeed:
        return yGetLanguageText(QStringLiteral("rsDisplayDownloadSpeedCaption"), QStringLiteral("Download Speed"));
    default:
        return QString();
    }
}

void TyaDownloadListModel::ReloadCaptions()
{
    // The texts are looked up once and kept, so a change of language shows only after this call.
    FCaptions.clear();
    for (int c = 0; c < colCount; ++c)
        FCaptions << ColumnCaption(c);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

QIcon TyaDownloadListModel::StateIcon(TyaPersistentState state)
{
    // One picture per state, made once.
    static const QIcon icons[] = {
        yBundledIcon(QStringLiteral("state-none")),     yBundledIcon(QStringLiteral("state-pending")),
        yBundledIcon(QStringLiteral("state-starting")), yBundledIcon(QStringLiteral("state-finished")),
        yBundledIcon(QStringLiteral("state-failed")),   yBundledIcon(QStringLiteral("state-stopped")),
    };
    // The state is the index into the array, so the pictures must stay in the order of the enum's
    // values. Values above ypsStopped get an empty icon.
    return state <= ypsStopped ? icons[state] : QIcon();
}

static QString stateName(TyaPersistentState state)
{
    // A state without a case of its own reads as waiting.
    switch (state) {
    case ypsPending:
        return yGetLanguageText(QStringLiteral("rsStatePending"), QStringLiteral("Pending"));
    case ypsStarting:
        return yGetLanguageText(QStringLiteral("rsStateStarting"), QStringLiteral("Downloading"));
    case ypsFinished:
        return yGetLanguageText(QStringLiteral("rsStateFinished"), QStringLiteral("Finished"));
    case ypsFailed:
        return yGetLanguageText(QStringLiteral("rsStateFailed"), QStringLiteral("Failed"));
    case ypsStopped:
        return yGetLanguageText(QStringLiteral("rsStateStopped"), QStringLiteral("Stopped"));
    default:
        return yGetLanguageText(QStringLiteral("rsStateNone"), QStringLiteral("Waiting"));
    }
}

static QString dateText(double value)
{
    // A date-time that was never set (0) shows nothing.
    if (value == 0 || !std::isfinite(value))
        return QString();
    const QDateTime dt = yOleToDateTime(value);
    return dt.isValid() ? QLocale::system().toString(dt, QLocale::ShortFormat) : QString();
}

static QString sizeText(qint64 bytes)
{
    // A size of 0 or less counts as unknown and leaves the cell empty. The traditional format
    // divides by 1024, so 1536 bytes read as 1.50 kB, with the decimal sign of the system's
    // locale.
    return bytes > 0 ? QLocale::system().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat) : QString();
}

QString TyaDownloadListModel::CellText(const TyaDownloadItem &item, int column, int row)
{
    switch (column) {
    case colState:
        return stateName(item.State());
    case colNo:
        // The number is the row's place in the table, counted from 1, and not the item's place in
        // the collection.
        return QString::number(row + 1);
    case colUrl:
        return item.Url();
    case colFileName:
        return QFileInfo(item.FFileName).fileName();
    case colSaveTo:
        return item.FSaveTo;
    case colFileSize:
        return sizeText(item.FFileSize);
    case colProgress:
        // The stored part is a fraction: 0.256 becomes 25.60%.
        return QString::number(item.Progress() * 100.0, 'f', 2) + QLatin1Char('%');   // stored part
    case colDownloadTime:
        return dateText(item.FDownloadTime);
    case colFileTime:
        return dateText(item.FFileTime);
    case colReferer:
        return item.FReferer;
    case colDownloadSpeed:
        return item.FAverageSpeed > 0 ? sizeText(item.FAverageSpeed) + QStringLiteral("/s") : QString();
    default:
        return QString();
    }
}

double TyaDownloadListModel::ItemProgress(const TyaDownloadItem &item) const
{
    const double stored = item.Progress();
    if (item.State() != ypsStarting || !FController)
        return stored;
    // A running download stores its chunks whole; the bytes received so far
    // show how far it has come meanwhile.
    const TyaFileDownload *client = FController->Helper().FindClient(&item);
    // Without a known total there is nothing to divide by, so the stored part has to do.
    if (!client || client->TotalBytes() <= 0)
        return stored;
    const double received = double(client->DownloadedBytes()) / double(client->TotalBytes());
    // The larger figure wins, so the bar does not fall below what is stored: with 0.25 stored and
    // 400 of 1000 bytes received it shows 0.4. The clamp holds it at 1 if more arrives than
    // announced.
    return std::clamp(std::max(stored, received), 0.0, 1.0);
}

int TyaDownloadListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no rows below a cell, so a valid parent answers 0.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TyaDownloadListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant TyaDownloadListModel::data(const QModelIndex &index, int role) const
{
    const TyaDownloadItem *item = ItemAt(index.row());
    if (!item || index.column() < 0 || index.column() >= colCount)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The state column gives no text to paint; its name goes out through the tool tip and the
        // accessible text.
        return column == colState ? QVariant() : QVariant(CellText(*item, column, index.row()));
    case Qt::DecorationRole:
        return column == colState ? QVariant(StateIcon(item->State())) : QVariant();
    case Qt::ToolTipRole:
        // The error message, where there is one, can be read only here.
        if (column == colState)
            return item->FErrorMsg.isEmpty() ? stateName(item->State())
                                             : stateName(item->State()) + QStringLiteral(": ") + item->FErrorMsg;
        if (column == colUrl || column == colReferer || column == colFileName)
            return CellText(*item, column, index.row());
        return QVariant();
    case Qt::AccessibleTextRole:
        return CellText(*item, column, index.row());
    // The live fraction from 0 to 1. The column's text uses the stored part alone, so the two can
    // differ while a download runs.
    case ProgressRole:
        return ItemProgress(*item);
    case Qt::TextAlignmentRole:
        if (column == colNo || column == colFileSize || column == colDownloadSpeed)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TyaDownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return FCaptions.value(section);
    if (role == Qt::ToolTipRole && section == colState)
        return yGetLanguageText(QStringLiteral("rsDisplayStateCaption"), QStringLiteral("State"));
    if (role == Qt::AccessibleTextRole)
        return section == colState ? yGetLanguageText(QStringLiteral("rsDisplayStateCaption"), QStringLiteral("State"))
                                   : FCaptions.value(section);
    return QVariant();
}

Qt::ItemFlags TyaDownloadListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// Answers a negative number, 0 or a positive one, always for ascending order; callers turn it
// round. The "No" column ends in the default 0, since two items alone do not tell their places, so
// callers must handle it themselves.
int TyaDownloadListModel::Compare(const TyaDownloadItem &a, const TyaDownloadItem &b, int column)
{
    auto days = [](double x, double y) { return std::llround(x - y); };
    switch (column) {
    case colState:
        return int(a.State()) - int(b.State());
    case colUrl:
        return a.Url().compare(b.Url());
    case colFileName:
        return a.FFileName.compare(b.FFileName);
    case colSaveTo:
        return a.FSaveTo.compare(b.FSaveTo);
    case colFileSize:
        // Compared and not subtracted, because a difference of large sizes may not fit an int.
        return a.FFileSize < b.FFileSize ? -1 : a.FFileSize > b.FFileSize ? 1 : 0;
    case colProgress:
        return int(std::lround(a.Progress() - b.Progress()));
    case colDownloadTime:
        return int(days(a.FDownloadTime, b.FDownloadTime));
    case colFileTime:
        return int(days(a.FFileTime, b.FFileTime));
    case colReferer:
        return a.FReferer.compare(b.FReferer);
    case colDownloadSpeed:
        return a.FAverageSpeed < b.FAverageSpeed ? -1 : a.FAverageSpeed > b.FAverageSpeed ? 1 : 0;
    default:
        return 0;
    }
}

void TyaDownloadListModel::sort(int column, Qt::SortOrder order)
{
    // A column out of range, such as -1, ends the sorting: the rows stay as they are and Append
    // adds at the end.
    if (column < 0 || column >= colCount) {
        FSortColumn = -1;
        return;
    }
    // Nothing to move, but the choice is kept so that Append places later rows by it.
    if (FRows.size() < 2) {
        FSortColumn = column;
        FSortOrder = order;
        return;
    }
    // Must come before the persistent indexes are read, since views may create some in answer to
    // this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The items are noted while the old row numbers still hold; after the sort those rows show
    // others.
    QVector<TyaDownloadItem *> persistentItems;
    persistentItems.reserve(before.size());
    for (const QModelIndex &index : before)
        persistentItems.append(ItemAt(index.row()));

    FSortColumn = column;
    FSortOrder = order;
    // The sort keys of the columns.
    QHash<const TyaDownloadItem *, int> position;
    // Places in the collection are gathered once, so that a comparison is a lookup and not a
    // search.
    if (column == colNo && FController)
        for (int i = 0; i < FController->DownloadItemCount(); ++i)
            position.insert(FController->Item(i), i);
    // Stable, so equal rows keep their earlier order: sorted by URL and then by state, the URLs
    // stay in order within each state.
    std::stable_sort(FRows.begin(), FRows.end(), [&](const TyaDownloadItem *a, const TyaDownloadItem *b) {
        const int c = column == colNo ? position.value(a) - position.value(b) : Compare(*a, *b, column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });

    // Needed only to move persistent indexes, so it stays empty when there are none.
    QHash<const TyaDownloadItem *, int> newRow;
    if (!before.isEmpty())
        for (int i = 0; i < FRows.size(); ++i)
            newRow.insert(FRows[i], i);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        // An item that went from row 5 to row 0 turns its index (5, column) into (0, column).
        const int row = newRow.value(persistentItems[i], -1);
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    // Moves selection and current row along with their items. Without it they would stay at the
    // old row numbers and point to other downloads.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

/*
 * Owns the download items in order, finds them by pointer, address or id, counts their states and
 * converts them to and from text. Look-ups by id go through a cache of raw pointers that is filled
 * on demand and dropped before items are destroyed. Items report state changes back to the list,
 * which adds up the ended ones until Reset. File loading and saving are thin layers over the
 * string methods, which fix the field order.
 */
#include "core/download/TyaDownloadItems.h"

#include "core/base/yOleDate.h"
#include "core/text/yRecords.h"
#include "core/text/yUrl.h"
#include "shared/yTextCodec.h"

#include <QFile>

TyaDownloadItems::TyaDownloadItems() = default;
TyaDownloadItems::~TyaDownloadItems() = default;

std::unique_ptr<TyaDownloadItems> TyaDownloadItems::GetInstance()
{
    return std::make_unique<TyaDownloadItems>();
}

TyaDownloadItem *TyaDownloadItems::AddItem()
{
    // Items are held by pointer, so the returned address stays valid while the vector grows, until
    // Delete or Clear destroys the item.
    FItems.push_back(std::make_unique<TyaDownloadItem>(this));
    return FItems.back().get();
}

void TyaDownloadItems::Delete(int index)
{
    if (CheckIndex(index)) {
        // The cache holds raw pointers, so it is emptied before the item dies; later look-ups fill
        // it again. An index out of range changes nothing.
        FById.clear();
        FItems.erase(FItems.begin() + index);
    }
}

void TyaDownloadItems::Clear()
{
    FById.clear();
    FItems.clear();
}

int TyaDownloadItems::IndexOf(const TyaDownloadItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

int TyaDownloadItems::IndexOfUrl(const QString &url) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FUrl.compare(url, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TyaDownloadItem *TyaDownloadItems::FindById(int downloadId) const
{
    if (downloadId == -1)
        return nullptr;
    // If an item cached under 7 has since become 9, this check rejects the hit and the search
    // below looks for the current holder of 7.
    if (TyaDownloadItem *known = FById.value(downloadId); known && known->FDownloadId == downloadId)
        return known;
    // Should two items share an id, the first in list order is found and cached.
    for (const auto &item : FItems)
        if (item->FDownloadId == downloadId) {
            FById.insert(downloadId, item.get());
            return item.get();
        }
    return nullptr;
}

void TyaDownloadItems::RememberId(TyaDownloadItem *item) const
{
    if (item && item->FDownloadId != -1)
        FById.insert(item->FDownloadId, item);
}

int TyaDownloadItems::GetStateCount(TyaPersistentState state) const
{
    int n = 0;
    for (const auto &item : FItems)
        if (item->FState == state)
            ++n;
    return n;
}

bool TyaDownloadItems::CheckAllEnd() const
{
    // An empty list counts as ended.
    for (const auto &item : FItems)
        if (!IsEnd(item->FState))
            return false;
    return true;
}

void TyaDownloadItems::NotifyItemStateChanged(TyaDownloadItem *item)
{
    // Counts arrivals in an end state rather than items: one that ends, restarts and ends again
    // adds two. States written straight to FState are not seen here.
    if (yIsEndState(item->FState))
        ++FEndCount;
}

void TyaDownloadItems::Reset()
{
    // Only the list's state and counters are cleared; the items and their own states stay.
    FState = yosNone;
    FDownloadedCount = 0;
    FEndCount = 0;
}

void TyaDownloadItems::SaveToStrings(QStringList &lines) const
{
    // Lines are appended, so what the caller already holds in the list is kept.
    lines.reserve(lines.size() + FItems.size());
    for (const auto &item : FItems) {
        // One line built in place: lists of thousands of items are saved
        // often during a run.
        QString line;
        line.reserve(item->FUrl.size() + item->FFileName.size() + item->FSaveTo.size() + item->FReferer.size() + 96);
        auto add = [&line](const QString &field) {
            if (!line.isEmpty())
                line += u',';
            line += yQuoteField(field);
        };
        // LoadFromStrings reads these fields by number, 0 for the address up to 8 for the
        // position, so the order here and there must change together.
        add(item->FUrl);
        add(item->FFileName);
        add(item->FSaveTo);
        add(QString::number(item->FFileSize));
        add(yOleToText(item->FDownloadTime));
        add(yOleToText(item->FFileTime));
        add(item->FReferer);
        add(QString::number(int(item->FState)));
        add(QString::number(item->FPosition));
        lines << line;
    }
}

void TyaDownloadItems::LoadFromStrings(const QStringList &lines, bool appendMode, bool initReferer)
{
    if (!appendMode)
        Clear();
    QStringList records;
    // The lines are joined again so that ySplitRecords decides where a record ends, not the
    // incoming list.
    ySplitRecords(lines.join(QStringLiteral("\r\n")), &records);
    auto number = [](const QString &text) {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        // Text that is not a number loads as 0 instead of rejecting the record.
        return ok ? v : qint64(0);
    };
    for (const QString &raw : records) {
        const QString record = raw.trimmed();
        if (record.isEmpty())
            continue;
        QStringList fields;
        yExtractFields(QStringLiteral(","), QString(), record, true, &fields);
        const QString url = yGetField(fields, 0);
        QString referer = yGetField(fields, 6);
        // A referer from the record wins; the one derived from the address only fills a gap, and
        // only on request.
        if (referer.isEmpty() && initReferer)
            referer = yGetUrlDomain(url, true, true);
        bool stateOk = false;
        const qint64 state = yGetField(fields, 7).toLongLong(&stateOk);

        TyaDownloadItem *item = AddItem();
        // Written directly, so loading finished items does not raise the end count.
        item->FState = stateOk ? yPersistentStateFromInt(state) : ypsNone;
        // FRedirected is still false on a new item, so this sets the original address as well.
        item->SetUrl(url);
        item->FFileSize = number(yGetField(fields, 3));
        item->FPosition = number(yGetField(fields, 8));
        item->FDownloadTime = yTextToOle(yGetField(fields, 4));
        item->FFileTime = yTextToOle(yGetField(fields, 5));
        item->FFileName = yGetField(fields, 1);
        item->FSaveTo = yGetField(fields, 2);
        item->FReferer = referer;
    }
}

void TyaDownloadItems::LoadFromFile(const QString &fileName, bool appendMode)
{
    if (!QFile::exists(fileName))
        return;
    TyaDecodedText text;
    // An unreadable file returns before anything is cleared, so the old list survives even without
    // appendMode.
    if (!yReadTextFile(fileName, text))
        return;
    LoadFromStrings(ySplitLines(text.text), appendMode, false);
}

bool TyaDownloadItems::SaveToFile(const QString &fileName) const
{
    QStringList lines;
    SaveToStrings(lines);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return yWriteTextFile(fileName, text);
}

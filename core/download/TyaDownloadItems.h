#pragma once
// The ordered, owning list of download items and its text form: one line
// per item with nine quoted, comma-separated fields.

#include "core/download/TyaDownloadItem.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class TyaDownloadItems
{
public:
    TyaDownloadItems();
    ~TyaDownloadItems();
    TyaDownloadItems(const TyaDownloadItems &) = delete;
    TyaDownloadItems &operator=(const TyaDownloadItems &) = delete;

    static std::unique_ptr<TyaDownloadItems> GetInstance();

    TyaDownloadItem *AddItem();
    int Count() const { return int(FItems.size()); }
    TyaDownloadItem *Item(int index) const { return FItems[size_t(index)].get(); }
    bool CheckIndex(int index) const { return index >= 0 && index < Count(); }
    void Delete(int index);
    void Clear();
    int IndexOf(const TyaDownloadItem *item) const;

    int IndexOfUrl(const QString &url) const;    // ignoring case
    TyaDownloadItem *FindById(int downloadId) const;  // -1 never matches
    // An item of this list was given its id: found by it without a search.
    void RememberId(TyaDownloadItem *item) const;
    int GetStateCount(TyaPersistentState state) const;
    int DownloadedCount() const { return GetStateCount(ypsFinished); }
    int GetEndCount() const { return FEndCount; }
    // Pending and Starting are running; every other state (None too) ended.
    static bool IsEnd(TyaPersistentState state) { return state != ypsPending && state != ypsStarting; }
    bool CheckAllEnd() const;
    void NotifyItemStateChanged(TyaDownloadItem *item);
    void Reset();

    TyaObjectState State() const { return FState; }
    void SetState(TyaObjectState state) { FState = state; }

    void LoadFromStrings(const QStringList &lines, bool appendMode, bool initReferer);
    void SaveToStrings(QStringList &lines) const;
    // CR LF lines; reading honours a byte-order mark. A missing file loads
    // nothing. Saving answers false when the file cannot be written.
    void LoadFromFile(const QString &fileName, bool appendMode);
    bool SaveToFile(const QString &fileName) const;

private:
    std::vector<std::unique_ptr<TyaDownloadItem>> FItems;
    // Items by id, filled by look-ups; emptied whenever an item goes, and
    // checked on every hit (an item's id may change).
    mutable QHash<int, TyaDownloadItem *> FById;
    int FEndCount = 0;
    TyaObjectState FState = yosNone;
    int FDownloadedCount = 0;
};

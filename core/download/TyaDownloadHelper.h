#pragma once
// The working part of the download controller: the list, the queue of
// pending items, the counters, the one-second dispatch timer, the client
// pool and the handling of every client report.

#include "core/download/TyaDownloadClientManager.h"
#include "core/download/TyaDownloadItems.h"

#include <QList>
#include <QSet>
#include <QTimer>

class TyaDownloadController;

class TyaDownloadHelper : public QObject
{
public:
    explicit TyaDownloadHelper(TyaDownloadController *controller);
    ~TyaDownloadHelper() override;

    TyaDownloadItems &Items() { return *FItems; }
    TyaDownloadClientManager &ClientManager() { return FClientManager; }

    int EndCount() const { return FEndCount; }
    int PendingCount() const { return int(FPendingList.size()); }
    int DownloadingCount() const { return FDownloadingCount; }
    int ReadedCount() const { return int(FReadedList.size()); }
    int ItemCount() const { return FItems->Count(); }
    bool Terminated() const { return FTerminated; }
    bool IsPending(TyaDownloadItem *item) const { return FPendingList.contains(item); }
    const QList<TyaDownloadItem *> &PendingList() const { return FPendingList; }

    void AddPendingItem(TyaDownloadItem *item);
    void RemovePendingItem(TyaDownloadItem *item);
    void ClearPending() { FPendingList.clear(); }
    void ClearReaded() { FReadedList.clear(); }
    // The item's running client is stopped and leaves the pool; with
    // changeState the item ends as stopped.
    void StopItem(TyaDownloadItem *item, bool changeState);
    TyaFileDownload *FindClient(const TyaDownloadItem *item) const;
    // Wires the state notification of every item of the list.
    void InitDownloadItems(bool changeState);
    // After a project is read: an item saved while it was transferring (a
    // save as it goes, then a kill) has no transfer any more and becomes
    // not started, so that starting it again is not refused as running.
    void ForgetTransfers();
    void WireItem(TyaDownloadItem *item);

    void BeginRun();
    void Terminate();
    void Dispatch();
    virtual void Reset();

    int FLockUpdateCount = 0;

private:
    void StartItem(TyaDownloadItem *item);
    void ConfigureClient(TyaFileDownload *client);
    void OnItemStateChanged(TyaDownloadItem *item);
    void OnTick();
    TyaDownloadItem *ItemOf(const TyaDownloadInfo *info) const;
    void ErrorRelay(TyaTCPClient *client);
    void ScheduleDispatch();

    void ReportState(TyaDownloadInfo *info);
    void ReportFileSize(TyaDownloadInfo *info);
    void ReportRetry(TyaDownloadInfo *info);

    TyaDownloadController *FController;
    bool FTerminated = false;
    QTimer FTimer;
    QSet<QString> FReadedList;
    QList<TyaDownloadItem *> FPendingList;
    std::unique_ptr<TyaDownloadItems> FItems;
    int FEndCount = 0;
    int FDownloadingCount = 0;
    int FDownloadId = 0;
    bool FDispatchScheduled = false;
    TyaDownloadClientManager FClientManager;
};

#pragma once
// The queue and pool of one step controller: the work list, the pending
// pages, the pages this step has read, the counters, and a one-second
// timer that dispatches pending pages and notices when the step is done.
//
// Everything here runs on the controlling thread. The pool lock (the client
// pool's) guards the queue, the read list and the counters; the run lock is
// always taken before it.
//
// Besides the one-second timer, pending pages are dispatched as soon as a
// client ends, so a step keeps ThreadCount pages in flight on a fast site.

#include "core/items/TyaStringListKeys.h"
#include "core/items/TyaReadedList.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class TyaCustomParserController;
class TyaParserClientManager;
class TyaStringItem;
class TyaStringList;

class TyaParserHelper : public QObject
{
public:
    explicit TyaParserHelper(TyaCustomParserController *controller);
    ~TyaParserHelper() override;

    // Timer on; every work item that is not ended is queued; dispatch.
    virtual void Start();
    // Timer off; every client stopped and freed.
    virtual void Terminate();
    // Starts pending pages while clients are free.
    virtual void Dispatch();

    // Appends a copy of every item whose trimmed text is not in the work
    // list yet (ignoring case) and queues it unless it has ended.
    void AddItemList(const TyaStringList &list);

    // -- queue
    void QueueItem(TyaStringItem *item);
    void ClearQueue();
    void ResetCounters();
    // Done pages (ended + failed) cover the work list.
    bool IsDone() const;

    // -- counters for progress
    int DoneCount() const { return EndCount + FailedCount; }
    int ItemCount() const;
    int PendingCount() const { return int(PendingList.size()); }
    int ReadCount() const { return ReadedList.Count(); }
    int WorkingCountNow() const { return WorkingCount; }
    int FailedCountNow() const { return FailedCount; }

    // State changes: of a work item (reported to the controller) and of a
    // client's copy (carried over to the work item, counted).
    static void WorkItemStateChanged(void *context, TyaStringItem &item);
    static void ClientItemStateChanged(void *context, TyaStringItem &item);

    void PoolLock();
    void PoolUnLock();

    TyaCustomParserController *Controller() const { return FController; }
    TyaParserClientManager *ClientManager() const { return FClientManager.get(); }
    TyaStringList *Items() const { return FItems.get(); }

    bool Terminated = true;
    QList<TyaStringItem *> PendingList;  // references into the work list
    TyaReadedList ReadedList;            // every page text started by this step
    int LockUpdateCount = 0;
    int EndCount = 0;
    int WorkingCount = 0;
    int FailedCount = 0;
    bool Reading = false;                // the previous step is adding items
    bool Done = false;

    // Asked before an item is read; may veto it.
    std::function<void(TyaStringItem *item, int index, bool &allow)> OnCheckParse;

protected:
    void OnTimer();
    // Moves the counters for a work item entering state, then reports it.
    void CountState(TyaStringItem &workItem, int state);
    // Dispatch again on the next turn of the event loop (once).
    void ScheduleDispatch();
    // Notice the end of the step on the next turn of the event loop.
    void ScheduleDoneCheck();

    TyaCustomParserController *FController;
    QTimer FTimer;
    std::unique_ptr<TyaParserClientManager> FClientManager;
    std::unique_ptr<TyaStringList> FItems;
    TyaStringListKeys FItemKeys; // of FItems, for AddItemList
    QSet<TyaStringItem *> FQueued;
    // Where the next dispatched item is looked for in the work list (items
    // go about in list order).
    int FIndexHint = 0;
    bool FDispatchScheduled = false;
    bool FDoneCheckScheduled = false;
};

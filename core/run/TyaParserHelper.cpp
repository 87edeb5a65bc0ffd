/*
 * Feeds the pages of one step to a limited pool of clients and tells the controller when the step
 * is over. Start and AddItemList fill PendingList; Dispatch takes items from it, hands a copy to a
 * client and starts that client. The client's state changes come back through
 * ClientItemStateChanged, which updates the work item, and CountState then moves the counters that
 * IsDone compares with the length of the list. DoComplete gets the item when a page ends and
 * nullptr when the whole step does. Terminated and Reading hold dispatching back, and PendingList
 * and FQueued must change together.
 */
#include "core/run/TyaParserHelper.h"

#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaCustomParserControllerInfo.h"
#include "core/run/TyaParserClient.h"
#include "core/run/TyaParserClientManager.h"
#include "core/items/TyaStringList.h"
#include "core/text/yTrimText.h"
#include "core/text/yUrl.h"
#include "shared/yDebugOutput.h"

#include <QMutexLocker>

namespace {

// The page an item's text reads: what follows "#" is never sent, so links
// that differ only there are one page, read once.
QString trimmed(const QString &text)
{
    // ReadedList is filled, asked and cleaned with texts made here. A key built in another way
    // would not match, and a failed page would stay marked as read.
    return yUrlWithoutFragment(yTrimText(text));
}

// Locks the pool for a scope.
class PoolLocker
{
public:
    // A scope object because Dispatch can return early while both locks are held; the destructors
    // then release them in reverse order, pool first.
    explicit PoolLocker(TyaParserHelper *helper) : FHelper(helper) { FHelper->PoolLock(); }
    ~PoolLocker() { FHelper->PoolUnLock(); }
    PoolLocker(const PoolLocker &) = delete;
    PoolLocker &operator=(const PoolLocker &) = delete;

private:
    TyaParserHelper *FHelper;
};

// Holds the run lock of a controller for a scope.
class RunLocker
{
public:
    explicit RunLocker(TyaCustomParserController *controller) : FController(controller) { FController->CurLock(); }
    ~RunLocker() { FController->CurUnLock(); }
    RunLocker(const RunLocker &) = delete;
    RunLocker &operator=(const RunLocker &) = delete;

private:
    TyaCustomParserController *FController;
};

} // namespace

TyaParserHelper::TyaParserHelper(TyaCustomParserController *controller)
    : FController(controller),
      FClientManager(std::make_unique<TyaParserClientManager>(controller)),
      FItems(std::make_unique<TyaStringList>())
{
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    FClientManager->OnSlotFreed = [this] { ScheduleDispatch(); };
}

TyaParserHelper::~TyaParserHelper()
{
    // Set before the clients go: a slot freed while they are being stopped then schedules no
    // dispatch.
    Terminated = true;
    FTimer.stop();
    FClientManager->TerminateClients();
}

void TyaParserHelper::PoolLock()
{
    FClientManager->Lock();
}

void TyaParserHelper::PoolUnLock()
{
    FClientManager->UnLock();
}

int TyaParserHelper::ItemCount() const
{
    return FItems->Count();
}

bool TyaParserHelper::IsDone() const
{
    // An empty work list counts as done (0 >= 0), which lets a step without pages end.
    return DoneCount() >= ItemCount();
}

void TyaParserHelper::ResetCounters()
{
    // Start and AddItemList add ended items to these counters instead of setting them, so a
    // restart over the same list needs this first, or finished items count twice. The queue and
    // ReadedList stay as they are.
    PoolLocker lock(this);
    EndCount = 0;
    WorkingCount = 0;
    FailedCount = 0;
}

void TyaParserHelper::QueueItem(TyaStringItem *item)
{
    if (FQueued.contains(item))
        return;
    FQueued.insert(item);
    PendingList.append(item);
}

void TyaParserHelper::ClearQueue()
{
    PendingList.clear();
    // Left filled, FQueued would make QueueItem refuse these items at the next Start.
    FQueued.clear();
}

void TyaParserHelper::Start()
{
    Terminated = false;
    FTimer.start();
    {
        PoolLocker lock(this);
        const bool ignoreFailed = FController->ControllerInfo()->IgnoreFailed;
        for (const auto &item : *FItems) {
            if (item->ItemState() == ypsFailed && ignoreFailed) {
                ++FailedCount;
            } else if (item->ItemState() == ypsFinished) {
                ++EndCount;
            } else {
                item->ChangeItemState(ypsPending);
                QueueItem(item.get());
            }
        }
    }
    Dispatch();
    // A step with nothing left to read ends now, not at the next tick.
    ScheduleDoneCheck();
}

void TyaParserHelper::Terminate()
{
    Terminated = true;
    FTimer.stop();
    FClientManager->TerminateClients();
}

void TyaParserHelper::OnTimer()
{
    if (Terminated || Reading)
        return;
    Done = IsDone();
    if (Done) {
        // Stopped first, since an active timer is also the sign for ScheduleDoneCheck that the end
        // has not been reported yet.
        FTimer.stop();
        FController->DoComplete(nullptr);
    } else {
        Dispatch();
    }
}

void TyaParserHelper::ScheduleDoneCheck()
{
    if (FDoneCheckScheduled)
        return;
    FDoneCheckScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FDoneCheckScheduled = false;
        if (Terminated || Reading || !FTimer.isActive() || !IsDone())
            return;
        Done = true;
        FTimer.stop();
        FController->DoComplete(nullptr);
    });
}

void TyaParserHelper::ScheduleDispatch()
{
    if (FDispatchScheduled || Terminated)
        return;
    FDispatchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        FDispatchScheduled = false;
        Dispatch();
    });
}

void TyaParserHelper::Dispatch()
{
    if (Reading || Terminated)
        return;
    bool progressed = false;
    {
        // Starting pages may end some at once (already read, or a client
        // that fails to start), which reports under the run lock: it is
        // taken first, as everywhere.
        RunLocker runLock(FController);
        PoolLocker lock(this);
        const int threadCount = qMax(FController->ThreadCount, 1);
        const int free = threadCount - FClientManager->GetCount();
        if (free <= 0)
            return;
        const qsizetype lengthAtStart = PendingList.size();
        qsizetype p = 0;
        // p moves on even when its item is removed, so the walk skips the item that slides into
        // the gap, and free limits the places visited, not the clients started. With A, B, C, D
        // pending and three free slots, A goes, then C from the shortened list B, C, D; p is then
        // 2, the list B, D has two entries, and the walk ends.
        while (p < lengthAtStart && p < PendingList.size() && p < free && !Terminated) {
            TyaStringItem *item = PendingList[p];
            ++p;
            item->OnItemStateChanged.set(&TyaParserHelper::WorkItemStateChanged, this);
            bool allowed = true;
            if (FController->CheckURL && OnCheckParse)
                OnCheckParse(item, FController->ParseIndex, allowed);
            const QString text = trimmed(item->Text);
            if (allowed && ReadedList.Contains(text))
                allowed = false;
            if (allowed) {
                TyaParserClient *client = FClientManager->GetAvailableClient(threadCount);
                if (!client)
                    continue;
                yOutputDebugString(QStringLiteral("Starting...") + text);
                PendingList.removeAt(p - 1);
                FQueued.remove(item);
                item->SetItemState(ypsStarting);
                CountState(*item, ypsStarting);
                // Entered before the client starts, so a second item with the same text is caught
                // in this same walk, and a start that fails at once finds the entry to remove.
                ReadedList.Add(text);
                // The index becomes the copy's OriIndex, the way back to this work item. After the
                // item at index 4, the search for the next one begins at 5.
                FIndexHint = FItems->IndexOf(item, FIndexHint);
                client->SetItem(*item, FIndexHint);
                ++FIndexHint;
                progressed = true;
                if (!Terminated)
                    client->Start();
            } else {
                // Already read by this step (or vetoed): done without a read.
                PendingList.removeAt(p - 1);
                FQueued.remove(item);
                // Passes through starting because CountState takes one off WorkingCount at the
                // end: with 2 working it goes to 3 and back to 2, while EndCount rises by one.
                item->SetItemState(ypsStarting);
                CountState(*item, ypsStarting);
                item->SetItemState(ypsFinished);
                CountState(*item, ypsFinished);
                progressed = true;
            }
        }
    }
    // Items were taken while slots are left: the places this walk skipped
    // go on the next turn instead of a second later.
    if (progressed && !PendingList.isEmpty() && FClientManager->GetCount() < qMax(FController->ThreadCount, 1))
        ScheduleDispatch();
}

void TyaParserHelper::AddItemList(const TyaStringList &list)
{
    PoolLocker lock(this);
    Reading = true;
    ++LockUpdateCount;
    // Only the items added since the last hand-over are read again.
    FItemKeys.Sync(*FItems);
    const bool ignoreFailed = FController->ControllerInfo()->IgnoreFailed;
    for (const auto &source : list) {
        if (!FItemKeys.Insert(TyaStringListKeys::KeyOf(source->Text)))
            continue;
        TyaStringItem *item = FItems->Add();
        item->Assign(*source);
        item->OnItemStateChanged = {};
        const TyaPersistentState state = item->ItemState();
        // Ended items must be counted, as ItemCount grows with them too: three new items, one of
        // them finished, add 1 to EndCount and 2 to the queue.
        if (state == ypsFinished)
            ++EndCount;
        else if (state == ypsFailed && ignoreFailed)
            ++FailedCount;
        else
            QueueItem(item);
    }
    --LockUpdateCount;
    Reading = false;
    ScheduleDispatch();
}

void TyaParserHelper::CountState(TyaStringItem &workItem, int state)
{
    switch (state) {
    case ypsStarting:
        ++WorkingCount;
        break;
    case ypsFinished:
        --WorkingCount;
        ++EndCount;
        break;
    case ypsFailed:
        --WorkingCount;
        ++FailedCount;
        // A page that failed has not been read: a later start of this step
        // (also the one a multi-mode hand-over makes) tries it again.
        ReadedList.Remove(trimmed(workItem.Text));
        break;
    default:
        break;
    }
    // Reported after the counters have moved, so the controller sees totals that include this
    // page.
    if (state == ypsFinished || state == ypsFailed)
        FController->DoComplete(&workItem);
}

void TyaParserHelper::WorkItemStateChanged(void *context, TyaStringItem &item)
{
    auto *helper = static_cast<TyaParserHelper *>(context);
    if (helper->LockUpdateCount > 0)
        return;
    helper->FController->DoItemStateChanged(&item);
}

void TyaParserHelper::ClientItemStateChanged(void *context, TyaStringItem &clientItem)
{
    auto *helper = static_cast<TyaParserHelper *>(context);
    if (helper->LockUpdateCount > 0)
        return;
    PoolLocker lock(helper);
    if (!helper->FItems->CheckIndex(clientItem.OriIndex))
        return;
    TyaStringItem *workItem = helper->FItems->Items(clientItem.OriIndex);
    // Copied before the state, so that whoever hears of a failure through the state change can
    // read its message.
    workItem->LastError = clientItem.LastError;
    workItem->SetItemState(clientItem.ItemState());
    helper->CountState(*workItem, clientItem.ItemState());
}

/*
 * Runs the download queue between the shared item list and the pool of transfer clients. A
 * one-second timer, and an extra round posted when an item ends, lead to OnTick, which either
 * closes the run or dispatches waiting items. Starting an item gives it a new run number that its
 * client's info carries too; the client's reports find the item by that number and copy their
 * values into it. State changes of wired items come back here and keep the pending queue in step.
 * After Terminate no item starts until BeginRun clears the flag.
 */
#include "core/download/TyaDownloadHelper.h"

#include "core/download/TyaDownloadController.h"
#include "core/download/TyaSiteManager.h"
#include "core/net/TyaRateLimit.h"

// Everything here runs on the controlling thread: reports of the clients
// arrive there through their hand-overs, so nothing needs a lock.

TyaDownloadHelper::TyaDownloadHelper(TyaDownloadController *controller)
    : FController(controller), FItems(TyaDownloadItems::GetInstance())
{
    Q_ASSERT(controller);
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { OnTick(); });
}

TyaDownloadHelper::~TyaDownloadHelper()
{
    FTimer.stop();
    FTerminated = true;
}

void TyaDownloadHelper::AddPendingItem(TyaDownloadItem *item)
{
    if (item && !FPendingList.contains(item))
        FPendingList.append(item);
}

void TyaDownloadHelper::RemovePendingItem(TyaDownloadItem *item)
{
    // Listed at most once (see AddPendingItem), usually near the front.
    FPendingList.removeOne(item);
}

void TyaDownloadHelper::WireItem(TyaDownloadItem *item)
{
    item->FOnStateChanged = [this](TyaDownloadItem *changed) { OnItemStateChanged(changed); };
}

// With changeState, leftovers of an earlier run become idle. The state is written directly, not
// through SetState, so neither the queue nor the controller hears of it.
void TyaDownloadHelper::InitDownloadItems(bool changeState)
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TyaDownloadItem *item = FItems->Item(i);
        WireItem(item);
        if (changeState && (item->FState == ypsPending || item->FState == ypsStarting))
            item->FState = ypsNone;
    }
}

// An item may still say it is starting although no client in the pool carries its run number; such
// an item is set back to idle.
void TyaDownloadHelper::ForgetTransfers()
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TyaDownloadItem *item = FItems->Item(i);
        if (item->FState == ypsStarting && !FindClient(item))
            item->SetState(ypsNone);
    }
}

TyaFileDownload *TyaDownloadHelper::FindClient(const TyaDownloadItem *item) const
{
    if (!item || item->FDownloadId == -1)
        return nullptr;
    for (QObject *object : FClientManager.Objects()) {
        auto *client = static_cast<TyaFileDownload *>(object);
        if (client->DownloadInfo().FDownloadId == item->FDownloadId)
            return client;
    }
    return nullptr;
}

void TyaDownloadHelper::StopItem(TyaDownloadItem *item, bool changeState)
{
    if (!item || item->FState != ypsStarting)
        return;
    // Found by the run's number, not by list position: positions move when
    // items are deleted.
    TyaFileDownload *client = FindClient(item);
    // Without a client no report will come, so the state is set on the item itself.
    if (!client) {
        if (changeState)
            item->SetState(ypsStopped);
        return;
    }
    // The state is set on the client's info while the client is still in the pool, so that
    // ReportState passes it on with the error text and adjusts the counts. Without changeState the
    // item stays in ypsStarting; ReportRetry uses this to queue it again.
    if (changeState)
        client->DownloadInfo().SetState(ypsStopped);
    FClientManager.StopAndRemove(client);
}

// The flag is cleared and the timer started before the first Dispatch: Dispatch returns at once
// while the flag is set, and posted rounds run only while the timer is active.
void TyaDownloadHelper::BeginRun()
{
    TyaRateLimit::Global().SetRate(FController->DownloadInfo().FSpeedLimit);
    FTerminated = false;
    FEndCount = 0;
    FDownloadingCount = 0;
    FItems->Reset();
    FTimer.start();
    FItems->SetState(yosStart);
    Dispatch();
}

void TyaDownloadHelper::Terminate()
{
    // Set first, so that a report raised while the clients are being stopped cannot start another
    // item.
    FTerminated = true;
    FTimer.stop();
    FClientManager.Terminate();
}

void TyaDownloadHelper::Reset()
{
    FItems->Clear();
    FReadedList.clear();
    FPendingList.clear();
}

void TyaDownloadHelper::Dispatch()
{
    if (FTerminated)
        return;
    // The number of live clients is read once and each try counts against the free places. With
    // max 3, none live and A B C D E waiting, the round starts A, then C (now at index 1), then E,
    // and stops at 3 - 0 - 3 = 0; B and D wait.
    const int max = FController->DownloadInfo().FDownloadThreadCount;
    const int live = FClientManager.GetCount();
    const int n = int(FPendingList.size());
    // A started item leaves the queue while the index moves on, so one
    // round tries every other place; the rest wait for the next round.
    for (int index = 0; index < n && index < FPendingList.size(); ++index) {
        StartItem(FPendingList[index]);
        if (max - live - (index + 1) <= 0)
            break;
    }
}

void TyaDownloadHelper::ScheduleDispatch()
{
    // A client that ends frees its place only after its end notification:
    // the next round (or the end of the run) comes right after, not at the
    // next tick.
    if (FDispatchScheduled)
        return;
    FDispatchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the round, so that an item ending during it can post the next one.
        // Several ends before the round share a single post.
        FDispatchScheduled = false;
        if (!FTerminated && FTimer.isActive())
            OnTick();
    });
}

void TyaDownloadHelper::StartItem(TyaDownloadItem *item)
{
    if (FTerminated)
        return;
    bool allow = true;
    FController->DoBeforeDownload(item->FUrl, allow);
    // A vetoed item counts as finished without using a client.
    if (!allow) {
        FReadedList.insert(item->FUrl);
        item->SetState(ypsFinished);
        return;
    }
    TyaFileDownload *client =
        FClientManager.GetAvailableClient(FController->DownloadInfo().FDownloadThreadCount, FController);
    // The item stays queued and a later round tries it again.
    if (!client)
        return;
    // Removed here explicitly, because OnItemStateChanged leaves the queue alone while updates are
    // locked.
    RemovePendingItem(item);
    item->SetState(ypsStarting);
    ++FDownloadingCount;
    FReadedList.insert(item->FUrl);
    // The number must be set before AssignTo copies the item into the client's info, and
    // remembered before any report looks it up. Start comes last, when the callbacks and settings
    // are in place.
    item->FDownloadId = ++FDownloadId;
    FItems->RememberId(item);
    item->AssignTo(client->DownloadInfo());
    ConfigureClient(client);
    client->Start();
}

// The callbacks hold no item pointer: each looks the item up by run number when it fires, and a
// report whose item is not found is dropped.
void TyaDownloadHelper::ConfigureClient(TyaFileDownload *client)
{
    const TyaDownloadControllerInfo &cfg = FController->DownloadInfo();
    TyaDownloadInfo &info = client->DownloadInfo();
    client->SetThreadCount(cfg.FPerThreadCount);
    info.FOnStateChanged = [this](TyaDownloadInfo *i) { ReportState(i); };
    info.FOnFileSizeChanged = [this](TyaDownloadInfo *i) { ReportFileSize(i); };
    info.FOnFileTimeChanged = [this](TyaDownloadInfo *i) {
        if (TyaDownloadItem *item = ItemOf(i))
            item->FFileTime = i->FFileTime;
    };
    info.FOnDownloadTimeChanged = [this](TyaDownloadInfo *i) {
        if (TyaDownloadItem *item = ItemOf(i))
            item->FDownloadTime = i->FDownloadTime;
    };
    info.FOnFileNameChanged = [this](TyaDownloadInfo *i) {
        if (TyaDownloadItem *item = ItemOf(i))
            item->FFileName = i->FLocalFileName;
    };
    info.FOnResumeChanged = [this](TyaDownloadInfo *i) {
        if (TyaDownloadItem *item = ItemOf(i))
            item->FResume = i->FResume;
    };
    info.FOnPositionChanged = [this](TyaDownloadInfo *i) {
        if (TyaDownloadItem *item = ItemOf(i)) {
            item->FPosition = i->FPosition;
            item->FAverageSpeed = i->FAverageSpeed;
        }
    };
    info.FOnCheckRetry = [this](TyaDownloadInfo *i) { ReportRetry(i); };
    info.FOutputPath = cfg.FOutputPath;
    info.FReadTimeOut = cfg.FReadTimeOut;
    info.FRetryCount = cfg.FRetryCount;
    info.FIgnoreExists = cfg.FIgnoreExists;
    info.FAutoSetDir = cfg.FAutoSetDir;
    info.FSaveType = cfg.FSaveType;
    info.FCheckFileType = cfg.FCheckFileType;
    info.FOverwriteMode = cfg.FOverwriteMode;
    info.FUserAgent = cfg.FUserAgent;
    info.FUTF8Encoding = cfg.FUTF8Encoding;
    info.FFilterFileSize = cfg.FFilterFileSize;
    info.FFileSizeOper = cfg.FFileSizeOper;
    client->SetPerGetBytes(cfg.FPerGetBytes);
    client->SetPerHostConnections(cfg.FPerHostConnections);
    client->SetSpeedLimit(cfg.FItemSpeedLimit);
    // The order matters: SetResponseTimeOut resets the millisecond limit to 0. With 60 seconds and
    // 1500 ms configured, the client ends up with 1500 ms; the other way round that value would be
    // lost.
    client->SetResponseTimeOut(cfg.FResponseTimeOut);
    if (cfg.FResponseTimeOutMs > 0)
        client->SetResponseTimeOutMs(cfg.FResponseTimeOutMs);
    client->OnProgressChange = [this](TyaTCPClient *c) {
        if (FController->OnProgressChange)
            FController->OnProgressChange(static_cast<TyaDownloadClient *>(c));
    };
    client->OnError = [this](TyaTCPClient *c) { ErrorRelay(c); };
}

TyaDownloadItem *TyaDownloadHelper::ItemOf(const TyaDownloadInfo *info) const
{
    return FItems->FindById(info->FDownloadId);
}

void TyaDownloadHelper::ReportState(TyaDownloadInfo *info)
{
    TyaDownloadItem *item = ItemOf(info);
    if (!item)
        return;
    const TyaPersistentState state = info->FState;
    // The error fields are filled before SetState, since its notification lets listeners read
    // them.
    item->FErrorMsg = state == ypsFailed ? FController->SiteManager().WithLoginHint(item->FUrl, info->FErrorMsg)
                                         : info->FErrorMsg;
    item->FErrorType = info->FErrorType;
    item->SetState(state);
    if (state == ypsStarting)
        ++FDownloadingCount;
    if (yIsEndState(state)) {
        if (state == ypsFinished) {
            item->FAverageSpeed = 0;
            FController->DoAfterDownload(item->FUrl);
        }
        --FDownloadingCount;
        ++FEndCount;
        // OnItemStateChanged posts a round as well, but not while updates are locked.
        ScheduleDispatch();
    }
}

void TyaDownloadHelper::ReportFileSize(TyaDownloadInfo *info)
{
    TyaDownloadItem *item = ItemOf(info);
    if (!item)
        return;
    item->FFileSize = info->FFileSize;
    if (FController->OnTaskFileSizeChanged)
        FController->OnTaskFileSizeChanged(item);
}

// Decides whether a client's failed run is repeated. With one restart left, the client is released
// without a state change, the count drops to 0 and the item starts again at once, ahead of the
// queue. The next such report finds 0, extends the message and stops the item; the message is
// extended first because ReportState copies it during the stop.
void TyaDownloadHelper::ReportRetry(TyaDownloadInfo *info)
{
    TyaDownloadItem *item = ItemOf(info);
    if (!item)
        return;
    const int restarts = item->FAutoRetryCount;
    if (restarts <= 0 && !info->FErrorMsg.isEmpty())
        info->FErrorMsg += QStringLiteral("; no restarts left");
    if (item->FState == ypsStarting)
        StopItem(item, restarts <= 0);
    if (restarts > 0 && !FTerminated) {
        item->FAutoRetryCount = restarts - 1;
        item->SetState(ypsPending);
        StartItem(item);
    }
}

void TyaDownloadHelper::OnItemStateChanged(TyaDownloadItem *item)
{
    // While updates are locked, neither the queue nor the listeners follow state changes.
    if (FLockUpdateCount > 0)
        return;
    {
        if (item->FState == ypsPending) {
            if (!FPendingList.contains(item))
                FPendingList.append(item);
        } else {
            FPendingList.removeOne(item);
        }
    }
    if (FController->OnTaskStateChanged)
        FController->OnTaskStateChanged(item);
    if (yIsEndState(item->FState))
        ScheduleDispatch();
}

void TyaDownloadHelper::OnTick()
{
    if (FTerminated)
        return;
    if (FItems->CheckAllEnd()) {
        // Stopped before the notification, so that a round still posted finds the timer inactive
        // and does not announce the end again.
        FTimer.stop();
        FController->DoAllFinished();
        FController->SetState(yosNone);
        return;
    }
    Dispatch();
}

void TyaDownloadHelper::ErrorRelay(TyaTCPClient *client)
{
    FController->DoError(client->LastError());
}

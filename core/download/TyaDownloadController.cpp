/*
 * Turns the program's requests into changes of the item list and the pending queue, both reached
 * through the helper, and passes the helper's events on to whichever callbacks are set. Start
 * fills the queue, sets the state and lets the helper begin a run; Stop ends the clients first and
 * then puts waiting and running items back to ypsNone. The queue holds plain item pointers, so
 * deleting items has to go hand in hand with taking them out of it.
 */
#include "core/download/TyaDownloadController.h"

#include "core/text/yUrl.h"

#include <QFile>

TyaDownloadController::TyaDownloadController(QObject *owner)
    : QObject(owner), FHelper(std::make_unique<TyaDownloadHelper>(this))
{
}

TyaDownloadController::~TyaDownloadController()
{
    // Clients first (they report into the helper), while the list exists.
    FHelper->Terminate();
    // Freed by hand: left to the member order, FSiteManager, FState and FLastError would be gone
    // before the helper.
    FHelper.reset();
}

void TyaDownloadController::SetState(TyaObjectState state)
{
    if (FState == state)
        return;
    FState = state;
    if (OnStateChanged)
        OnStateChanged(this);
}

void TyaDownloadController::ApplySiteLogin(TyaDownloadItem *item) const
{
    // A URL without an entry leaves the item's credentials as they are.
    if (const TyaSiteItem *site = FSiteManager.FindItem(item->FUrl)) {
        item->FUserName = site->UserName;
        item->FUseAuthentication = site->UseAuthentication;
        item->FPassword = site->Password;
    }
}

TyaDownloadItem *TyaDownloadController::AddTask(const QString &url, const QString &localFileName,
                                                TyaPersistentState state, const QString &referer,
                                                const QString &saveTo, bool checkExists)
{
    if (url.trimmed().isEmpty())
        return nullptr;
    TyaDownloadItems &items = FHelper->Items();
    if (checkExists) {
        // A URL already listed gives back the existing item unchanged; the state, referer and
        // paths of this call are dropped.
        const int index = items.IndexOfUrl(url);
        if (index >= 0)
            return items.Item(index);
    }
    TyaDownloadItem *item = items.AddItem();
    item->SetUrl(url);
    item->FFileName = localFileName;
    // The handler has to be in place before SetState, or the helper could not hear of the first
    // state and queue a pending item.
    FHelper->WireItem(item);
    item->SetState(state);
    item->FReferer = referer.trimmed().isEmpty() ? yGetUrlDomain(url, true, true) : referer;
    item->FSaveTo = saveTo;
    ApplySiteLogin(item);
    return item;
}

bool TyaDownloadController::DeleteTask(int itemIndex, bool forceDelete)
{
    TyaDownloadItems &items = FHelper->Items();
    // An index out of range counts as already deleted; false is kept for a running item that may
    // not be stopped.
    if (!items.CheckIndex(itemIndex))
        return true;
    TyaDownloadItem *item = items.Item(itemIndex);
    if (item->FState == ypsStarting && !forceDelete)
        return false;
    if (item->FState == ypsStarting)
        FHelper->StopItem(item, true);
    FHelper->RemovePendingItem(item);
    // The name check matters: with an empty name the removals would aim at bare ".tdc", ".tdi" and
    // ".tdv" files in the working directory. The downloaded file itself is not touched.
    if (item->FResume && !item->FFileName.isEmpty()) {
        QFile::remove(item->FFileName + QStringLiteral(".tdc"));
        QFile::remove(item->FFileName + QStringLiteral(".tdi"));
        QFile::remove(item->FFileName + QStringLiteral(".tdv"));
    }
    // Looked up again, because stopping the item can run callbacks and positions may have moved
    // since itemIndex was passed in.
    items.Delete(items.IndexOf(item));
    return true;
}

void TyaDownloadController::Start(TyaDownloadMode mode)
{
    TyaDownloadItems &items = FHelper->Items();
    for (int i = 0; i < items.Count(); ++i) {
        TyaDownloadItem *item = items.Item(i);
        // Running items keep what is left of their restarts; the others get the full number again.
        if (item->FState != ypsStarting)
            item->FAutoRetryCount = FDownloadInfo.FAutoRetryCount;
    }
    if (mode == ydmRestart) {
        // Two clients must never write one part file: running ones stop
        // before their items start again from zero.
        for (int i = 0; i < items.Count(); ++i)
            FHelper->StopItem(items.Item(i), false);
        for (int i = 0; i < items.Count(); ++i) {
            TyaDownloadItem *item = items.Item(i);
            item->FRetryCount = 0;
            // Written directly and not through SetState, so no state callback runs and the item
            // must be queued by hand below.
            item->FState = ypsPending;
            item->FReset = true;
            FHelper->AddPendingItem(item);
        }
    } else {
        // A run in progress ignores a further normal or single start; a restart does not pass
        // through here.
        if (FState == yosStart)
            return;
        // Other modes, such as ydmSingle, add nothing and run just what is already queued.
        if (mode == ydmNormal) {
            for (int i = 0; i < items.Count(); ++i) {
                TyaDownloadItem *item = items.Item(i);
                if (item->FState == ypsFailed && FDownloadInfo.FIgnoreFailed)
                    continue;
                item->FRetryCount = 0;
                if (item->FState == ypsFinished)
                    continue;
                item->FState = ypsPending;
                item->FReset = false;
                FHelper->AddPendingItem(item);
            }
        }
    }
    // The state comes first, because BeginRun dispatches at once and callbacks raised from there
    // should already see yosStart.
    SetState(yosStart);
    FHelper->BeginRun();
}

void TyaDownloadController::Stop()
{
    // Clients end before the items are rewritten, so that no running transfer reports into an item
    // just set to ypsNone.
    FHelper->Terminate();
    SetState(yosNone);
    TyaDownloadItems &items = FHelper->Items();
    for (int i = 0; i < items.Count(); ++i) {
        TyaDownloadItem *item = items.Item(i);
        if (item->FState == ypsPending || item->FState == ypsStarting) {
            item->FState = ypsNone;
            item->FAverageSpeed = 0;
        }
    }
}

void TyaDownloadController::Reset()
{
    FHelper->Reset();
}

void TyaDownloadController::Clear(bool forceClear)
{
    TyaDownloadItems &items = FHelper->Items();
    if (forceClear) {
        // Running downloads stop: their items are about to go.
        for (int i = 0; i < items.Count(); ++i)
            FHelper->StopItem(items.Item(i), false);
        FHelper->ClearPending();
        items.Clear();
        return;
    }
    // Backwards, since a deletion shifts the positions behind it. Running items refuse the
    // unforced delete and stay.
    for (int i = items.Count() - 1; i >= 0; --i)
        DeleteTask(i, false);
}

void TyaDownloadController::LoadFromFile(const QString &fileName, bool appendMode)
{
    FHelper->Items().LoadFromFile(fileName, appendMode);
    // Items fresh from the file need the helper's handler; false keeps the states they were loaded
    // with.
    FHelper->InitDownloadItems(false);
}

void TyaDownloadController::LoadFromStrings(const QStringList &lines, bool appendMode, bool initReferer,
                                            bool checkSiteItem)
{
    TyaDownloadItems &items = FHelper->Items();
    items.LoadFromStrings(lines, appendMode, initReferer);
    FHelper->InitDownloadItems(false);
    // Covers the whole list, so in append mode the items that were there before are looked up as
    // well.
    if (checkSiteItem)
        for (int i = 0; i < items.Count(); ++i)
            ApplySiteLogin(items.Item(i));
}

bool TyaDownloadController::SaveToFile(const QString &fileName) const
{
    return FHelper->Items().SaveToFile(fileName);
}

void TyaDownloadController::SaveToStrings(QStringList &lines) const
{
    FHelper->Items().SaveToStrings(lines);
}

// With 10 items, 3 of them finished and 2 queued, a restart counts 10, a single start 2 and a
// normal start 7.
int TyaDownloadController::GetRealDownloadCount(TyaDownloadMode mode) const
{
    const TyaDownloadItems &items = FHelper->Items();
    switch (mode) {
    case ydmRestart:
        return items.Count();
    case ydmSingle:
        return FHelper->PendingCount();
    case ydmNormal:
    default:
        return items.Count() - items.GetStateCount(ypsFinished);
    }
}

void TyaDownloadController::DoError(const QString &text)
{
    // Stored before the callback, so the handler can read it through LastError().
    FLastError = text;
    if (OnError)
        OnError(this);
}

void TyaDownloadController::DoAllFinished()
{
    if (OnAllFinished)
        OnAllFinished(this);
}

void TyaDownloadController::DoBeforeDownload(const QString &url, bool &allow)
{
    // Without a handler allow keeps the caller's value.
    if (OnBeforeDownload)
        OnBeforeDownload(url, allow);
}

void TyaDownloadController::DoAfterDownload(const QString &url)
{
    bool flag = false;
    if (OnAfterDownload)
        OnAfterDownload(url, flag);
}

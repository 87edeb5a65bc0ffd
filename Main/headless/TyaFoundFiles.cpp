/*
 * Runs the found files through a download controller of its own and reports how they fare. Add()
 * queues a task and starts the controller when it is not running; the controller's callbacks then
 * clear FRunning or, once no own task is left open, call OnIdle. The counts are worked out from
 * the item states at each call, so no tally has to be kept in step.
 */
#include "TyaFoundFiles.h"

#include "core/download/TyaDownloadController.h"
#include "core/download/TyaDownloadItem.h"
#include "core/net/TyaTransferRequest.h"
#include "core/base/yHttpSettings.h"
#include "shared/TyaSysSettings.h"

TyaFoundFiles::TyaFoundFiles(const QString &outputFolder, int parallel)
    : FController(std::make_unique<TyaDownloadController>())
{
    // The main program's settings for a project at its defaults.
    const TyaSysSettings *settings = yGetSysSettings();
    TyaDownloadControllerInfo &info = FController->DownloadInfo();
    info.FOutputPath = outputFolder;
    info.FDownloadThreadCount = parallel;
    info.FPerThreadCount = 12;
    info.FRetryCount = 3;
    info.FReadTimeOut = 12000;
    info.FSaveType = 0;
    info.FCheckFileType = false;
    info.FUserAgent = yGetUserAgent();
    info.FPerGetBytes = settings->PerGetBytes;
    info.FResponseTimeOut = settings->ResponseTimeOut;
    info.FAutoRetryCount = settings->AutoRetryCount;
    info.FUTF8Encoding = settings->UTF8Encoding;

    FController->OnAllFinished = [this](TyaDownloadController *) { FRunning = false; };
    FController->OnTaskStateChanged = [this](TyaDownloadItem *item) {
        // The cheap tests come first, since Idle() walks through the tasks. OnIdle can be called
        // again later, when a file is added after the others have ended.
        if (FOwn.contains(item) && yIsEndState(item->FState) && Idle() && OnIdle)
            OnIdle();
    };
}

TyaFoundFiles::~TyaFoundFiles()
{
    // Both callbacks capture this object. They are detached before Stop(), so a state change
    // during the stop cannot reach OnIdle while the object is being destroyed.
    FController->OnTaskStateChanged = nullptr;
    FController->OnAllFinished = nullptr;
    FController->Stop();
}

bool TyaFoundFiles::Add(const TyaFoundFile &file)
{
    TyaDownloadItem *item =
        FController->AddTask(file.Url, file.FileName, ypsNone, file.Referer, file.SaveTo, file.CheckExists);
    // An item already in the set is turned down too; otherwise a finished or running task would be
    // set back to pending.
    if (!item || FOwn.contains(item))
        return false;
    FOwn.insert(item);
    item->FState = ypsPending;
    FController->AddPendingItem(item);
    // While the controller runs, a new file just joins its queue. After OnAllFinished or Stop()
    // the flag is false and the next file starts it again.
    if (!FRunning) {
        FRunning = true;
        FController->Start(ydmNormal);
    }
    return true;
}

void TyaFoundFiles::Stop()
{
    FController->Stop();
    FRunning = false;
}

int TyaFoundFiles::Count() const
{
    return int(FOwn.size());
}

int TyaFoundFiles::Finished() const
{
    int n = 0;
    for (const TyaDownloadItem *item : FOwn)
        n += item->FState == ypsFinished;
    return n;
}

int TyaFoundFiles::Failed() const
{
    int n = 0;
    // Tasks still waiting or running count neither here nor in Finished().
    for (const TyaDownloadItem *item : FOwn)
        n += yIsEndState(item->FState) && item->FState != ypsFinished;
    return n;
}

bool TyaFoundFiles::Idle() const
{
    // True for an empty set as well, so before the first Add() the run counts as idle.
    for (const TyaDownloadItem *item : FOwn)
        if (!yIsEndState(item->FState))
            return false;
    return true;
}

QStringList TyaFoundFiles::Failures() const
{
    QStringList out;
    // The set has no order, so the lines do not follow the order in which the files were added.
    for (const TyaDownloadItem *item : FOwn)
        if (yIsEndState(item->FState) && item->FState != ypsFinished)
            out << TyaTransferRequest::UrlForLog(item->FUrl) + QStringLiteral(": ")
                       + (item->FErrorMsg.isEmpty() ? QStringLiteral("not finished") : item->FErrorMsg);
    return out;
}

/*
 * Keeps the data of one list entry and hands it on, to another entry or to the record a transfer
 * works from. A change made through SetState reaches the entry's own listener and then the owning
 * list, which counts ended items. Both copy methods write the fields directly and so notify
 * nobody. Without an owning list the entry still works, but has no index.
 */
#include "core/download/TyaDownloadItem.h"

#include "core/download/TyaDownloadInfo.h"
#include "core/download/TyaDownloadItems.h"

TyaDownloadItem::TyaDownloadItem(TyaDownloadItems *collection)
    : FCollection(collection)
{
}

void TyaDownloadItem::SetUrl(const QString &value)
{
    if (FUrl == value)
        return;
    FUrl = value;
    // FRedirected must be set before the redirect target is passed in; otherwise the target
    // overwrites the original address too.
    if (!FRedirected)
        FOriUrl = value;
}

void TyaDownloadItem::SetState(TyaPersistentState value)
{
    if (FState == value)
        return;
    FState = value;
    if (FOnStateChanged)
        FOnStateChanged(this);
    if (FCollection)
        FCollection->NotifyItemStateChanged(this);
}

double TyaDownloadItem::Progress() const
{
    if (FState == ypsFinished)
        return 1.0;
    // An unknown size counts as no progress, which also avoids a division by zero.
    if (FFileSize <= 0)
        return 0.0;
    const double p = double(FPosition) / double(FFileSize);
    // A position past the recorded size is capped: 150 of 100 bytes gives 1.0, not 1.5.
    return p > 1.0 ? 1.0 : p;
}

int TyaDownloadItem::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TyaDownloadItem::AssignTo(TyaDownloadItem &o) const
{
    o.FFileName = FFileName;
    o.FUrl = FUrl;
    o.FOriUrl = FOriUrl;
    o.FState = FState;
    o.FFileSize = FFileSize;
    o.FRedirected = FRedirected;
    o.FResume = FResume;
    o.FReferer = FReferer;
    o.FErrorMsg = FErrorMsg;
    o.FRetryCount = FRetryCount;
    o.FErrorType = FErrorType;
    o.FDownloadTime = FDownloadTime;
    o.FSaveTo = FSaveTo;
    o.FFileTime = FFileTime;
    o.FPosition = FPosition;
    o.FGroupId = FGroupId;
    o.FUseAuthentication = FUseAuthentication;
    o.FPassword = FPassword;
    o.FUserName = FUserName;
    o.FAverageSpeed = FAverageSpeed;
    o.FReset = FReset;
    o.FAutoRetryCount = FAutoRetryCount;
    o.FDownloadId = FDownloadId;
}

void TyaDownloadItem::AssignTo(TyaDownloadInfo &info) const
{
    info.FUrl = FUrl;
    info.FLocalFileName = FFileName;
    // The index is looked up at this moment; deleting an earlier item later does not renew the
    // copy.
    info.FIndex = Index();
    info.FFileSize = FFileSize;
    info.FState = FState;
    info.FRedirected = FRedirected;
    info.FReferer = FReferer;
    info.FSaveTo = FSaveTo;
    info.FResume = FResume;
    info.FErrorMsg = FErrorMsg;
    info.FFileTime = FFileTime;
    info.FDownloadTime = FDownloadTime;
    info.FPosition = FPosition;
    info.FAverageSpeed = FAverageSpeed;
    info.FUserName = FUserName;
    info.FPassword = FPassword;
    info.FUseAuthentication = FUseAuthentication;
    info.FReset = FReset;
    info.FDownloadId = FDownloadId;
}

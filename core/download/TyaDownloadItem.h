#pragma once
// One download of a project: where the file comes from and goes to, what is
// known about it and how far it has come. Owned by TyaDownloadItems.

#include "core/base/TyaPersistentState.h"
#include "shared/yObjectTypes.h"

#include <QString>

#include <functional>

class TyaDownloadItems;
class TyaDownloadInfo;

class TyaDownloadItem
{
public:
    explicit TyaDownloadItem(TyaDownloadItems *collection = nullptr);

    // Every field except the notification and the list membership.
    void AssignTo(TyaDownloadItem &other) const;
    // What a transfer client needs to start (retry counts and group stay).
    void AssignTo(TyaDownloadInfo &info) const;

    const QString &Url() const { return FUrl; }
    // A changed URL is also the original one unless the item was redirected.
    void SetUrl(const QString &value);
    TyaPersistentState State() const { return FState; }
    // A changed state fires FOnStateChanged, then tells the owning list.
    void SetState(TyaPersistentState value);
    QString OriUrl() const { return FRedirected ? FOriUrl : FUrl; }
    double Progress() const;
    int Index() const;  // position in the owning list, -1 when none
    TyaDownloadItems *Collection() const { return FCollection; }

    QString FFileName;
    QString FUrl;
    QString FOriUrl;
    TyaPersistentState FState = ypsNone;
    qint64 FFileSize = 0;
    bool FRedirected = false;
    bool FResume = false;
    QString FReferer;
    std::function<void(TyaDownloadItem *)> FOnStateChanged;
    QString FErrorMsg;
    int FRetryCount = 0;
    TyaObjectErrorType FErrorType = yetNone;
    double FDownloadTime = 0;
    QString FSaveTo;
    double FFileTime = 0;
    qint64 FPosition = 0;
    int FGroupId = -1;
    bool FUseAuthentication = false;
    QString FPassword;
    QString FUserName;
    int FAverageSpeed = 0;
    bool FReset = false;
    int FAutoRetryCount = 6;
    int FDownloadId = -1;

private:
    friend class TyaDownloadItems;
    TyaDownloadItems *FCollection = nullptr;
};

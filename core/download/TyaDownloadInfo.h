#pragma once
// The parameters and progress of one running download, owned by its
// transfer client. The setters of the reported values fire their
// notification only when the value changes; the controller listens there
// and copies the change into its list item.

#include "core/base/TyaPersistentState.h"
#include "shared/yObjectTypes.h"

#include <QString>

#include "shared/yUserAgent.h"

#include <functional>

class TyaDownloadInfo
{
public:
    using TyaNotify = std::function<void(TyaDownloadInfo *)>;

    TyaDownloadInfo();

    // Every field except FReset and the notifications, through the setters.
    void Assign(const TyaDownloadInfo &other);
    // Is the file within the size filter?
    bool CheckFilterFileSize() const;

    // -- reported values (notify on change) --
    TyaPersistentState State() const { return FState; }
    void SetState(TyaPersistentState value);
    qint64 FileSize() const { return FFileSize; }
    void SetFileSize(qint64 value);
    double FileTime() const { return FFileTime; }
    void SetFileTime(double value);
    double DownloadTime() const { return FDownloadTime; }
    void SetDownloadTime(double value);
    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 value);
    int AverageSpeed() const { return FAverageSpeed; }
    void SetAverageSpeed(int value);
    bool Resume() const { return FResume; }
    void SetResume(bool value);
    QString LocalFileName() const { return FLocalFileName; }
    void SetLocalFileName(const QString &value);  // compared ignoring case

    // -- plain fields --
    QString FLocalFileName;
    QString FUrl;
    int FIndex = -1;
    TyaPersistentState FState = ypsNone;
    bool FRedirected = false;
    qint64 FFileSize = 0;
    bool FIgnoreExists = false;
    QString FErrorMsg;
    QString FOutputPath;
    int FReadTimeOut = 6000;
    bool FAutoSetDir = false;
    qint64 FFilterFileSize = 0;  // kilobytes
    QString FFileSizeOper;
    QString FReferer;
    int FSaveType = 0;
    TyaObjectErrorType FErrorType = yetNone;
    double FFileTime = 0;
    QString FSaveTo;
    double FDownloadTime = 0;
    qint64 FPosition = 0;
    bool FCheckFileType = false;
    bool FUseAuthentication = false;
    QString FPassword;
    QString FUserName;
    int FRetryCount = 3;
    bool FResume = false;
    int FAverageSpeed = 0;
    bool FOverwriteMode = false;
    bool FReset = false;
    QString FUserAgent = yBuiltInUserAgent();
    bool FUTF8Encoding = true;
    int FDownloadId = -1;

    TyaNotify FOnStateChanged;
    TyaNotify FOnFileSizeChanged;
    TyaNotify FOnFileTimeChanged;
    TyaNotify FOnDownloadTimeChanged;
    TyaNotify FOnPositionChanged;       // position and average speed
    TyaNotify FOnFileNameChanged;
    TyaNotify FOnResumeChanged;
    TyaNotify FOnCheckRetry;            // fired by the transfer client

private:
    void fire(const TyaNotify &notify);
};

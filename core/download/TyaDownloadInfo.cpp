/*
 * Stores the parameters and progress of a download and reports changes to listeners. Each Set
 * method compares first, stores next and fires last, so a listener already reads the new value and
 * runs inside the setter call. Assign uses the same setters, so copying one record onto another
 * can fire several notifications, the state's being the last.
 */
#include "core/download/TyaDownloadInfo.h"

#include "core/download/yHttpText.h"

TyaDownloadInfo::TyaDownloadInfo() = default;

void TyaDownloadInfo::fire(const TyaNotify &notify)
{
    // Calling an empty std::function would throw, so a value without a listener is just stored.
    if (notify)
        notify(this);
}

void TyaDownloadInfo::SetState(TyaPersistentState value)
{
    if (FState == value)
        return;
    FState = value;
    fire(FOnStateChanged);
}

void TyaDownloadInfo::SetFileSize(qint64 value)
{
    if (FFileSize == value)
        return;
    FFileSize = value;
    fire(FOnFileSizeChanged);
}

void TyaDownloadInfo::SetFileTime(double value)
{
    if (FFileTime == value)
        return;
    FFileTime = value;
    fire(FOnFileTimeChanged);
}

void TyaDownloadInfo::SetDownloadTime(double value)
{
    if (FDownloadTime == value)
        return;
    FDownloadTime = value;
    fire(FOnDownloadTimeChanged);
}

void TyaDownloadInfo::SetPosition(qint64 value)
{
    if (FPosition == value)
        return;
    FPosition = value;
    fire(FOnPositionChanged);
}

void TyaDownloadInfo::SetAverageSpeed(int value)
{
    if (FAverageSpeed == value)
        return;
    FAverageSpeed = value;
    // Speed shares the position notification, so a step that changes both values fires it twice.
    fire(FOnPositionChanged);
}

void TyaDownloadInfo::SetResume(bool value)
{
    if (FResume == value)
        return;
    FResume = value;
    fire(FOnResumeChanged);
}

void TyaDownloadInfo::SetLocalFileName(const QString &value)
{
    // A name that differs only in case is dropped: with File.zip stored, FILE.ZIP neither replaces
    // it nor fires.
    if (FLocalFileName.compare(value, Qt::CaseInsensitive) == 0)
        return;
    FLocalFileName = value;
    fire(FOnFileNameChanged);
}

void TyaDownloadInfo::Assign(const TyaDownloadInfo &o)
{
    SetLocalFileName(o.FLocalFileName);
    FUrl = o.FUrl;
    FIndex = o.FIndex;
    FRedirected = o.FRedirected;
    SetFileSize(o.FFileSize);
    FIgnoreExists = o.FIgnoreExists;
    FErrorMsg = o.FErrorMsg;
    FOutputPath = o.FOutputPath;
    FReadTimeOut = o.FReadTimeOut;
    FAutoSetDir = o.FAutoSetDir;
    FFilterFileSize = o.FFilterFileSize;
    FFileSizeOper = o.FFileSizeOper;
    FReferer = o.FReferer;
    FSaveType = o.FSaveType;
    FErrorType = o.FErrorType;
    SetFileTime(o.FFileTime);
    FSaveTo = o.FSaveTo;
    SetDownloadTime(o.FDownloadTime);
    SetPosition(o.FPosition);
    FCheckFileType = o.FCheckFileType;
    FUseAuthentication = o.FUseAuthentication;
    FPassword = o.FPassword;
    FUserName = o.FUserName;
    FRetryCount = o.FRetryCount;
    SetResume(o.FResume);
    SetAverageSpeed(o.FAverageSpeed);
    FOverwriteMode = o.FOverwriteMode;
    FUserAgent = o.FUserAgent;
    FUTF8Encoding = o.FUTF8Encoding;
    FDownloadId = o.FDownloadId;
    // State goes last, so a state listener finds the other copied fields already in place.
    SetState(o.FState);
}

bool TyaDownloadInfo::CheckFilterFileSize() const
{
    const QString oper = FFileSizeOper.trimmed();
    // An unknown size, no limit or no operator lets the file through.
    if (FFileSize <= 0 || FFilterFileSize <= 0 || oper.isEmpty()
        || oper.compare(yHttpText(QStringLiteral("rsUnLimited"), QStringLiteral("Unlimited")),
                        Qt::CaseInsensitive) == 0)
        return true;
    // A limit of 100 becomes 102400 bytes. Both comparisons are strict, so a file of exactly
    // 102400 bytes fails either one; an operator other than the greater-than text counts as
    // less-than.
    const qint64 limit = FFilterFileSize * 1024;
    if (oper.compare(yHttpText(QStringLiteral("rsGreaterThan"), QStringLiteral(">")),
                     Qt::CaseInsensitive) == 0)
        return FFileSize > limit;
    return FFileSize < limit;
}

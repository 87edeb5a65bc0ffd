#include "core/download/TyaDownloadClient.h"

#include "core/base/yDebugLog.h"
#include "core/base/yOleDate.h"
#include "core/download/TyaClientLink.h"
#include "core/download/TyaDownloadThread.h"
#include "core/download/TyaGetHeadThread.h"
#include "core/download/TyaHostSlots.h"
#include "core/download/TyaLocalName.h"
#include "core/download/TyaSyncBatch.h"
#include "core/download/TyaUrlInfo.h"
#include "core/download/yChunkPlan.h"
#include "core/download/yContentDisposition.h"
#include "core/download/yLocalFile.h"
#include "core/download/yPartFileMatch.h"
#include "core/download/yPartFileTag.h"
#include "core/download/yResumeDecision.h"
#include "core/base/yNoFollowOpen.h"
#include "core/net/TyaRateLimit.h"
#include "core/net/TyaTransferRequest.h"
#include "core/net/yCurlProxy.h"
#include "core/net/yEntityValidator.h"
#include "core/net/yHttpHeaders.h"
#include "core/text/yUrl.h"
#include "shared/yDebugOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// How the bytes are kept is TyaPartFile's concern (see there for what a
// kill or a power loss leaves); the finished file is synced before it
// takes its final name, so a file reported finished is complete on disk.

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Removes a file that is usually not there (an old index or tag), straight
// through the system: done for every file, with nothing to report.
void removeFile(const QString &path)
{
    const int saved = errno;
    ::unlink(QFile::encodeName(path).constData());
    errno = saved;
}

} // namespace

TyaDownloadClient::TyaDownloadClient(QObject *owner)
    : TyaTCPClient(owner),
      FDownloadInfo(std::make_unique<TyaDownloadInfo>()),
      FSpeedLimit(std::make_shared<TyaRateLimit>())
{
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    FBackOffTimer.setSingleShot(true);
    QObject::connect(&FBackOffTimer, &QTimer::timeout, this, [this] { StartThreads(); });
}

TyaDownloadClient::~TyaDownloadClient()
{
    FTimer.stop();
    FDestroying = true;
    if (FLink)
        FLink->Close();
}

void TyaDownloadClient::AssertThread() const
{
    Q_ASSERT(QThread::currentThread() == thread());
}

void TyaDownloadClient::RenewLink()
{
    const std::shared_ptr<TyaClientLink> old = FLink;
    FLink = std::make_shared<TyaClientLink>(this);
    if (old)
        old->Close();
    // The new run's threads write into the part file that stays open.
    if (FPartFile.IsOpen())
        FLink->SetPartFile(FPartFile.DuplicatePart());
}

QString TyaDownloadClient::CurrentUrl() const
{
    return FDownloadInfo->FUrl;
}

QString TyaDownloadClient::PartFileName() const
{
    return FDownloadInfo->FLocalFileName + QStringLiteral(".tdc");
}

QString TyaDownloadClient::IndexFileName() const
{
    return FDownloadInfo->FLocalFileName + QStringLiteral(".tdi");
}

QString TyaDownloadClient::TagFileName() const
{
    return FDownloadInfo->FLocalFileName + QStringLiteral(".tdv");
}

void TyaDownloadClient::SaveTag(const QString &etag)
{
    // With the size, date and address: a later item for the same address
    // finds this part file again, one for another address leaves it alone.
    TyaPartFileValidator validator;
    validator.ETag = etag.trimmed();
    validator.LastModified = FDownloadInfo->FFileTime;
    validator.Size = FUnknownSize ? -1 : FTotalBytes;
    validator.Url = ValidatorUrl();
    if (ySavePartFileValidator(TagFileName(), validator))
        return;
    // No tag is better than a stale one: a later run then checks the size
    // and date only.
    yDebugLog(QStringLiteral("Cannot store the ETag of ") + TagFileName() + QStringLiteral(": ") + errnoText(), -1);
    QFile::remove(TagFileName());
}

bool TyaDownloadClient::InsideOutput(const QString &path) const
{
    return TyaLocalName(*FDownloadInfo, QString()).InsideOutput(path);
}

void TyaDownloadClient::SetTotalBytes(qint64 value)
{
    if (FTotalBytes == value)
        return;
    FTotalBytes = value;
    ProgressChanged();
}

void TyaDownloadClient::ProgressChanged()
{
    if (FTotalBytes != 0 && OnProgressChange)
        OnProgressChange(this);
}

void TyaDownloadClient::SetClientState(TyaClientState value)
{
    if (FClientState == value)
        return;
    FClientState = value;
    if (OnClientStateChange)
        OnClientStateChange(this);
}

// ---- the run ----

void TyaDownloadClient::Start()
{
    try {
        StartRun();
    } catch (const std::exception &e) {
        DoError(QString::fromUtf8(e.what()), yetFinal);
    } catch (...) {
        DoError(QStringLiteral("Unknown error"), yetFinal);
    }
}

void TyaDownloadClient::StartRun()
{
    AssertThread();
    Stop();
    RenewLink();
    FTerminated = false;
    FCompleted = false;
    FCompleting = false;
    FNoIndex = false;
    FUnknownSize = false;
    FSingleStream = false;
    FNoRuns = false;
    FSizeRestarts = 0;
    FFreed = false;
    FDestroying = false;
    FTotalBytes = 0;
    FDownloadedBytes = 0;
    FAvailableCount = 0;
    FThreadList.Clear();
    RenewWatchdog();
    FStoredBefore = FDownloadInfo->FFileSize;
    FFileTimeBefore = FDownloadInfo->FFileTime;
    FDownloadInfo->FErrorMsg.clear();
    FLastChunkError.clear();
    FChunkBackOff.Reset();
    FBackOffUntilMs = 0;
    FBackOffClock.start();
    if (const int limit = StallLimitMs(); limit > 0)
        FTimer.setInterval(std::clamp(limit / 4, 10, 1000));
    FTimer.start();
    if (OnStart)
        OnStart(this);
    DoPrepareRequest();
    // The address the item asked for, before any redirect: what its part
    // files are known by.
    if (FRequestedUrl.isEmpty())
        FRequestedUrl = FDownloadInfo->FUrl;
    FLeftFileFound = false;
    StartHead();
}

int TyaDownloadClient::StallLimitMs() const
{
    if (FResponseTimeOutMs > 0)
        return FResponseTimeOutMs;
    // More than the limit in whole seconds.
    return FResponseTimeOut > 0 ? (FResponseTimeOut + 1) * 1000 : 0;
}

void TyaDownloadClient::RenewWatchdog()
{
    FLastReadTime = yNowOle();
    FStallClock.start();
}

void TyaDownloadClient::Stop()
{
    FTerminated = true;
    FTimer.stop();
    FBackOffTimer.stop();
    FDownloadInfo->SetAverageSpeed(0);
    if (FLink) {
        FLink->RequestStop();  // head and chunk threads leave their requests
        FLink->ClosePartFile();
    }
    FPartFile.Close();
}

void TyaDownloadClient::DoPrepareRequest()
{
    TyaDownloadInfo &info = *FDownloadInfo;
    FResponseHeaderInfo = GetResponseHeaderInfoClass(info.FUrl);
    QString url = info.FUrl;
    yGetUrlInfo()->CheckUrl(url, QString());
    info.FUrl = url;
    FResponseHeaderInfo->FUTF8Encoding = info.FUTF8Encoding;
    FResponseHeaderInfo->FUserAgent = info.FUserAgent;
    if (const TyaClientHelper *helper = GetClientHelperClass(url))
        helper->PrepareRequest(url, *FResponseHeaderInfo, info.FReferer, info.FUseAuthentication,
                               info.FUserName, info.FPassword);
}

void TyaDownloadClient::SetSpeedLimit(qint64 bytesPerSecond)
{
    FSpeedLimit->SetRate(bytesPerSecond);
}

qint64 TyaDownloadClient::SpeedLimit() const
{
    return FSpeedLimit->Rate();
}

void TyaDownloadClient::StartHead()
{
    if (FTerminated)
        return;
    const QString host = TyaHostSlots::HostOf(FDownloadInfo->FUrl);
    std::shared_ptr<void> slot = TyaHostSlots::Instance().TryTake(host, FPerHostConnections);
    if (!slot) {
        // The host has all the connections it may have: asked when one frees.
        const std::shared_ptr<TyaClientLink> link = FLink;
        TyaHostSlots::Instance().WhenFree(host, this, [this, link] {
            if (link == FLink)
                StartHead();
        });
        return;
    }
    TyaGetHeadThread *thread = GetHeadThreadClass(FDownloadInfo->FUrl);
    if (!thread) {
        DoFailed();
        return;
    }
    thread->FReadTimeOut = FDownloadInfo->FReadTimeOut;
    thread->FHostSlot = std::move(slot);
    // The first chunk comes with the question about the file, unless a
    // part file is there to resume (its first bytes may be stored).
    const bool resumable = FDownloadInfo->FResume && !FDownloadInfo->FLocalFileName.isEmpty()
                           && QFileInfo::exists(PartFileName());
    thread->FProbeBytes = resumable ? 0 : FPerGetBytes > 0 ? std::min(FPerGetBytes, kHeadBodyMax) : kHeadBodyMax;
    FHeadBody.clear();
    FHeadRunning = true;
    thread->Start();
}

void TyaDownloadClient::HeadThreadEnded()
{
    FHeadRunning = false;
    FreeCheck();
}

void TyaDownloadClient::ReceiveHeader()
{
    DoHeadReceived();
}

void TyaDownloadClient::Redirect(const QString &redirectUrl)
{
    FDownloadInfo->FRedirected = true;
    FDownloadInfo->FUrl = redirectUrl;
}

void TyaDownloadClient::DoHeadReceived()
{
    TyaDownloadInfo &info = *FDownloadInfo;
    if (FTerminated) {
        // Stopped from outside: nothing more to do. Failed by the head
        // request: a final error ends it, any other asks for a restart.
        if (info.FState != ypsFailed)
            return;
        if (GetResponseHeaderInfo().FErrorType == yetFinal)
            DoFailed();
        else if (info.FOnCheckRetry)
            info.FOnCheckRetry(&info);
        return;
    }
    const TyaClientHelper *helper = GetClientHelperClass(info.FUrl);
    if (!helper) {
        DoFailed();
        return;
    }
    TyaResponseHeaderInfo &record = GetResponseHeaderInfo();
    const qint64 size = record.FHeadFailed ? -1 : record.ContentLength;
    // Every range of this run is asked for this version of the file only.
    record.FIfRange = size > 0 ? yIfRangeValidator(record.RawHeaders) : QString();
    if (size > 0) {
        info.SetFileSize(size);
        info.SetFileTime(record.LastModified);
        info.SetDownloadTime(yNowOle());
        SetTotalBytes(size);
        // Through a forwarding proxy one stream is fastest (the proxy sets
        // the pace and spends more per byte on parallel segments).
        FThreadTotalCount = helper->AcceptRanges(record.RawHeaders) && !yForwardedThroughProxy(info.FUrl)
                                ? FThreadCount
                                : 1;
    } else {
        // Empty (size 0) or unknown size: one stream from the start.
        FUnknownSize = size < 0;
        info.SetFileSize(0);
        info.SetFileTime(record.LastModified);
        info.SetDownloadTime(yNowOle());
        SetTotalBytes(0);
        FThreadTotalCount = 1;
    }
    if (FThreadTotalCount < 1)
        FThreadTotalCount = 1;
    if (!PrepareFiles())
        return;
    if (!StoreHeadBody())
        return;
    // A file that came whole is made, written and finished in this call.
    FMadeThisCall = FNoIndex;
    PlanChunks();
    if (FIndexList.Count() > 0)
        info.SetPosition(FIndexList.CoveredBytes());
    StartDownload();
    FMadeThisCall = false;
}

bool TyaDownloadClient::StoreHeadBody()
{
    const QByteArray body = std::exchange(FHeadBody, QByteArray());
    // Only into a fresh part file of the planned size: a resumed one keeps
    // its own chunks.
    if (body.isEmpty() || FUnknownSize || FTotalBytes <= 0 || body.size() > FTotalBytes || FIndexList.Count() > 0)
        return true;
    if (!FPartFile.Write(body.constData(), body.size(), 0)) {
        Fail(QStringLiteral("Cannot write the part file: ") + errnoText());
        return false;
    }
    FIndexList.Add(0, body.size() - 1);
    if (FPartFile.HasIndex() && !FPartFile.AppendIndexLine(0, body.size() - 1)) {
        Fail(QStringLiteral("Cannot write the index file: ") + errnoText());
        return false;
    }
    FDownloadedBytes += body.size();
    RenewWatchdog();
    return true;
}

// ---- local files ----

bool TyaDownloadClient::PrepareFiles()
{
    if (FTerminated)
        return false;
    TyaDownloadInfo &info = *FDownloadInfo;
    FIndexList.Clear();
    FPartFile.Close();
    if (InsideOutput(info.FLocalFileName) && !RefuseLinks(info.FLocalFileName))
        return false;
    const QString partFile = PartFileName();
    const QString indexFile = IndexFileName();
    const bool ours = InsideOutput(info.FLocalFileName);
    const QString etag = yHeaderValue(GetResponseHeaderInfo().RawHeaders, QStringLiteral("ETag")).trimmed();

    // Resume only what is still the same file.
    const QFileInfo part(partFile);
    TyaResumeInputs in;
    in.OwnFile = ours;
    in.ResumeAsked = info.FResume;
    in.ResetAsked = info.FReset;
    in.PartFilePresent = part.isFile();
    in.PartFileSize = in.PartFilePresent ? part.size() : -1;
    in.IndexPresent = QFileInfo::exists(indexFile);
    in.StoredSize = FStoredBefore;
    in.StoredTime = FFileTimeBefore;
    if (ours && !etag.isEmpty())
        in.StoredTag = yLoadPartFileTag(TagFileName());
    in.ServerSize = FUnknownSize ? -1 : FTotalBytes;
    in.ServerTime = GetResponseHeaderInfo().LastModified;
    in.ServerTag = etag;
    in.ServerAcceptsRanges = FThreadTotalCount > 1;
    const TyaResumeDecision decision = yDecideResume(in);
    if (decision.Discard) {
        QFile::remove(partFile);
        QFile::remove(indexFile);
        QFile::remove(TagFileName());
    }

    if (decision.Resume) {
        FIndexList.LoadFromFile(indexFile);
        // Ranges outside the file are no stored bytes of it.
        TyaDownloadFileIndexList valid;
        for (int i = 0; i < FIndexList.Count(); ++i) {
            const TyaDownloadFileIndex &r = FIndexList.Item(i);
            if (r.StartPos >= 0 && r.EndPos >= r.StartPos && r.EndPos < FTotalBytes)
                valid.Add(r.StartPos, r.EndPos);
        }
        FIndexList = valid;
        FIndexList.Sort();
        if (!OpenPartFile()) {
            DoError(QStringLiteral("Cannot open the part file: ") + errnoText(), yetNormal);
            return false;
        }
        // A part file from before tags were kept gets one now; a tag the
        // server no longer sends stays with the bytes it describes.
        if (!etag.isEmpty())
            SaveTag(etag);
        return true;
    }

    if (info.FLocalFileName.trimmed().isEmpty()) {
        const QString suggested = yContentDispositionFileName(
            yHeaderValue(GetResponseHeaderInfo().RawHeaders, QStringLiteral("Content-Disposition")));
        info.FLocalFileName = suggested.isEmpty() ? yGetUrlDocument(info.FUrl) : suggested;
    }
    // Free as a name and as a part file's name; a part file left under it
    // (by an earlier run, item or program) is found again.
    QString name;
    switch (FLeftFileFound ? ylfFree : FindLeftPartFile(name)) {
    case ylfResume:
        FLeftFileFound = true;
        return PrepareFiles();
    case ylfFailed:
        return false;
    case ylfFree:
        if (FLeftFileFound)
            name = BuildLocalFileName(QStringLiteral(".tdc"));
        break;
    }
    if (name.isEmpty()) {
        Fail(QStringLiteral("Cannot create the folder of ") + info.FLocalFileName);
        return false;
    }
    // The folder is usually there: it is made (and checked) only when the
    // part file cannot be created without it.
    bool created = CreatePartFile(name + QStringLiteral(".tdc"), true);
    if (!created && (errno == ENOENT || errno == ENOTDIR)) {
        if (!yGetUrlInfo()->CheckForceFileDir(name)) {
            Fail(QStringLiteral("Cannot create the folder of ") + name);
            return false;
        }
        created = CreatePartFile(name + QStringLiteral(".tdc"), true);
    }
    if (!created) {
        info.FLocalFileName.clear();
        name = BuildLocalFileName(QStringLiteral(".tdc"));
    }
    info.SetLocalFileName(name);
    if (!created && !QFileInfo::exists(name + QStringLiteral(".tdc"))
        && !CreatePartFile(name + QStringLiteral(".tdc"), false)) {
        DoError(QStringLiteral("Cannot create the part file: ") + errnoText(), yetNormal);
        return false;
    }
    // A file that came whole with the head request needs no index and no
    // tag: it is written, synced and named at once, and a kill before its
    // name leaves a part file without index, which is fetched again.
    if (CameWhole()) {
        removeFile(IndexFileName());  // an orphan's must not list anything
        FNoIndex = true;
        if (!FPartFile.Open(PartFileName(), IndexFileName())) {
            DoError(QStringLiteral("Cannot open the part file: ") + errnoText(), yetNormal);
            return false;
        }
        return true;
    }
    SaveTag(FUnknownSize ? QString() : etag);
    if (!OpenPartFile()) {
        DoError(QStringLiteral("Cannot open the part file: ") + errnoText(), yetNormal);
        return false;
    }
    return true;
}

bool TyaDownloadClient::RefuseLinks(const QString &name)
{
    for (const QString &path : {name + QStringLiteral(".tdc"), name + QStringLiteral(".tdi"),
                                name + QStringLiteral(".tdv")})
        if (yIsSymbolicLink(path)) {
            Fail(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + yOpenErrorReason(path, ELOOP));
            return false;
        }
    return true;
}

QString TyaDownloadClient::ValidatorUrl() const
{
    return TyaTransferRequest::UrlForLog(FRequestedUrl.isEmpty() ? FDownloadInfo->FUrl : FRequestedUrl);
}

TyaDownloadClient::TyaLeftFile TyaDownloadClient::FindLeftPartFile(QString &name)
{
    const TyaDownloadInfo &info = *FDownloadInfo;
    const TyaResponseHeaderInfo &record = GetResponseHeaderInfo();
    TyaRemoteFile remote;
    remote.Url = ValidatorUrl();
    remote.Size = FUnknownSize ? -1 : FTotalBytes;
    remote.ETag = yHeaderValue(record.RawHeaders, QStringLiteral("ETag")).trimmed();
    remote.LastModified = record.LastModified;
    remote.Reset = info.FReset;
    auto present = [](const QString &path, struct stat &st) {
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    };
    const QString first = TyaLocalName(info, record.ContentType).Candidate();
    name.clear();
    for (int i = 0; i <= kMaxFileNumber; ++i) {
        const QString candidate = yNumberedFileName(first, QStringLiteral("_%d"), i);
        const QString part = candidate + QStringLiteral(".tdc");
        const QString index = candidate + QStringLiteral(".tdi");
        const QString validator = candidate + QStringLiteral(".tdv");
        struct stat partStat {};
        struct stat indexStat {};
        struct stat validatorStat {};
        TyaLeftPartFile left;
        left.PartFile = present(part, partStat);
        left.IndexFile = present(index, indexStat);
        left.ValidatorFile = present(validator, validatorStat);
        // Nothing is ever written through a link in their place.
        if ((left.PartFile && S_ISLNK(partStat.st_mode)) || (left.IndexFile && S_ISLNK(indexStat.st_mode))
            || (left.ValidatorFile && S_ISLNK(validatorStat.st_mode))) {
            RefuseLinks(candidate);
            return ylfFailed;
        }
        if (left.PartFile) {
            left.PartFile = S_ISREG(partStat.st_mode);
            left.PartSize = partStat.st_size;
            // Held from now on when it is free, so no other download takes
            // it meanwhile.
            left.Held = left.PartFile && !FPartFile.Hold(part) && errno == EWOULDBLOCK;
        }
        if (left.ValidatorFile)
            left.Stored = yLoadPartFileValidator(validator);
        struct stat st {};
        switch (yMatchPartFile(left, remote)) {
        case ypmResume:
            FDownloadInfo->SetLocalFileName(candidate);
            FDownloadInfo->SetResume(true);
            yDebugLog(QStringLiteral("Resuming the part file found under the name: ") + part, -1);
            return ylfResume;
        case ypmTaken:
            FPartFile.Close();
            continue;
        case ypmSetAside:
            // Bytes of another version, or leftovers nothing can resume.
            yDebugLog(QStringLiteral("Removed a part file that does not hold this file (%1): %2")
                          .arg(TyaTransferRequest::UrlForLog(info.FUrl), part));
            removeFile(index);
            removeFile(validator);
            removeFile(part);
            FPartFile.Close();
            break;
        case ypmNone:
            break;
        }
        // A file of that name is never overwritten.
        if (!present(candidate, st)) {
            name = candidate;
            return ylfFree;
        }
    }
    return ylfFree;
}

bool TyaDownloadClient::CameWhole() const
{
    return !FUnknownSize && FTotalBytes > 0 && FHeadBody.size() == FTotalBytes;
}

QString TyaDownloadClient::BuildLocalFileName(const QString &partSuffix)
{
    return TyaLocalName(*FDownloadInfo, GetResponseHeaderInfo().ContentType).Build(partSuffix);
}

void TyaDownloadClient::FixFileExt(QString &name, const QString &urlExt, bool checkFileType)
{
    TyaLocalName(*FDownloadInfo, GetResponseHeaderInfo().ContentType).FixFileExt(name, urlExt, checkFileType);
}

bool TyaDownloadClient::CreatePartFile(const QString &fileName, bool quiet)
{
    const QString path = fileName.isEmpty() ? PartFileName() : fileName;
    // A file that came whole is written in one piece: nothing to reserve.
    if (!FPartFile.Create(path, CameWhole() ? 0 : FTotalBytes)) {
        const int why = errno;  // callers look at it (a missing folder)
        if (quiet)
            yOutputDebugString(QStringLiteral("CreatePartFile: ") + errnoText());
        errno = why;
        return false;
    }
    FDownloadInfo->SetResume(true);
    return true;
}

bool TyaDownloadClient::OpenPartFile()
{
    // The index is rewritten whole: the loaded ranges, sorted, then every
    // range stored from now on is appended.
    FNoIndex = false;
    if (!FPartFile.Open(PartFileName(), IndexFileName()) || !FPartFile.RewriteIndex(FIndexList))
        return false;
    // The chunk threads write through the run's link, never into a part
    // file of another run.
    TyaFileDescriptor part = FPartFile.DuplicatePart();
    if (!part)
        return false;
    FLink->SetPartFile(std::move(part));
    return true;
}

void TyaDownloadClient::RestartFromZero()
{
    yDebugLog(QStringLiteral("Part file vanished, starting again: ")
                  + TyaTransferRequest::UrlForLog(FDownloadInfo->FUrl), -1);
    FDownloadInfo->FReset = true;
    FDownloadInfo->SetResume(false);
    FDownloadInfo->SetPosition(0);
    Start();
}

// ---- chunks ----

void TyaDownloadClient::PlanChunks()
{
    AssertThread();
    TyaDownloadInfo &info = *FDownloadInfo;
    FThreadList.Clear();
    FAvailableCount = 0;
    if (FUnknownSize) {
        FThreadList.AddItem(0, -1, info.FUrl);
        info.SetPosition(0);
        return;
    }
    // 0 or less: the whole file is one chunk. A server without byte ranges
    // gets each gap as one chunk, fetched by one thread; one that ignores
    // them gets the whole file from the start.
    qint64 per = FPerGetBytes;
    if (per <= 0 || FThreadTotalCount <= 1 || FSingleStream)
        per = 0;
    const TyaDownloadFileIndexList stored = FSingleStream ? TyaDownloadFileIndexList() : FIndexList;
    for (const auto &[start, end] : yPlanChunks(FTotalBytes, per, stored))
        FThreadList.AddItem(start, end, info.FUrl);
    FIndexList.Sort();
    info.SetPosition(info.FReset ? 0 : FIndexList.CoveredBytes());
}

void TyaDownloadClient::StartDownload()
{
    FDownloadInfo->SetAverageSpeed(0);
    FStartTime = yNowOle();
    FSpeedClock.start();
    StartThreads();
}

void TyaDownloadClient::StartThreads()
{
    if (FTerminated)
        return;
    AssertThread();
    if (FThreadList.IsEmpty()) {
        if (!FCompleted)
            CompleteFile();
        return;
    }
    if (FAvailableCount < 0)
        FAvailableCount = 0;
    if (const qint64 wait = FBackOffUntilMs - FBackOffClock.elapsed(); wait > 0) {
        // Chunks that failed wait their back-off: no request storm.
        if (!FBackOffTimer.isActive())
            FBackOffTimer.start(int(wait));
        return;
    }
    if (FLink)
        FLink->GatherPosted();
    while (FAvailableCount < FThreadTotalCount) {
        int next = -1;
        for (int i = 0; i < FThreadList.Count(); ++i)
            if (!FThreadList.Item(i).FStarted) {
                next = i;
                break;
            }
        if (next < 0)
            break;
        const QString host = TyaHostSlots::HostOf(FDownloadInfo->FUrl);
        std::shared_ptr<void> slot = TyaHostSlots::Instance().TryTake(host, FPerHostConnections);
        if (!slot) {
            if (!FWaitingForSlot) {
                FWaitingForSlot = true;
                TyaHostSlots::Instance().WhenFree(host, this, [this] {
                    FWaitingForSlot = false;
                    StartThreads();
                });
            }
            break;
        }
        TyaDownloadThread *thread = GetDownloadThreadClass(FDownloadInfo->FUrl, FThreadList.Item(next));
        if (!thread) {
            DoFailed();
            return;
        }
        thread->FReadTimeOut = FDownloadInfo->FReadTimeOut;
        thread->FHostSlot = std::move(slot);
        thread->FSpeedLimit = FSpeedLimit;
        thread->SetRun(TakeRun(next, thread->TakesRuns()));
        ++FAvailableCount;
        thread->Start();
    }
}

QList<TyaThreadItem> TyaDownloadClient::TakeRun(int first, bool runs)
{
    QList<TyaThreadItem> run;
    runs = runs && !FNoRuns;
    int free = 0;
    if (runs) {
        for (int i = first; i < FThreadList.Count(); ++i)
            if (!FThreadList.Item(i).FStarted)
                ++free;
    }
    // An equal share of what is free per connection: long requests while
    // much is left, single chunks at the end, so no connection is left
    // with a long tail while the others idle.
    const int share = runs ? std::max(1, (free + FThreadTotalCount - 1) / std::max(1, FThreadTotalCount)) : 1;
    qint64 bytes = 0;
    for (int i = first; i < FThreadList.Count() && run.size() < share; ++i) {
        TyaThreadItem &item = FThreadList.Item(i);
        if (item.FStarted || item.OpenEnded())
            break;
        if (!run.isEmpty() && (item.FStartPos != run.last().FEndPos + 1 || bytes + item.FByteCount > kRunBytes))
            break;
        item.FStarted = true;
        item.FWorkCount = 0;
        bytes += item.FByteCount;
        run.append(item);
    }
    if (run.isEmpty()) {
        // An open-ended chunk (a stream of unknown size) is a run of its own.
        TyaThreadItem &item = FThreadList.Item(first);
        item.FStarted = true;
        item.FWorkCount = 0;
        run.append(item);
    }
    return run;
}

void TyaDownloadClient::ChunkStored(const TyaThreadItem &item, qint64 stored, bool more)
{
    if (FTerminated)
        return;
    AssertThread();
    const int index = FThreadList.IndexByItem(item);
    if (index < 0) {
        if (!more)
            StartThreads();
        return;
    }
    bool completed = false;
    FWriting = true;
    TyaThreadItem &listed = FThreadList.Item(index);
    const qint64 start = listed.FStartPos;
    qint64 count = stored;
    // Nothing is ever recorded past the chunk's end (the thread writes no
    // further either).
    if (!listed.OpenEnded() && count > listed.FEndPos - start + 1)
        count = listed.FEndPos - start + 1;
    // Whether the part file is still there is checked a few times a second
    // (two file checks per chunk cost more than the chunk's bookkeeping):
    // lines recorded meanwhile go with the part file when the run starts
    // again, and the finished file is checked before it takes its name.
    if (count > 0 && (!FVanishedClock.isValid() || FVanishedClock.elapsed() >= 250)) {
        FVanishedClock.start();
        if (PartFileVanished()) {
            FWriting = false;
            QTimer::singleShot(0, this, [this] { RestartFromZero(); });
            Stop();
            return;
        }
    }
    if (count > 0) {
        RenewWatchdog();
        FChunkBackOff.Reset();
        // The bytes not yet counted as progress.
        FDownloadedBytes += std::max<qint64>(0, count - listed.FWorkCount);
        listed.FWorkCount = 0;
        FIndexList.Add(start, start + count - 1);
        if (!FPartFile.AppendIndexLine(start, start + count - 1)) {
            FWriting = false;
            Fail(QStringLiteral("Cannot write the index file: ") + errnoText());
            return;
        }
        FDownloadInfo->SetPosition(FDownloadInfo->FPosition + count);
    }
    const bool openEnded = listed.OpenEnded();
    const qint64 end = listed.FEndPos;
    const QString url = listed.FUrl;
    if (more) {
        // The thread goes on with the rest of this chunk.
        listed.FStartPos = start + count;
        listed.FByteCount = openEnded ? -1 : end - listed.FStartPos + 1;
    } else {
        FThreadList.Delete(index);
        if (openEnded) {
            // The stream has ended: its length is the file's size.
            SetTotalBytes(start + count);
            FDownloadInfo->SetFileSize(start + count);
        } else if (start + count - 1 < end) {
            FThreadList.AddItem(start + count, end, url);
        }
        completed = CompleteFile();
    }
    FWriting = false;
    if (!completed && !more)
        StartThreads();
}

void TyaDownloadClient::ReleaseChunks(const QList<TyaThreadItem> &items)
{
    AssertThread();
    for (const TyaThreadItem &item : items)
        if (TyaThreadItem *listed = FThreadList.GetByItem(item)) {
            listed->FStarted = false;
            listed->FWorkCount = 0;
        }
}

void TyaDownloadClient::RangeIgnored(const TyaThreadItem &)
{
    if (FTerminated || FSingleStream)
        return;
    // The server sends the whole file whatever range is asked for: every
    // other connection goes, and one stream fetches the file from offset 0.
    yDebugLog(QStringLiteral("Server ignores byte ranges, one stream: ")
                  + TyaTransferRequest::UrlForLog(FDownloadInfo->FUrl), -1);
    FSingleStream = true;
    FThreadTotalCount = 1;
    RenewLink();
    FThreadList.Clear();
    FThreadList.AddItem(0, FTotalBytes - 1, FDownloadInfo->FUrl);
    FAvailableCount = 0;
}

void TyaDownloadClient::SizeDisagrees(qint64 size, bool ranged)
{
    if (FTerminated || FCompleting || FCompleted)
        return;
    const qint64 planned = FTotalBytes;
    if (++FSizeRestarts > 2) {
        // Every answer gives another size: no size is confirmed.
        DoError(QStringLiteral("The server reports changing sizes (%1 bytes, planned %2)")
                    .arg(size).arg(planned),
                yetFinal);
        return;
    }
    yDebugLog(QStringLiteral("The server's answer gives %1 bytes, not %2; starting again: %3")
                  .arg(size).arg(planned).arg(TyaTransferRequest::UrlForLog(FDownloadInfo->FUrl)),
              -1);
    StartOver(size, ranged);
}

void TyaDownloadClient::FileChanged(qint64 size, const QStringList &answerHeaders)
{
    if (FTerminated || FCompleting || FCompleted)
        return;
    if (++FSizeRestarts > 2) {
        DoError(QStringLiteral("The file keeps changing on the server"), yetFinal);
        return;
    }
    yDebugLog(QStringLiteral("The file has changed on the server; starting again: ")
                  + TyaTransferRequest::UrlForLog(FDownloadInfo->FUrl),
              -1);
    // From now on the new version is asked for. Its tag is stored once the
    // old bytes are gone and before any new byte is: a kill in between
    // never leaves old bytes under the new tag.
    GetResponseHeaderInfo().FIfRange = yIfRangeValidator(answerHeaders);
    if (const double time = yHttpDateToOle(yHeaderValue(answerHeaders, QStringLiteral("Last-Modified"))); time != 0)
        FDownloadInfo->SetFileTime(time);
    if (StartOver(size, true))
        SaveTag(size < 0 ? QString() : yHeaderValue(answerHeaders, QStringLiteral("ETag")).trimmed());
}

bool TyaDownloadClient::StartOver(qint64 size, bool ranged)
{
    // Every other connection of the run goes; nothing stored so far counts.
    // The index goes first: a kill meanwhile leaves no range listed for
    // bytes the part file no longer holds.
    RenewLink();
    FPartFile.Close();
    QFile::remove(IndexFileName());
    FThreadList.Clear();
    FAvailableCount = 0;
    FIndexList.Clear();
    FUnknownSize = size < 0;
    FSingleStream = !ranged;
    if (!ranged)
        FThreadTotalCount = 1;
    SetTotalBytes(std::max<qint64>(size, 0));
    FDownloadInfo->SetFileSize(std::max<qint64>(size, 0));
    if (!CreatePartFile(PartFileName(), true) || !OpenPartFile()) {
        DoError(QStringLiteral("Cannot create the part file: ") + errnoText(), yetNormal);
        return false;
    }
    PlanChunks();
    FDownloadInfo->SetPosition(0);
    return true;
}

void TyaDownloadClient::DoWork(const TyaThreadItem &item, qint64 workCount)
{
    if (FTerminated)
        return;
    AssertThread();
    TyaThreadItem *listed = FThreadList.GetByItem(item);
    if (!listed)
        return;
    const qint64 delta = workCount - listed->FWorkCount;
    FDownloadedBytes += delta;
    listed->FWorkCount = workCount;
    if (delta > 0)
        RenewWatchdog();  // kept bytes are arriving: no stall
    UpdateSpeed();
    FDownloadInfo->SetAverageSpeed(FAverageSpeed);
    ProgressChanged();
    if (OnWork)
        OnWork(this);
}

void TyaDownloadClient::UpdateSpeed()
{
    const double elapsed = FSpeedClock.isValid() ? FSpeedClock.nsecsElapsed() / 1e9 : 0;
    if (elapsed > 0)
        FAverageSpeed = int(std::llround(double(FDownloadedBytes) / elapsed));
}

void TyaDownloadClient::RequeueItem(const TyaThreadItem &item)
{
    AssertThread();
    const int index = FThreadList.IndexByItem(item);
    if (index >= 0)
        FThreadList.Requeue(index);
}

void TyaDownloadClient::ChunkFailed(const TyaThreadItem &item, const QString &message)
{
    RequeueItem(item);
    if (FTerminated)
        return;
    FLastChunkError = message;
    FBackOffUntilMs = FBackOffClock.elapsed() + FChunkBackOff.Next();
}

void TyaDownloadClient::ThreadEnded()
{
    AssertThread();
    --FAvailableCount;
}

bool TyaDownloadClient::ChunkThreadEnded(QList<TyaThreadItem> *next, bool runs)
{
    ThreadEnded();
    if (FDestroying)
        return false;
    bool handed = false;
    if (next && !FTerminated && FAvailableCount < FThreadTotalCount) {
        for (int i = 0; i < FThreadList.Count(); ++i) {
            if (FThreadList.Item(i).FStarted)
                continue;
            *next = TakeRun(i, runs);
            ++FAvailableCount;
            handed = true;
            break;
        }
    }
    StartThreads();
    FreeCheck();
    return handed;
}

bool TyaDownloadClient::CompleteFile()
{
    AssertThread();
    if (!FThreadList.IsEmpty() || FCompleted || FCompleting)
        return false;
    FLastReadTime = 0;
    // A part file made in this very call has had no time to go.
    if (!FMadeThisCall && PartFileVanished()) {
        // The part file has gone: what the index lists is lost.
        QTimer::singleShot(0, this, [this] { RestartFromZero(); });
        Stop();
        return true;
    }
    // The file is durable before it gets its name. The sync waits for the
    // disk, so it runs on a worker, grouped with other finished files; the
    // rename follows on this thread.
    FCompleting = true;
    FLink->ClosePartFile();
    TyaFileDescriptor part = FPartFile.TakePart();
    if (!part) {
        DoError(QStringLiteral("Cannot store the file: ") + errnoText(), yetNormal);
        return true;
    }
    const std::shared_ptr<TyaClientLink> link = FLink;
    TyaSyncBatch::Instance().Add(std::move(part), [link](int error) {
        link->Post([error](TyaDownloadClient &client) { client.FinishFile(error); });
    });
    return true;
}

void TyaDownloadClient::FinishFile(int syncError)
{
    FCompleting = false;
    if (FTerminated)
        return;  // stopped meanwhile: the next run finds the index complete
    TyaDownloadInfo &info = *FDownloadInfo;
    if (syncError != 0) {
        DoError(QStringLiteral("Cannot store the file: ") + QString::fromLocal8Bit(std::strerror(syncError)),
                yetNormal);
        return;
    }
    const QString partFile = PartFileName();
    if (!FNoIndex)
        removeFile(IndexFileName());
    removeFile(TagFileName());
    // A file that appeared under the name meanwhile is not overwritten:
    // the rename refuses to replace one, and another free name is taken
    // (also where the file system cannot refuse).
    const QByteArray from = QFile::encodeName(partFile);
    QString final = info.FLocalFileName;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(final).constData(), RENAME_NOREPLACE) != 0) {
        final = yUniqueFileName(info.FLocalFileName, QStringLiteral("_%d"), QString());
        if (final.isEmpty() || ::rename(from.constData(), QFile::encodeName(final).constData()) != 0) {
            // The data stays complete in the part file.
            DoError(QStringLiteral("Cannot rename the finished file: ") + errnoText(), yetFinal);
            return;
        }
    }
    FCompleted = true;
    FPartFile.Close();  // no longer held: it is the file now
    info.SetLocalFileName(final);
    FThreadList.Clear();
    FIndexList.Clear();
    DoFinished();
}

// ---- ends ----

void TyaDownloadClient::DoFinished()
{
    SetClientState(ycsFinished);
    FDownloadInfo->SetState(ypsFinished);
    FTimer.stop();
    if (OnEnd)
        OnEnd(this);
}

void TyaDownloadClient::DoError(const QString &text, TyaObjectErrorType errorType)
{
    SetClientState(ycsError);
    TyaDownloadInfo &info = *FDownloadInfo;
    info.FErrorMsg = text;
    info.FErrorType = errorType;
    info.SetState(ypsFailed);
    Stop();
    if (FResponseHeaderInfo)
        FResponseHeaderInfo->Clear();
    if (OnEnd)
        OnEnd(this);
    FLastError = TyaTransferRequest::UrlForLog(info.FUrl) + u'#' + text;
    if (OnError)
        OnError(this);
}

void TyaDownloadClient::Fail(const QString &why)
{
    FDownloadInfo->FErrorMsg = why;
    FLastError = TyaTransferRequest::UrlForLog(FDownloadInfo->FUrl) + u'#' + why;
    yDebugLog(FLastError, -1);
    DoFailed();
    // A failure for good (a folder that cannot be made) is an error the
    // window shows like any other, not only a red row.
    if (OnError)
        OnError(this);
}

void TyaDownloadClient::DoFailed()
{
    SetClientState(ycsFailed);
    TyaDownloadInfo &info = *FDownloadInfo;
    info.FErrorType = yetFinal;
    info.SetState(ypsFailed);
    Stop();
    if (FResponseHeaderInfo)
        FResponseHeaderInfo->Clear();
    if (OnEnd)
        OnEnd(this);
    if (OnFailed)
        OnFailed(this);
}

void TyaDownloadClient::FreeCheck()
{
    if (FDestroying || FFreed)
        return;
    if (FHeadRunning || !FThreadList.IsEmpty() || !yIsEndState(FDownloadInfo->FState))
        return;
    FFreed = true;
    if (OnFree)
        OnFree(this);
}

void TyaDownloadClient::OnTimer()
{
    const int limit = StallLimitMs();
    if (limit <= 0 || FDownloadInfo->FState != ypsStarting || FLastReadTime == 0 || FTerminated || FDestroying
        || FWriting)
        return;
    if (FStallClock.elapsed() < limit)
        return;
    QString why = limit % 1000 == 0 ? QStringLiteral("stalled for %1 s").arg(limit / 1000 - (FResponseTimeOutMs > 0 ? 0 : 1))
                                    : QStringLiteral("stalled for %1 ms").arg(limit);
    if (!FLastChunkError.isEmpty())
        why += QStringLiteral(" (last answer: %1)").arg(FLastChunkError);
    FDownloadInfo->FErrorMsg = why;
    yDebugLog(TyaTransferRequest::UrlForLog(FDownloadInfo->FUrl) + QStringLiteral(": ") + why, -1);
    if (FDownloadInfo->FOnCheckRetry)
        FDownloadInfo->FOnCheckRetry(FDownloadInfo.get());
}

// ---- protocol classes: none here ----

const TyaClientHelper *TyaDownloadClient::GetClientHelperClass(const QString &) const
{
    return nullptr;
}

TyaGetHeadThread *TyaDownloadClient::GetHeadThreadClass(const QString &)
{
    return nullptr;
}

TyaDownloadThread *TyaDownloadClient::GetDownloadThreadClass(const QString &, const TyaThreadItem &)
{
    return nullptr;
}

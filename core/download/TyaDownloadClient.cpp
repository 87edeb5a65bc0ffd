#include "core/download/TyaDownloadClient.h"

#include "core/download/TyaUrlInfo.h"
#include "core/download/TyaClientLink.h"
#include "core/download/TyaDownloadThread.h"
#include "core/download/TyaGetHeadThread.h"
#include "core/download/TyaHttpInfoController.h"
#include "core/download/TyaTransferPool.h"
#include "core/net/TyaTransferRequest.h"
#include "core/download/yContentDisposition.h"
#include "core/download/yLocalFile.h"
#include "core/base/yOleDate.h"
#include "core/base/yDebugLog.h"
#include "core/text/yUrl.h"
#include "shared/yDebugOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Durability of part files. The bytes of a chunk are written to the part
// file before its range is appended to the index, both straight into the
// page cache, so a killed process (even SIGKILL) never leaves an index that
// lists bytes the part file does not hold. Chunks are not synced one by one:
// after a power loss the newest chunks may have to be fetched again. The
// finished file is synced before it is renamed to its final name.

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const char *data, qint64 count, qint64 offset)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(count), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        count -= n;
        offset += n;
    }
    return true;
}

bool appendAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

TyaDownloadClient::TyaDownloadClient(QObject *owner)
    : TyaTCPClient(owner), FDownloadInfo(std::make_unique<TyaDownloadInfo>())
{
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

TyaDownloadClient::~TyaDownloadClient()
{
    FTimer.stop();
    FDestroying = true;
    if (FLink)
        FLink->Close();
    ClosePartFiles();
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

QString TyaDownloadClient::OutputRoot() const
{
    const QString out = FDownloadInfo->FOutputPath;
    return QDir::cleanPath(QDir(out.isEmpty() ? QDir::currentPath() : out).absolutePath());
}

bool TyaDownloadClient::InsideOutput(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString root = OutputRoot();
    return clean.startsWith(root == QStringLiteral("/") ? root : root + u'/');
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
    Stop();
    if (FLink)
        FLink->Close();
    FLink = std::make_shared<TyaClientLink>(this);
    FTerminated = false;
    FCompleted = false;
    FCompleting = false;
    FUnknownSize = false;
    FSingleStream = false;
    FFreed = false;
    FDestroying = false;
    FTotalBytes = 0;
    FDownloadedBytes = 0;
    FAvailableCount = 0;
    FThreadList.Clear();
    FLastReadTime = yNowOle();
    FStoredBefore = FDownloadInfo->FFileSize;
    FFileTimeBefore = FDownloadInfo->FFileTime;
    FTimer.start();
    if (OnStart)
        OnStart(this);
    DoPrepareRequest();
    StartHead();
}

void TyaDownloadClient::Stop()
{
    FTerminated = true;
    FTimer.stop();
    FDownloadInfo->SetAverageSpeed(0);
    if (FLink)
        FLink->RequestStop();  // head and chunk threads leave their requests
    ClosePartFiles();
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

void TyaDownloadClient::StartHead()
{
    if (FTerminated)
        return;
    TyaGetHeadThread *thread = GetHeadThreadClass(FDownloadInfo->FUrl);
    if (!thread) {
        DoFailed();
        return;
    }
    thread->FReadTimeOut = FDownloadInfo->FReadTimeOut;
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
    const TyaResponseHeaderInfo &record = GetResponseHeaderInfo();
    const qint64 size = record.FHeadFailed ? -1 : record.ContentLength;
    if (size > 0) {
        info.SetFileSize(size);
        info.SetFileTime(record.LastModified);
        info.SetDownloadTime(yNowOle());
        SetTotalBytes(size);
        FThreadTotalCount = helper->AcceptRanges(record.RawHeaders) ? FThreadCount : 1;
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
    PlanChunks();
    StartDownload();
}

// ---- local files ----

bool TyaDownloadClient::PrepareFiles()
{
    if (FTerminated)
        return false;
    TyaDownloadInfo &info = *FDownloadInfo;
    FIndexList.Clear();
    ClosePartFiles();
    const QString partFile = PartFileName();
    const QString indexFile = IndexFileName();
    const bool ours = InsideOutput(info.FLocalFileName);

    // Resume only what is still the same file.
    bool sameFile = true;
    if (FStoredBefore > 0 && FTotalBytes > 0 && FStoredBefore != FTotalBytes)
        sameFile = false;
    const double timeNow = GetResponseHeaderInfo().LastModified;
    if (FFileTimeBefore != 0 && timeNow != 0 && std::fabs(FFileTimeBefore - timeNow) * 86400.0 >= 1.0)
        sameFile = false;
    const bool discard = (info.FReset && info.FResume) || !sameFile || FUnknownSize;
    if (discard && ours) {
        QFile::remove(partFile);
        QFile::remove(indexFile);
    }

    if (ours && info.FResume && !FUnknownSize && QFileInfo(partFile).isFile()
        && QFileInfo(partFile).size() == FTotalBytes) {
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
        if (!OpenPartFile() || !RewriteIndexFile()) {
            DoError(QStringLiteral("Cannot open the part file: ") + errnoText(), yetNormal);
            return false;
        }
        return true;
    }

    if (info.FLocalFileName.trimmed().isEmpty()) {
        const QString suggested = yContentDispositionFileName(
            yHeaderLineValue(GetResponseHeaderInfo().RawHeaders, QStringLiteral("Content-Disposition")));
        info.FLocalFileName = suggested.isEmpty() ? yGetUrlDocument(info.FUrl) : suggested;
    }
    QString name = yUniqueFileName(BuildLocalFileName(), QStringLiteral("_%d"), QStringLiteral(".tdc"));
    if (name.isEmpty() || !yGetUrlInfo()->CheckForceFileDir(name)) {
        DoFailed();
        return false;
    }
    if (!CreatePartFile(name + QStringLiteral(".tdc"), true)) {
        info.FLocalFileName.clear();
        name = yUniqueFileName(BuildLocalFileName(), QStringLiteral("_%d"), QStringLiteral(".tdc"));
    }
    info.SetLocalFileName(name);
    if (!QFileInfo::exists(name + QStringLiteral(".tdc")) && !CreatePartFile(name + QStringLiteral(".tdc"), false)) {
        DoError(QStringLiteral("Cannot create the part file: ") + errnoText(), yetNormal);
        return false;
    }
    if (!OpenPartFile() || !RewriteIndexFile()) {
        DoError(QStringLiteral("Cannot open the part file: ") + errnoText(), yetNormal);
        return false;
    }
    return true;
}

QString TyaDownloadClient::BuildLocalFileName()
{
    const TyaDownloadInfo &info = *FDownloadInfo;
    const QString url = yPercentDecode(info.FUrl);
    QString folder = yCombinePath(info.FOutputPath, ySanitizeSubFolder(info.FSaveTo));
    QString name = info.FLocalFileName;
    if (!name.trimmed().isEmpty()) {
        if (QDir::isAbsolutePath(name) && InsideOutput(name)) {
            // A full path this client chose before: keep its folder.
            const QFileInfo fi(QDir::cleanPath(name));
            folder = fi.path();
            name = ySanitizeFileName(fi.fileName(), u'#');
        } else {
            // A name from a page, a rule or a header: one flat name.
            name = ySanitizeFileName(name, u'#');
        }
    }
    name = yLocalFileNameFromUrl(url, folder, name);
    FixFileExt(name, yGetUrlFileExtEx(url), info.FCheckFileType);
    return yUniqueFileName(name, QStringLiteral("_%d"), QString());
}

void TyaDownloadClient::FixFileExt(QString &name, const QString &urlExt, bool checkFileType)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    QString ext = dot > slash ? name.mid(dot) : QString();
    if (ext.isEmpty()) {
        ext = urlExt;
        name += urlExt;
    }
    if (!checkFileType && !ext.isEmpty())
        return;
    const QString ctype = GetResponseHeaderInfo().ContentType.trimmed();
    QString cext;
    if (!ctype.isEmpty()) {
        cext = yGetHttpInfo()->GetFileExtByContentType(ctype);
        if (cext.isEmpty())
            cext = urlExt;
        if (!cext.isEmpty() && cext.compare(ext, Qt::CaseInsensitive) != 0)
            name += cext;
        if (!ext.isEmpty() && ext.compare(cext, Qt::CaseInsensitive) == 0)
            return;
        if (cext.isEmpty())
            cext = ext;
    } else {
        cext = ext;
    }
    if (cext.isEmpty())
        name += QStringLiteral(".tmp");
}

bool TyaDownloadClient::CreatePartFile(const QString &fileName, bool quiet)
{
    const QString path = fileName.isEmpty() ? PartFileName() : fileName;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok && FTotalBytes > 0) {
        // Preallocated so chunks can land in any order without holes
        // filling up the disk later.
        const int rc = ::posix_fallocate(fd, 0, off_t(FTotalBytes));
        if (rc != 0) {
            errno = rc;
            ok = rc == EOPNOTSUPP || rc == EINVAL ? ::ftruncate(fd, off_t(FTotalBytes)) == 0 : false;
        }
    }
    const int savedErrno = errno;
    if (fd >= 0)
        ::close(fd);
    errno = savedErrno;
    if (!ok) {
        if (quiet)
            yOutputDebugString(QStringLiteral("CreatePartFile: ") + errnoText());
        if (fd >= 0)
            QFile::remove(path);
        return false;
    }
    FDownloadInfo->SetResume(true);
    return true;
}

bool TyaDownloadClient::OpenPartFile()
{
    ClosePartFiles();
    FPartFd = ::open(QFile::encodeName(PartFileName()).constData(), O_RDWR | O_CLOEXEC);
    return FPartFd >= 0;
}

void TyaDownloadClient::ClosePartFiles()
{
    if (FPartFd >= 0)
        ::close(FPartFd);
    if (FIndexFd >= 0)
        ::close(FIndexFd);
    FPartFd = -1;
    FIndexFd = -1;
}

bool TyaDownloadClient::RewriteIndexFile()
{
    // The loaded ranges, sorted, then every range stored from now on is
    // appended (one short write each: never half a line after a kill).
    // The new index replaces the old one by a rename, so a kill in between
    // leaves one or the other whole; no sync: the part file is not synced
    // either (see the top of this file).
    if (FIndexFd >= 0)
        ::close(FIndexFd);
    FIndexFd = -1;
    QByteArray text;
    for (int i = 0; i < FIndexList.Count(); ++i)
        text += TyaDownloadFileIndexList::LineOf(FIndexList.Item(i)).toLatin1() + "\r\n";
    const QByteArray path = QFile::encodeName(IndexFileName());
    const QByteArray temporary = path + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (!appendAll(fd, text) || ::rename(temporary.constData(), path.constData()) != 0) {
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    }
    FIndexFd = fd;
    return true;
}

bool TyaDownloadClient::AppendIndexLine(qint64 start, qint64 end)
{
    if (FIndexFd < 0)
        return false;
    return appendAll(FIndexFd, (QByteArray::number(start) + ';' + QByteArray::number(end) + "\r\n"));
}

bool TyaDownloadClient::PartFileVanished() const
{
    struct stat byFd {};
    struct stat byName {};
    if (FPartFd < 0 || ::fstat(FPartFd, &byFd) != 0 || byFd.st_nlink == 0)
        return true;
    if (::stat(QFile::encodeName(PartFileName()).constData(), &byName) != 0)
        return true;
    return byFd.st_dev != byName.st_dev || byFd.st_ino != byName.st_ino;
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

bool TyaDownloadClient::WritePartFile(const char *data, qint64 count, qint64 offset)
{
    if (FPartFd < 0 && !OpenPartFile()) {
        DoFailed();
        return false;
    }
    if (!writeAll(FPartFd, data, count, offset)) {
        FLastError = QStringLiteral("Cannot write the part file: ") + errnoText();
        DoFailed();
        return false;
    }
    return true;
}

// ---- chunks ----

void TyaDownloadClient::PlanChunks()
{
    QMutexLocker locker(&FLock);
    TyaDownloadInfo &info = *FDownloadInfo;
    FThreadList.Clear();
    FAvailableCount = 0;
    if (FUnknownSize) {
        FThreadList.AddItem(0, -1, info.FUrl);
        info.SetPosition(0);
        return;
    }
    qint64 per = FPerGetBytes;
    // 0 or less: the whole file is one chunk. A server without byte ranges
    // gets each gap as one chunk, fetched by one thread.
    if (per <= 0 || FThreadTotalCount <= 1 || FSingleStream)
        per = std::max<qint64>(FTotalBytes, 1);
    FIndexList.Sort();
    QList<QPair<qint64, qint64>> gaps;
    if (FSingleStream) {
        gaps.append({0, FTotalBytes - 1});
    } else if (FIndexList.Count() == 0) {
        gaps.append({0, FTotalBytes - 1});
    } else {
        gaps.append({0, FIndexList.Item(0).StartPos - 1});
        qint64 reached = FIndexList.Item(0).EndPos;
        for (int i = 1; i < FIndexList.Count(); ++i) {
            const TyaDownloadFileIndex &next = FIndexList.Item(i);
            if (reached + 1 < next.StartPos)
                gaps.append({reached + 1, next.StartPos - 1});
            reached = std::max(reached, next.EndPos);
        }
        gaps.append({reached + 1, FTotalBytes - 1});
    }
    for (const auto &[s, e] : gaps) {
        if (e < s)
            continue;
        for (qint64 start = s; start <= e; start += per)
            FThreadList.AddItem(start, std::min(e, start + per - 1), info.FUrl);
    }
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
    QMutexLocker locker(&FLock);
    if (FThreadList.IsEmpty()) {
        if (!FCompleted)
            CompleteFile();
        return;
    }
    if (FAvailableCount < 0)
        FAvailableCount = 0;
    while (FAvailableCount < FThreadTotalCount) {
        int next = -1;
        for (int i = 0; i < FThreadList.Count(); ++i)
            if (!FThreadList.Item(i).FStarted) {
                next = i;
                break;
            }
        if (next < 0)
            break;
        TyaThreadItem &item = FThreadList.Item(next);
        TyaDownloadThread *thread = GetDownloadThreadClass(FDownloadInfo->FUrl, item);
        if (!thread) {
            DoFailed();
            return;
        }
        thread->FReadTimeOut = FDownloadInfo->FReadTimeOut;
        item.FStarted = true;
        item.FWorkCount = 0;
        ++FAvailableCount;
        thread->Start();
    }
}

void TyaDownloadClient::ReceiveData(const QByteArray &data, const TyaThreadItem &item, bool more)
{
    if (FTerminated)
        return;
    bool completed = false;
    {
        if (OnBeforeSave)
            OnBeforeSave();
        QMutexLocker locker(&FLock);
        FWriting = true;
        const int index = FThreadList.IndexByItem(item);
        if (index >= 0) {
            TyaThreadItem &listed = FThreadList.Item(index);
            const qint64 start = listed.FStartPos;
            qint64 count = data.size();
            // Nothing is ever written past the chunk's end.
            if (!listed.OpenEnded() && count > listed.FEndPos - start + 1)
                count = listed.FEndPos - start + 1;
            if (count > 0 && PartFileVanished()) {
                FWriting = false;
                locker.unlock();
                if (OnAfterSave)
                    OnAfterSave();
                QTimer::singleShot(0, this, [this] { RestartFromZero(); });
                Stop();
                return;
            }
            if (count > 0 && !WritePartFile(data.constData(), count, start)) {
                FThreadList.Requeue(index);
                FWriting = false;
                locker.unlock();
                if (OnAfterSave)
                    OnAfterSave();
                return;
            }
            if (count > 0) {
                FLastReadTime = yNowOle();
                FIndexList.Add(start, start + count - 1);
                if (!AppendIndexLine(start, start + count - 1)) {
                    FLastError = QStringLiteral("Cannot write the index file: ") + errnoText();
                    FWriting = false;
                    locker.unlock();
                    if (OnAfterSave)
                        OnAfterSave();
                    DoFailed();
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
        }
        FWriting = false;
    }
    if (OnAfterSave)
        OnAfterSave();
    if (!completed && !more)
        StartThreads();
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
    const std::shared_ptr<TyaClientLink> old = FLink;
    FLink = std::make_shared<TyaClientLink>(this);
    if (old)
        old->Close();
    QMutexLocker locker(&FLock);
    FThreadList.Clear();
    FThreadList.AddItem(0, FTotalBytes - 1, FDownloadInfo->FUrl);
    FAvailableCount = 0;
}

void TyaDownloadClient::DoWork(const TyaThreadItem &item, qint64 workCount)
{
    if (FTerminated)
        return;
    {
        QMutexLocker locker(&FLock);
        TyaThreadItem *listed = FThreadList.GetByItem(item);
        if (!listed)
            return;
        const qint64 delta = workCount - listed->FWorkCount;
        FDownloadedBytes += delta;
        listed->FWorkCount = workCount;
        if (delta > 0)
            FLastReadTime = yNowOle();  // data is arriving: no stall
        UpdateSpeed();
        FDownloadInfo->SetAverageSpeed(FAverageSpeed);
        ProgressChanged();
    }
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
    QMutexLocker locker(&FLock);
    const int index = FThreadList.IndexByItem(item);
    if (index >= 0)
        FThreadList.Requeue(index);
}

void TyaDownloadClient::ThreadEnded()
{
    QMutexLocker locker(&FLock);
    --FAvailableCount;
}

bool TyaDownloadClient::ChunkThreadEnded(TyaThreadItem *next)
{
    ThreadEnded();
    if (FDestroying)
        return false;
    bool handed = false;
    if (next && !FTerminated) {
        QMutexLocker locker(&FLock);
        if (FAvailableCount < FThreadTotalCount) {
            for (int i = 0; i < FThreadList.Count(); ++i) {
                TyaThreadItem &item = FThreadList.Item(i);
                if (item.FStarted)
                    continue;
                item.FStarted = true;
                item.FWorkCount = 0;
                ++FAvailableCount;
                *next = item;
                next->FUrl = TyaResponseHeaderInfo::yOwnText(item.FUrl);  // no text shared with the thread
                handed = true;
                break;
            }
        }
    }
    StartThreads();
    FreeCheck();
    return handed;
}

bool TyaDownloadClient::CompleteFile()
{
    QMutexLocker locker(&FLock);
    if (!FThreadList.IsEmpty() || FCompleted || FCompleting)
        return false;
    FLastReadTime = 0;
    if (PartFileVanished()) {
        // The part file has gone: what the index lists is lost.
        QTimer::singleShot(0, this, [this] { RestartFromZero(); });
        Stop();
        return true;
    }
    // The file is synced before it gets its name. The sync waits for the
    // disk, so it runs on a worker; the rename follows on this thread.
    // The worker opens the file itself: no descriptor crosses threads.
    FCompleting = true;
    ClosePartFiles();
    const QByteArray path = QFile::encodeName(PartFileName());
    const std::shared_ptr<TyaClientLink> link = FLink;
    TyaTransferPool::Instance().Run([path, link] {
        int error = 0;
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::fdatasync(fd) != 0)
            error = errno ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
        link->Call([&](TyaDownloadClient &client) { client.FinishFile(error); });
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
    QFile::remove(IndexFileName());
    // A file that appeared under the name meanwhile is not overwritten.
    const QString final = yUniqueFileName(info.FLocalFileName, QStringLiteral("_%d"), QString());
    if (final.isEmpty() || ::rename(QFile::encodeName(partFile).constData(),
                                    QFile::encodeName(final).constData()) != 0) {
        // The data stays complete in the part file.
        DoError(QStringLiteral("Cannot rename the finished file: ") + errnoText(), yetFinal);
        return;
    }
    FCompleted = true;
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
    if (FResponseTimeOut <= 0 || FDownloadInfo->FState != ypsStarting || FLastReadTime == 0
        || FTerminated || FDestroying || FWriting)
        return;
    const double seconds = std::floor(yOleSecondsBetween(FLastReadTime, yNowOle()));
    if (seconds > FResponseTimeOut) {
        QMutexLocker locker(&FLock);
        if (FDownloadInfo->FOnCheckRetry)
            FDownloadInfo->FOnCheckRetry(FDownloadInfo.get());
    }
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

#include "core/download/TyaDownloadThread.h"

#include "core/base/yDebugLog.h"
#include "core/download/TyaDownloadClient.h"
#include "core/download/TyaGetHeadThread.h"
#include "core/download/TyaTransferError.h"
#include "core/download/yAnswerCheck.h"
#include "core/net/TyaRateLimit.h"
#include "core/net/TyaTransferRequest.h"


#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

TyaDownloadThread::TyaDownloadThread(std::shared_ptr<TyaClientLink> link,
                                     const TyaResponseHeaderInfo &clientRecord, const TyaThreadItem &item,
                                     int retryCount, qint64 totalBytes)
    : TyaThread(std::move(link)),
      FThreadItem(item),
      FRetryCount(retryCount),
      FResponseHeaderInfo(clientRecord.Clone()),
      FTotalBytes(totalBytes),
      FRetries(retryCount)
{
}

void TyaDownloadThread::SetRun(QList<TyaThreadItem> run)
{
    if (run.isEmpty())
        return;
    FThreadItem = run.takeFirst();
    FRunChunks = std::move(run);
}

TyaObjectErrorType TyaDownloadThread::GetErrorType() const
{
    switch (FResponseCode) {
    case 400:
    case 404:
    case 550:
    case 10038:
        return yetFinal;
    default:
        return yetNormal;
    }
}

void TyaDownloadThread::NotifyState()
{
    const TyaClientState state = FState;
    const qint64 work = FWorkCount;
    const TyaThreadItem item = FThreadItem;
    // Progress only: the thread need not wait for it.
    FLink->Post([state, work, item](TyaDownloadClient &client) {
        if (state == ycsWork)
            client.DoWork(item, work);
        client.SetClientState(state);
    });
}

void TyaDownloadThread::ReportProgress(qint64)
{
    if (Terminated())
        return;
    // Only bytes that are kept count as progress (they renew the client's
    // stall watchdog): an answer that is thrown away shows none.
    FState = ycsWork;
    FWorkCount = FAnswerOk ? FStream.size() : 0;  // stored bytes were counted when stored
    NotifyState();
}

void TyaDownloadThread::KeepPartial()
{
    if (FAnswerOk && !FStream.isEmpty() && !Terminated())
        DeliverData(true);
}

bool TyaDownloadThread::WaitBeforeRetry()
{
    if (FKept > 0)
        FBackOff.Reset();  // the server is giving bytes
    const int waitMs = FBackOff.Next(FRetryAfterMs);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!Terminated() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Terminated();
}

bool TyaDownloadThread::WriteStream()
{
    // Chunks before this one go first: the client learns of them in order.
    if (!FlushPending())
        return false;
    if (FStream.isEmpty())
        return true;
    if (FLink->WriteAt(FStream.constData(), FStream.size(), FThreadItem.FStartPos))
        return true;
    // A closed part file is an ended run, not a failed disk.
    FWriteError = errno == EBADF ? 0 : errno;
    FWriteStopped = true;
    return false;
}

bool TyaDownloadThread::DeliverData(bool more)
{
    // The bytes are on their way to the disk before the client records
    // them; only the bookkeeping crosses threads, without waiting.
    const TyaThreadItem item = FThreadItem;
    const qsizetype count = FStream.size();
    if (!WriteStream())
        return false;
    const bool ok = FLink->Post([item, count, more](TyaDownloadClient &client) {
        client.ChunkStored(item, count, more);
    });
    FKept += count;
    if (more) {
        // The client's chunk now starts after these bytes; so does ours.
        FThreadItem.FStartPos += count;
        if (!FThreadItem.OpenEnded())
            FThreadItem.FByteCount = FThreadItem.FEndPos - FThreadItem.FStartPos + 1;
        FDelivered = FDelivered || count > 0;
    }
    FStream.resize(0);
    return ok;
}

bool TyaDownloadThread::FlushPending()
{
    if (FPending.empty())
        return true;
    std::vector<QByteArray> pieces;
    pieces.reserve(FPending.size());
    bool ok = !FWriteStopped;
    for (size_t first = 0; ok && first < FPending.size();) {
        // One write for each stretch of chunks that follow one another.
        size_t end = first + 1;
        while (end < FPending.size()
               && FPending[end].item.FStartPos == FPending[end - 1].item.FStartPos + FPending[end - 1].bytes.size())
            ++end;
        pieces.clear();
        for (size_t i = first; i < end; ++i)
            pieces.push_back(FPending[i].bytes);
        if (!FLink->WriteAt(pieces.data(), pieces.size(), FPending[first].item.FStartPos)) {
            // A closed part file is an ended run, not a failed disk.
            FWriteError = errno == EBADF ? 0 : errno;
            FWriteStopped = true;
            ok = false;
            break;
        }
        for (size_t i = first; i < end; ++i) {
            const TyaThreadItem item = FPending[i].item;
            const qsizetype count = FPending[i].bytes.size();
            FLink->Post([item, count](TyaDownloadClient &client) { client.ChunkStored(item, count, false); });
        }
        first = end;
    }
    pieces.clear();
    for (PendingChunk &chunk : FPending) {
        chunk.bytes.resize(0);
        FSpareBuffers.push_back(std::move(chunk.bytes));
    }
    FPending.clear();
    FPendingBytes = 0;
    return ok;
}

bool TyaDownloadThread::NextChunkOfRun()
{
    // A chunk as big as a batch goes at once, from the buffer it was read
    // into.
    if (FPending.empty() && FStream.size() >= kPendingBytes) {
        if (!DeliverData(false))
            return false;
        return NextOfRun();
    }
    // The complete chunk waits for those after it; the next one fills
    // another buffer.
    FPendingBytes += FStream.size();
    FPending.push_back({FThreadItem, std::move(FStream)});
    FStream = QByteArray();
    if (!FSpareBuffers.empty()) {
        FStream = std::move(FSpareBuffers.back());
        FSpareBuffers.pop_back();
    }
    if (FPendingBytes >= kPendingBytes && !FlushPending())
        return false;
    return NextOfRun();
}

bool TyaDownloadThread::NextOfRun()
{
    FThreadItem = FRunChunks.takeFirst();
    const qint64 want = FThreadItem.OpenEnded() ? kBlockSize : std::min(kBlockSize, FThreadItem.FByteCount);
    if (FStream.capacity() < want)
        FStream.reserve(qsizetype(want));
    FChunkComplete = false;
    FDelivered = false;
    FKept = 0;
    FRetryCount = FRetries;  // retries count per chunk
    return !Terminated();
}

bool TyaDownloadThread::AcceptBytes(const char *data, size_t size)
{
    qint64 left = qint64(size);
    bool overflow = false;
    for (;;) {
        qint64 take = left;
        if (FClaimedEnd >= 0) {
            // A range answer carries exactly what its Content-Range names.
            const qint64 claimed = FClaimedEnd - FThreadItem.FStartPos + 1 - FStream.size();
            if (take > claimed) {
                FPastClaim = true;
                FAnswerOk = false;
                return false;
            }
        }
        if (!FThreadItem.OpenEnded()) {
            const qint64 room = FThreadItem.FEndPos - FThreadItem.FStartPos + 1 - FStream.size();
            if (take >= room) {
                overflow = take > room;
                take = room;
                FChunkComplete = true;
            }
        }
        if (overflow && FClaimedEnd < 0 && FTotalBytes > 0 && FThreadItem.FEndPos == FTotalBytes - 1) {
            // A whole-file answer that goes on past the planned size: the
            // file is not what was planned.
            FSizeDisagrees = true;
            FAnswerSize = -1;
            FAnswerRanged = false;
            return false;
        }
        if (take > 0) {
            FStream.append(data, qsizetype(take));
            FServed += take;
            data += take;
            left -= take;
        }
        // The answer names more of the run: the next chunk follows in it.
        if (FChunkComplete && FAnswerServesRun && !FRunChunks.isEmpty() && FClaimedEnd > FThreadItem.FEndPos) {
            if (!NextChunkOfRun())
                return false;
            overflow = false;
            continue;
        }
        break;
    }
    if (!FChunkComplete && FStream.size() >= kBlockSize) {
        if (!DeliverData(true))
            return false;
    }
    // Bytes past the chunk end (a whole file from offset 0): the request
    // ends here. An answer that ends with the chunk finishes normally, so
    // its connection serves the next chunk.
    return !overflow && !Terminated();
}

void TyaDownloadThread::RunGet()
{
    // The worker's buffer from its earlier chunks: no allocation (and no
    // fresh pages to fault in) per chunk.
    const qint64 want = FThreadItem.OpenEnded() ? kBlockSize : std::min(kBlockSize, FThreadItem.FByteCount);
    if (FStream.capacity() < want)
        FStream.reserve(qsizetype(want));
    for (;;) {
        FStream.resize(0);
        FServed = 0;
        FAnswerServesRun = false;
        FChunkComplete = false;
        FClaimedEnd = -1;
        FPastClaim = false;
        FAnswerOk = false;
        FCurlCode = 0;
        FRetryAfterMs = -1;
        bool failed = false;
        try {
            DoGet();
            if (FSizeDisagrees || FFileChanged || FWriteStopped)
                return;
            if (FStream.isEmpty() && !FRangeIgnored && !FDelivered && FServed == 0)
                failed = true;  // an empty answer is no chunk
        } catch (const TyaTransferError &e) {
            FErrMsg = e.Message();
            FResponseCode = e.ResponseCode();
            KeepPartial();
            if (FWriteStopped)
                return;
            if (FRetryCount <= 0 || GetErrorType() == yetFinal || Terminated())
                throw;
            failed = true;
        }
        if (!failed || FRangeIgnored || Terminated())
            return;
        if (FRetryCount <= 0) {
            if (FErrMsg.isEmpty())
                FErrMsg = QStringLiteral("Empty answer");
            throw TyaTransferError(FErrMsg, FResponseCode);
        }
        --FRetryCount;
        if (!WaitBeforeRetry())
            return;
    }
}

void TyaDownloadThread::Execute()
{
    thread_local QByteArray workerBuffer;
    FStream.swap(workerBuffer);
    struct GiveBack {
        QByteArray &stream;
        QByteArray &buffer;
        ~GiveBack()
        {
            stream.resize(0);
            stream.swap(buffer);
        }
    } giveBack{FStream, workerBuffer};

    for (;;) {
        QList<TyaThreadItem> next;
        if (!RunChunk(next) || next.isEmpty())
            return;
        // The client gave this thread its next run.
        SetRun(std::move(next));
        FRetryCount = FRetries;
        FErrMsg.clear();
        FResponseCode = -1;
        FRangeIgnored = false;
        FSizeDisagrees = false;
        FFileChanged = false;
        FChunkComplete = false;
        FDelivered = false;
        FKept = 0;
        FWorkCount = 0;
        FState = ycsCreate;
    }
}

bool TyaDownloadThread::RunChunk(QList<TyaThreadItem> &next)
{
    enum class Outcome { Data, RangeIgnored, SizeDisagrees, FileChanged, Requeue, Error } outcome = Outcome::Data;
    TyaObjectErrorType kind = yetNormal;
    try {
        RunGet();
        if (FFileChanged)
            outcome = Outcome::FileChanged;
        else if (FSizeDisagrees)
            outcome = Outcome::SizeDisagrees;
        else if (FRangeIgnored)
            outcome = Outcome::RangeIgnored;
    } catch (const std::exception &e) {
        if (FErrMsg.isEmpty())
            FErrMsg = QString::fromUtf8(e.what());
        kind = GetErrorType();
        outcome = kind == yetFinal ? Outcome::Error : Outcome::Requeue;
    }
    // Completed chunks of the run are stored whatever became of the rest.
    FlushPending();
    const TyaThreadItem item = FThreadItem;
    QString message = FErrMsg;
    bool handed = false;
    const qint64 count = outcome == Outcome::Data ? FStream.size() : 0;
    if (outcome == Outcome::Data && !FWriteStopped && !Terminated())
        WriteStream();
    if (FWriteStopped) {
        if (FWriteError == 0 || Terminated()) {
            FLink->Call([&](TyaDownloadClient &client) { client.ChunkThreadEnded(); });
            return false;
        }
        message = QStringLiteral("Cannot write the part file: ") + QString::fromLocal8Bit(std::strerror(FWriteError));
        FLink->Call([&](TyaDownloadClient &client) {
            client.PartFileWriteFailed(message);
            client.ChunkThreadEnded();
        });
        return false;
    }
    if (Terminated()) {
        FLink->Call([&](TyaDownloadClient &client) { client.ChunkThreadEnded(); });
        return false;
    }
    // Chunks of the run this request did not reach go back to the client.
    const QList<TyaThreadItem> unfetched = FRunChunks;
    FRunChunks.clear();
    // One hand-over tells the client the outcome and ends the thread's part.
    FLink->Call([&](TyaDownloadClient &client) {
        if (FRunsRefused)
            client.RefuseRuns();
        if (outcome == Outcome::Data) {
            client.SetClientState(ycsWorkEnd);
            client.SetResponseHeaderInfo(*FResponseHeaderInfo);
            client.ChunkStored(item, count, false);
            client.ReleaseChunks(unfetched);
            handed = client.ChunkThreadEnded(&next, TakesRuns());
            return;
        }
        client.ReleaseChunks(unfetched);
        switch (outcome) {
        case Outcome::Data:
            break;
        case Outcome::RangeIgnored:
            client.RangeIgnored(item);
            break;
        case Outcome::SizeDisagrees:
            client.SizeDisagrees(FAnswerSize, FAnswerRanged);
            break;
        case Outcome::FileChanged:
            client.FileChanged(FAnswerSize, FAnswerHeaders);
            break;
        case Outcome::Requeue:
            client.ChunkFailed(item, message);
            break;
        case Outcome::Error:
            client.ErrorReport(message, kind);
            break;
        }
        client.ChunkThreadEnded();
    });
    return handed && !Terminated();
}

// ---- HTTP ----

TyaObjectErrorType TyaHTTPDownloadThread::GetErrorType() const
{
    if (FCurlCode == CURLE_UNSUPPORTED_PROTOCOL || FCurlCode == CURLE_TOO_MANY_REDIRECTS)
        return yetFinal;
    switch (FResponseCode) {
    case 400:
    case 404:
    case 410:
    case 416:
        return yetFinal;
    default:
        return yetNormal;
    }
}

TyaAnswerVerdict TyaHTTPDownloadThread::CheckAnswer(const TyaTransferResult &headers, bool ranged)
{
    TyaAnswerQuestion asked;
    asked.Ranged = ranged;
    asked.Start = FThreadItem.FStartPos;
    asked.ChunkEnd = FThreadItem.FEndPos;
    asked.OpenEnded = FThreadItem.OpenEnded();
    asked.RunEnd = RunEnd();
    asked.TotalBytes = FTotalBytes;
    asked.IfRange = FResponseHeaderInfo->FIfRange;
    return yCheckAnswer(asked, headers.ResponseCode, headers.StatusLine, headers.RawHeaders);
}

bool TyaHTTPDownloadThread::TakeVerdict(const TyaAnswerVerdict &v, const QStringList &rawHeaders)
{
    switch (v.Verdict) {
    case TyaAnswerVerdict::Take:
        FClaimedEnd = v.ClaimedEnd;
        FAnswerServesRun = v.ServesRun;
        FAnswerOk = true;
        return true;
    case TyaAnswerVerdict::RefuseRuns:
        FRunsRefused = true;
        [[fallthrough]];
    case TyaAnswerVerdict::Refuse:
        FAnswerError = v.Error;
        if (v.RetryAfterMs >= 0)
            FRetryAfterMs = v.RetryAfterMs;
        return false;
    case TyaAnswerVerdict::SizeDisagrees:
        FSizeDisagrees = true;
        FAnswerSize = v.AnswerSize;
        FAnswerRanged = v.AnswerRanged;
        return false;
    case TyaAnswerVerdict::FileChanged:
        // Not one byte of it joins the stored ones.
        FFileChanged = true;
        FAnswerSize = v.AnswerSize;
        FAnswerHeaders = rawHeaders;
        return false;
    case TyaAnswerVerdict::RangeIgnored:
        FRangeIgnored = true;
        return false;
    }
    return false;
}

void TyaHTTPDownloadThread::DoGet()
{
    const TyaResponseHeaderInfo &record = *FResponseHeaderInfo;
    FURL = record.FRemoteFile;
    FChecked = false;
    FAnswerError.clear();
    TyaTransferRequest request = yHttpRequestOf(record);
    const bool ranged = !(FThreadItem.FStartPos == 0 && FThreadItem.OpenEnded());
    if (ranged) {
        request.RangeFrom = FThreadItem.FStartPos;
        request.RangeTo = RunEnd();
        request.IfRange = record.FIfRange;
    }
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    request.Limit = &TyaRateLimit::Global();
    request.SecondLimit = FSpeedLimit.get();
    request.OnData = [&](const char *data, size_t size, const TyaTransferResult &headers) {
        if (!FChecked) {
            FChecked = true;
            FResponseCode = headers.ResponseCode;
            if (!TakeVerdict(CheckAnswer(headers, ranged), headers.RawHeaders))
                return false;
        }
        return AcceptBytes(data, size);
    };
    request.OnProgress = [&](qint64 received) { ReportProgress(received); };
    FState = ycsWorkBegin;
    const qint64 requestStart = FThreadItem.FStartPos;
    const TyaTransferResult result = request.Perform();
    if (FResponseCode < 0)
        FResponseCode = result.ResponseCode;
    if (result.TransportFailed())
        FCurlCode = result.CurlCode;
    if (FRangeIgnored || FSizeDisagrees || FFileChanged || FWriteStopped || Terminated())
        return;
    if (FPastClaim)
        FAnswerError = QStringLiteral("Content-Range does not match the body: more bytes than it names");
    if (!FAnswerError.isEmpty())
        throw TyaTransferError(FAnswerError, FResponseCode);
    if (!FChecked && result.ResponseCode >= 300)
        throw TyaTransferError(QStringLiteral("Server answered %1 (%2)").arg(result.ResponseCode).arg(result.StatusLine),
                               result.ResponseCode);
    if (result.TransportFailed() && !FChunkComplete)
        throw TyaTransferError(result.FailureMessage(), FResponseCode);
    if (result.ResponseCode == 200 && FTotalBytes > 0 && !FChunkComplete && requestStart == 0
        && FThreadItem.FEndPos == FTotalBytes - 1) {
        // A whole-file answer that ended whole but short of the planned size.
        FSizeDisagrees = true;
        FAnswerSize = FThreadItem.FStartPos + FStream.size();
        FAnswerRanged = false;
        FStream.resize(0);
        return;
    }
    if (result.ResponseCode >= 200 && result.ResponseCode < 300) {
        FResponseHeaderInfo->ContentType = result.ContentType;
        FResponseHeaderInfo->RawHeaders = result.RawHeaders;
        if (FThreadItem.OpenEnded() && result.ContentLength >= 0)
            FWorkCountMax = result.ContentLength;
    }
}

// ---- FTP ----

TyaObjectErrorType TyaFTPDownloadThread::GetErrorType() const
{
    return FFinalError ? yetFinal : TyaDownloadThread::GetErrorType();
}

bool TyaFTPDownloadThread::SameAsStored(const char *data, qint64 count, qint64 offset) const
{
    char stored[16 * 1024];
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, qint64(sizeof stored));
        if (!FLink->ReadAt(stored, n, offset) || std::memcmp(stored, data, size_t(n)) != 0)
            return false;
        data += n;
        count -= n;
        offset += n;
    }
    return true;
}

void TyaFTPDownloadThread::DoGet()
{
    if (!GetOnce())
        GetOnce();
}

bool TyaFTPDownloadThread::GetOnce()
{
    const TyaResponseHeaderInfo &record = *FResponseHeaderInfo;
    FURL = yFtpUrlOf(record);
    TyaTransferRequest request;
    request.Url = FURL;
    request.UserName = record.FUserName;
    request.Password = record.FPassWord;
    request.UseProxy = false;
    const qint64 start = FThreadItem.FStartPos;
    // The last chunk is read to the end of the data: that end is checked
    // against SIZE, not assumed.
    const bool toEnd = FThreadItem.OpenEnded() || FTotalBytes <= 0 || FThreadItem.FEndPos >= FTotalBytes - 1;
    const bool fromZero = FRestUnusable;
    const qint64 from = fromZero ? 0 : std::max<qint64>(0, start - kRestCheckBytes);
    const qint64 check = start - from;  // bytes before the chunk, compared with the stored ones
    // The end of the chunk is where this thread stops reading.
    request.FtpRestAt = from;
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    request.Limit = &TyaRateLimit::Global();
    request.SecondLimit = FSpeedLimit.get();
    qint64 checked = 0;
    bool mismatch = false;
    bool pastSize = false;
    request.OnData = [&](const char *data, size_t size, const TyaTransferResult &) {
        if (checked < check) {
            const qint64 n = std::min<qint64>(check - checked, qint64(size));
            if (!SameAsStored(data, n, from + checked)) {
                mismatch = true;
                return false;
            }
            checked += n;
            data += n;
            size -= size_t(n);
            if (size == 0)
                return true;
        }
        if (FTotalBytes > 0 && FThreadItem.FStartPos + FStream.size() + qint64(size) > FTotalBytes) {
            pastSize = true;
            return false;
        }
        FAnswerOk = true;
        return AcceptBytes(data, size);
    };
    request.OnProgress = [&](qint64 received) { ReportProgress(received); };
    const TyaTransferResult result = request.Perform();
    FResponseCode = result.ResponseCode;
    if (result.CurlCode == CURLE_REMOTE_FILE_NOT_FOUND)
        FResponseCode = 550;
    if (Terminated())
        return true;
    const bool restRefused = result.CurlCode == CURLE_QUOTE_ERROR || result.CurlCode == CURLE_FTP_COULDNT_USE_REST;
    if (!fromZero && (mismatch || restRefused)) {
        yDebugLog(QStringLiteral("FTP server %1 REST, reading from byte 0: %2")
                      .arg(mismatch ? QStringLiteral("does not honour") : QStringLiteral("refuses"),
                           TyaTransferRequest::UrlForLog(FURL)),
                  -1);
        FRestUnusable = true;
        return false;
    }
    if (mismatch) {
        FFinalError = true;
        throw TyaTransferError(
            QStringLiteral("The FTP server's file from byte 0 differs from the bytes stored before offset %1").arg(start), FResponseCode);
    }
    if (pastSize) {
        FFinalError = true;
        throw TyaTransferError(
            QStringLiteral("The FTP server sent more bytes than its SIZE answer (%1 bytes)").arg(FTotalBytes),
            FResponseCode);
    }
    const bool ended = result.CurlCode == CURLE_OK || result.CurlCode == CURLE_PARTIAL_FILE;
    if (toEnd && FTotalBytes > 0 && ended && !FChunkComplete && FServed == 0) {
        // The data ended where nothing was left to send: the file is shorter
        // than SIZE says, and what is missing has no origin.
        FFinalError = true;
        throw TyaTransferError(QStringLiteral("The FTP server's file ends at %1 bytes, its SIZE answer says %2")
                                   .arg(from + checked)
                                   .arg(FTotalBytes),
                               FResponseCode);
    }
    if (result.TransportFailed() && !FChunkComplete)
        throw TyaTransferError(result.FailureMessage(), FResponseCode);
    return true;
}

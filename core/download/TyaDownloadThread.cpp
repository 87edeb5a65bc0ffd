#include "core/download/TyaDownloadThread.h"

#include "core/download/TyaDownloadClient.h"
#include "core/download/TyaGetHeadThread.h"
#include "core/download/TyaTransferError.h"
#include "core/net/TyaTransferRequest.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>

TyaDownloadThread::TyaDownloadThread(std::shared_ptr<TyaClientLink> link,
                                     const TyaResponseHeaderInfo &clientRecord, const TyaThreadItem &item,
                                     int retryCount, qint64 totalBytes)
    : TyaThread(std::move(link)),
      FThreadItem(item),
      FRetryCount(retryCount),
      FResponseHeaderInfo(clientRecord.DetachedClone()),
      FTotalBytes(totalBytes)
{
    FThreadItem.FUrl = TyaResponseHeaderInfo::yOwnText(item.FUrl);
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
    FLink->Call([&](TyaDownloadClient &client) {
        if (state == ycsWork)
            client.DoWork(item, work);
        client.SetClientState(state);
    });
}

void TyaDownloadThread::ReportProgress(qint64 received)
{
    if (Terminated())
        return;
    FState = ycsWork;
    FWorkCount = received;
    NotifyState();
}

bool TyaDownloadThread::DeliverData(bool more)
{
    // The hand-over is synchronous: the client has written the bytes when
    // Call returns, so the buffer is reused, never copied.
    const TyaThreadItem item = FThreadItem;
    const qsizetype count = FStream.size();
    const bool ok = FLink->Call([&](TyaDownloadClient &client) {
        client.SetResponseHeaderInfo(*FResponseHeaderInfo);
        client.ReceiveData(FStream, item, more);
    });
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

bool TyaDownloadThread::AcceptBytes(const char *data, size_t size)
{
    qint64 take = qint64(size);
    bool overflow = false;
    if (!FThreadItem.OpenEnded()) {
        const qint64 room = FThreadItem.FEndPos - FThreadItem.FStartPos + 1 - FStream.size();
        if (take >= room) {
            overflow = take > room;
            take = room;
            FChunkComplete = true;
        }
    }
    if (take > 0)
        FStream.append(data, qsizetype(take));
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
        FChunkComplete = false;
        FWorkCount = 0;
        bool failed = false;
        try {
            DoGet();
            if (FStream.isEmpty() && !FRangeIgnored && !FDelivered)
                failed = true;  // an empty answer is no chunk
        } catch (const TyaTransferError &e) {
            FErrMsg = e.Message();
            FResponseCode = e.ResponseCode();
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

    const int retries = FRetryCount;
    for (;;) {
        TyaThreadItem next;
        if (!RunChunk(next))
            return;
        // The client gave this thread its next chunk.
        FThreadItem = next;
        FThreadItem.FUrl = TyaResponseHeaderInfo::yOwnText(next.FUrl);
        FRetryCount = retries;
        FErrMsg.clear();
        FResponseCode = -1;
        FRangeIgnored = false;
        FChunkComplete = false;
        FDelivered = false;
        FWorkCount = 0;
        FState = ycsCreate;
    }
}

bool TyaDownloadThread::RunChunk(TyaThreadItem &next)
{
    enum class Outcome { Data, RangeIgnored, Requeue, Error } outcome = Outcome::Data;
    TyaObjectErrorType kind = yetNormal;
    try {
        RunGet();
        if (FRangeIgnored)
            outcome = Outcome::RangeIgnored;
    } catch (const std::exception &e) {
        if (FErrMsg.isEmpty())
            FErrMsg = QString::fromUtf8(e.what());
        kind = GetErrorType();
        outcome = kind == yetFinal ? Outcome::Error : Outcome::Requeue;
    }
    const TyaThreadItem item = FThreadItem;
    const QString message = FErrMsg;
    bool handed = false;
    if (Terminated()) {
        FLink->Call([&](TyaDownloadClient &client) { client.ChunkThreadEnded(); });
        return false;
    }
    switch (outcome) {
    case Outcome::Data:
        FLink->Call([&](TyaDownloadClient &client) {
            client.SetClientState(ycsWorkEnd);
            client.SetResponseHeaderInfo(*FResponseHeaderInfo);
            client.ReceiveData(FStream, item, false);
            handed = client.ChunkThreadEnded(&next);
        });
        break;
    case Outcome::RangeIgnored:
        FLink->Call([&](TyaDownloadClient &client) {
            client.RangeIgnored(item);
            client.ChunkThreadEnded();
        });
        break;
    case Outcome::Requeue:
        FLink->Call([&](TyaDownloadClient &client) {
            client.RequeueItem(item);
            client.ChunkThreadEnded();
        });
        break;
    case Outcome::Error:
        FLink->Call([&](TyaDownloadClient &client) {
            client.ErrorReport(TyaResponseHeaderInfo::yOwnText(message), kind);
            client.ChunkThreadEnded();
        });
        break;
    }
    return handed && !Terminated();
}

// ---- HTTP ----

bool TyaHTTPDownloadThread::CheckAnswer(const TyaTransferResult &headers, bool ranged)
{
    FChecked = true;
    const int code = headers.ResponseCode;
    FResponseCode = code;
    if (code >= 300 || code < 200) {
        // An error page is never written into the part file.
        FAnswerError = headers.FailureMessage();
        return false;
    }
    if (code == 206) {
        static const QRegularExpression pattern(
            QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = pattern.match(headers.Header(QStringLiteral("Content-Range")));
        bool sane = m.hasMatch() && ranged;
        if (sane) {
            const qint64 first = m.captured(1).toLongLong();
            const qint64 last = m.captured(2).toLongLong();
            const QString total = m.captured(3);
            sane = first == FThreadItem.FStartPos && last >= first
                   && (FThreadItem.OpenEnded() || last <= FThreadItem.FEndPos)
                   && (total == u'*' || FTotalBytes <= 0 || total.toLongLong() == FTotalBytes);
        }
        if (!sane) {
            FAnswerError = QStringLiteral("Wrong Content-Range: ")
                           + headers.Header(QStringLiteral("Content-Range"));
            return false;
        }
        return true;
    }
    if (code != 200) {
        FAnswerError = headers.FailureMessage();
        return false;
    }
    if (ranged && FThreadItem.FStartPos > 0) {
        FRangeIgnored = true;  // the whole file from offset 0
        return false;
    }
    return true;  // from offset 0: the bytes of this chunk come first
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
        request.RangeTo = FThreadItem.FEndPos;
    }
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    request.OnData = [&](const char *data, size_t size, const TyaTransferResult &headers) {
        if (!FChecked && !CheckAnswer(headers, ranged))
            return false;
        return AcceptBytes(data, size);
    };
    request.OnProgress = [&](qint64 received) { ReportProgress(received); };
    FState = ycsWorkBegin;
    const TyaTransferResult result = request.Perform();
    if (FResponseCode < 0)
        FResponseCode = result.ResponseCode;
    if (FRangeIgnored || Terminated())
        return;
    if (!FAnswerError.isEmpty())
        throw TyaTransferError(FAnswerError, FResponseCode);
    if (!FChecked && result.ResponseCode >= 300)
        throw TyaTransferError(result.FailureMessage(), result.ResponseCode);
    if (result.TransportFailed() && !FChunkComplete)
        throw TyaTransferError(result.FailureMessage(), FResponseCode);
    if (result.ResponseCode >= 200 && result.ResponseCode < 300) {
        FResponseHeaderInfo->ContentType = result.ContentType;
        FResponseHeaderInfo->RawHeaders = result.RawHeaders;
        if (FThreadItem.OpenEnded() && result.ContentLength >= 0)
            FWorkCountMax = result.ContentLength;
    }
}

// ---- FTP ----

void TyaFTPDownloadThread::DoGet()
{
    const TyaResponseHeaderInfo &record = *FResponseHeaderInfo;
    FURL = yFtpUrlOf(record);
    TyaTransferRequest request;
    request.Url = FURL;
    request.UserName = record.FUserName;
    request.Password = record.FPassWord;
    request.UseProxy = false;
    if (!(FThreadItem.FStartPos == 0 && FThreadItem.OpenEnded())) {
        request.RangeFrom = FThreadItem.FStartPos;
        request.RangeTo = FThreadItem.FEndPos;
    }
    request.ReadTimeOutMs = FReadTimeOut;
    request.AbortFlag = &FLink->StopFlag();
    request.OnData = [&](const char *data, size_t size, const TyaTransferResult &) {
        return AcceptBytes(data, size);
    };
    request.OnProgress = [&](qint64 received) { ReportProgress(received); };
    const TyaTransferResult result = request.Perform();
    FResponseCode = result.ResponseCode;
    if (result.CurlCode == CURLE_REMOTE_FILE_NOT_FOUND)
        FResponseCode = 550;
    if (Terminated())
        return;
    if (result.TransportFailed() && !FChunkComplete)
        throw TyaTransferError(result.FailureMessage(), FResponseCode);
}

#pragma once
// Fetches a run of adjacent chunks on its own thread with one request (HTTP;
// other protocols one chunk per request). Each chunk's bytes are collected
// in memory up to a block (the whole chunk at the usual chunk sizes); a
// complete chunk (or a block of a larger one) is written at its offset by
// the thread itself, and only then its bookkeeping goes to the client,
// which records it in the index: a kill loses at most the chunks in flight.
// A failed attempt is tried again from the first chunk not stored while
// retries remain; an answer that is not the asked range is never stored.

#include "core/download/TyaResponseHeaderInfo.h"
#include "core/download/TyaTCPClient.h"
#include "core/download/TyaThread.h"
#include "core/download/TyaThreadItem.h"
#include "core/download/yAnswerCheck.h"
#include "core/net/TyaBackOff.h"

#include <QByteArray>

#include <vector>

struct TyaTransferResult;

class TyaDownloadThread : public TyaThread
{
public:
    // Bytes handed over at most at once.
    static constexpr qint64 kBlockSize = 2 * 1024 * 1024;

    TyaDownloadThread(std::shared_ptr<TyaClientLink> link, const TyaResponseHeaderInfo &clientRecord,
                      const TyaThreadItem &item, int retryCount, qint64 totalBytes);

    // The chunks to fetch, adjacent, in file order (from the client).
    void SetRun(QList<TyaThreadItem> run);
    // Whether a request may cover several chunks.
    virtual bool TakesRuns() const { return false; }

    qint64 FWorkCount = 0;
    qint64 FWorkCountMax = 0;
    TyaClientState FState = ycsCreate;
    QString FErrMsg;
    QByteArray FStream;
    // Completed chunks of a run whose bytes go to the disk together with
    // those after them: fewer, bigger writes into the shared part file. They
    // are not stored yet (no index line), so a kill loses them as it loses
    // any chunk in flight.
    struct PendingChunk {
        TyaThreadItem item;
        QByteArray bytes;
    };
    std::vector<PendingChunk> FPending;
    qint64 FPendingBytes = 0;
    std::vector<QByteArray> FSpareBuffers;  // of written chunks, for the next ones
    static constexpr qint64 kPendingBytes = 1024 * 1024;
    TyaThreadItem FThreadItem;
    int FRetryCount = 0;
    QString FURL;
    int FResponseCode = -1;
    std::unique_ptr<TyaResponseHeaderInfo> FResponseHeaderInfo;

protected:
    void Execute() override;
    // One request for the rest of the chunk; throws TyaTransferError.
    virtual void DoGet() {}
    virtual TyaObjectErrorType GetErrorType() const;
    void RunGet();
    // Hands FStream over (more: the chunk goes on). False when the client
    // is gone.
    bool DeliverData(bool more);
    // Writes FStream at the chunk's start; false when the run ended or the
    // write failed (FWriteError set).
    bool WriteStream();
    // The chunk is complete and the answer goes on with the next chunk of
    // the run: this one waits to be stored (FlushPending), the next becomes
    // the current one.
    bool NextChunkOfRun();
    // The next chunk of the run becomes the current one.
    bool NextOfRun();
    // Stores the completed chunks that wait, in one write per adjacent
    // stretch, then tells the client of each; false when the write failed
    // or the run ended (FWriteError set as WriteStream does).
    bool FlushPending();
    // The last byte the request asks for: the end of the run.
    qint64 RunEnd() const
    {
        return FRunChunks.isEmpty() || FRunsRefused ? FThreadItem.FEndPos : FRunChunks.last().FEndPos;
    }
    // After a failed attempt: the bytes a good answer brought are kept
    // (handed over), so the next attempt asks only for the rest.
    void KeepPartial();
    // Waits before the next attempt (back-off, or the server's
    // Retry-After); false when the run was stopped meanwhile.
    bool WaitBeforeRetry();
    void NotifyState();
    // One chunk from request to hand-over; true when the client gave the
    // thread its next chunk.
    bool RunChunk(QList<TyaThreadItem> &next);

    // For DoGet: takes body bytes, keeps at most what the chunk still
    // needs and hands full blocks over. False once the chunk is complete
    // (the request can end).
    bool AcceptBytes(const char *data, size_t size);
    void ReportProgress(qint64 received);

    qint64 FTotalBytes;      // size of the file, -1 when unknown
    // The run's chunks after FThreadItem, not fetched yet.
    QList<TyaThreadItem> FRunChunks;
    // The current answer may serve the run's next chunks (a range answer
    // of known length that reaches past the current chunk).
    bool FAnswerServesRun = false;
    qint64 FServed = 0;      // bytes the current attempt took
    int FWriteError = 0;     // errno of a failed part file write
    bool FWriteStopped = false;  // a write failed or found the run ended
    // The server answers ranges without a length: one chunk per request.
    bool FRunsRefused = false;
    int FRetries = 0;        // retries per chunk
    bool FRangeIgnored = false;
    // The answer's own size differs from the planned one: the size it
    // gives (-1: unknown), and whether it came as a range.
    bool FSizeDisagrees = false;
    qint64 FAnswerSize = -1;
    bool FAnswerRanged = false;
    // The answer is another version of the file than the one asked for;
    // its headers say which.
    bool FFileChanged = false;
    QStringList FAnswerHeaders;
    // A 206 answer's last byte by its Content-Range; bytes past it are a
    // protocol error, never data.
    qint64 FClaimedEnd = -1;
    bool FPastClaim = false;
    bool FChunkComplete = false;
    bool FDelivered = false;  // some bytes of this chunk went to the client
    bool FAnswerOk = false;   // the current answer is the asked bytes
    qint64 FKept = 0;         // bytes of this chunk handed over so far
    int FCurlCode = 0;        // transport failure of the last attempt
    int FRetryAfterMs = -1;   // the last answer's Retry-After
    TyaBackOff FBackOff{250, 30000};
};

class TyaHTTPDownloadThread : public TyaDownloadThread
{
public:
    using TyaDownloadThread::TyaDownloadThread;

protected:
    void DoGet() override;
    // Answers that no retry changes (gone, a range the server cannot give,
    // a redirect to a refused scheme) end the download; any other failed
    // chunk is given back to the client.
    TyaObjectErrorType GetErrorType() const override;
    bool TakesRuns() const override { return true; }

private:
    // What to do with an answer, by its headers (before any body byte).
    TyaAnswerVerdict CheckAnswer(const TyaTransferResult &headers, bool ranged);
    // Acts on the verdict; false when no byte of the answer is kept.
    bool TakeVerdict(const TyaAnswerVerdict &verdict, const QStringList &rawHeaders);
    bool FChecked = false;
    QString FAnswerError;
};

// FTP has no Content-Range to check an answer by, so the bytes are: a
// request that reaches the end of the file reads the data connection to
// its end, and more bytes than SIZE, or an end before SIZE with nothing
// new, fail the download; a restart (REST) asks for some bytes already
// stored before the chunk and compares them, and a server that refuses
// REST or does not honour it is read from byte 0 instead, its first bytes
// compared with the stored ones.
class TyaFTPDownloadThread : public TyaDownloadThread
{
public:
    using TyaDownloadThread::TyaDownloadThread;

    // Stored bytes a restart asks for again, to see that it restarts there.
    static constexpr qint64 kRestCheckBytes = 64 * 1024;

protected:
    void DoGet() override;
    // A size or restart the server lies about is final; else as the base.
    TyaObjectErrorType GetErrorType() const override;

private:
    // One request; false when it must be made again from byte 0 at once
    // (REST refused or not honoured).
    bool GetOnce();
    // Whether data is what the part file holds at offset.
    bool SameAsStored(const char *data, qint64 count, qint64 offset) const;
    bool FRestUnusable = false;
    bool FFinalError = false;
};

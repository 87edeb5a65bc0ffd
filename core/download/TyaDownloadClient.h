#pragma once
// The segmented download of one file for one download item. A head thread
// asks the server about the file; the client names the local file,
// preallocates the part file ("<name>.tdc"), cuts what is missing into
// chunks and lets chunk threads fetch them in parallel. Every chunk is
// written at its own offset and then recorded in the index ("<name>.tdi");
// when no chunk is left the part file becomes the file.
//
// Everything here runs on the controlling thread (asserted, no locks):
// threads reach the client only through the run's TyaClientLink,
// synchronously. Stopping or restarting closes the link, so a late report
// of an old thread is dropped. The part file and its index are a
// TyaPartFile, the chunk plan comes from yPlanChunks and the local name
// from TyaLocalName; the client is the state machine around them.

#include "core/download/TyaClientHelper.h"
#include "core/download/TyaDownloadFileIndexList.h"
#include "core/download/TyaDownloadInfo.h"
#include "core/download/TyaPartFile.h"
#include "core/download/TyaTCPClient.h"
#include "core/download/TyaThreadList.h"
#include "core/net/TyaBackOff.h"

#include <QElapsedTimer>
#include <QTimer>

class TyaClientLink;
class TyaRateLimit;
class TyaGetHeadThread;
class TyaDownloadThread;

class TyaDownloadClient : public TyaTCPClient
{
public:
    explicit TyaDownloadClient(QObject *owner = nullptr);
    ~TyaDownloadClient() override;

    // Starts or restarts the run; raises nothing.
    virtual void Start();
    // Ends the run: threads are told to stop, their later reports dropped.
    virtual void Stop();

    // -- reports of the threads (controlling thread) --
    void ReceiveHeaderReport() { ReceiveHeader(); }
    // The file's first bytes that came with the head request (checked by
    // the head thread against its answer); stored when nothing else is.
    void SetHeadBody(const QByteArray &body) { FHeadBody = body; }
    void RedirectReport(const QString &url) { Redirect(url); }
    void ErrorReport(const QString &text, TyaObjectErrorType errorType) { DoError(text, errorType); }
    // A chunk thread could not write the part file: the download fails.
    void PartFileWriteFailed(const QString &why)
    {
        if (!FTerminated)
            Fail(why);
    }
    // A chunk thread has written count bytes of a chunk at its start (into
    // the part file of the run): they are recorded in the index. With more
    // set the thread keeps fetching the rest of that chunk, which then
    // starts after them; otherwise the chunk is done (an unfetched rest is
    // listed again).
    void ChunkStored(const TyaThreadItem &item, qint64 count, bool more);
    // A chunk thread's bytes of a chunk not stored yet (progress only).
    void DoWork(const TyaThreadItem &item, qint64 workCount);
    // A chunk thread gives back chunks of its run it did not fetch.
    void ReleaseChunks(const QList<TyaThreadItem> &items);
    // The server's range answers come without a length: every request of
    // this run asks for one chunk.
    void RefuseRuns() { FNoRuns = true; }
    void RequeueItem(const TyaThreadItem &item);
    // A chunk thread gave its chunk up after a failure: the chunk waits a
    // back-off before any thread asks for it again.
    void ChunkFailed(const TyaThreadItem &item, const QString &message);
    void ThreadEnded();
    // The end of a chunk thread: the count, the next threads, the free check.
    // With next given, the ending thread may go on with the next chunk
    // itself (answers true and fills next): no new thread per chunk.
    // The next run is one or more adjacent chunks (several when runs is
    // set), fetched with one request.
    bool ChunkThreadEnded(QList<TyaThreadItem> *next = nullptr, bool runs = false);
    void HeadThreadEnded();
    // The part file is on disk (syncError 0) or could not be synced: name it.
    void FinishFile(int syncError);
    // A chunk answer came as 200 with the whole file although a range was
    // asked for: the server ignores ranges.
    void RangeIgnored(const TyaThreadItem &item);
    // A GET's answer gives another size than the one planned (-1: none):
    // the download starts again from that answer's size; ranged tells
    // whether the answer was a range.
    void SizeDisagrees(qint64 size, bool ranged);
    // A GET's answer is another version of the file than the one asked
    // for (its validator differs): what was stored is dropped and the
    // download starts again from that answer's size (-1: unknown) and
    // validator.
    void FileChanged(qint64 size, const QStringList &answerHeaders);
    void SetClientState(TyaClientState value);
    void SetThreadCount(int value) { FThreadCount = value; }

    // -- properties --
    TyaDownloadInfo &DownloadInfo() { return *FDownloadInfo; }
    qint64 DownloadedBytes() const { return FDownloadedBytes; }
    qint64 TotalBytes() const { return FTotalBytes; }
    void SetTotalBytes(qint64 value);
    double StartTime() const { return FStartTime; }
    int AverageSpeed() const { return FAverageSpeed; }
    int ResponseTimeOut() const { return FResponseTimeOut; }
    void SetResponseTimeOut(int seconds) { FResponseTimeOut = seconds; FResponseTimeOutMs = 0; }
    // The stall limit in milliseconds (for short limits); 0: the seconds.
    void SetResponseTimeOutMs(int ms) { FResponseTimeOutMs = ms; }
    // Connections all downloads may hold to one host at once (0: no cap).
    void SetPerHostConnections(int count) { FPerHostConnections = count; }
    // This download's speed limit in bytes per second (0: none).
    void SetSpeedLimit(qint64 bytesPerSecond);
    qint64 SpeedLimit() const;
    TyaClientState ClientState() const { return FClientState; }
    int ThreadCount() const { return FThreadCount; }
    qint64 PerGetBytes() const { return FPerGetBytes; }
    void SetPerGetBytes(qint64 value) { FPerGetBytes = value; }
    int ThreadItemCount() const { return FThreadList.Count(); }
    bool Terminated() const { return FTerminated; }
    const TyaThreadList &ThreadList() const { return FThreadList; }
    const TyaDownloadFileIndexList &IndexList() const { return FIndexList; }
    bool HeadRunning() const { return FHeadRunning; }
    int AvailableCount() const { return FAvailableCount; }

    TyaClientNotify OnStart;
    TyaClientNotify OnWork;
    TyaClientNotify OnEnd;
    TyaClientNotify OnFree;
    TyaClientNotify OnClientStateChange;
    TyaClientNotify OnProgressChange;

    // -- the steps, public for tests of planning and naming --
    bool PrepareFiles();
    // The local name for the file, free as a name (and with partSuffix,
    // as the name of its part file too).
    QString BuildLocalFileName(const QString &partSuffix = QString());
    // The first answer brought the whole file (no chunks to fetch).
    bool CameWhole() const;
    void FixFileExt(QString &name, const QString &urlExt, bool checkFileType);
    bool CreatePartFile(const QString &fileName, bool quiet);
    void PlanChunks();
    bool CompleteFile();

protected:
    virtual void StartHead();
    virtual void DoPrepareRequest();
    virtual void StartDownload();
    virtual void StartThreads();
    virtual void DoFinished();
    virtual void DoHeadReceived();
    // Protocol classes for a URL; none in this class (TyaFileDownload
    // chooses HTTP or FTP).
    virtual const TyaClientHelper *GetClientHelperClass(const QString &url) const;
    virtual TyaGetHeadThread *GetHeadThreadClass(const QString &url);
    virtual TyaDownloadThread *GetDownloadThreadClass(const QString &url, const TyaThreadItem &item);

    void DoError(const QString &text, TyaObjectErrorType errorType) override;
    void DoFailed() override;
    // DoFailed with the cause as the download's message.
    void Fail(const QString &why);
    void ReceiveHeader() override;
    void Redirect(const QString &redirectUrl) override;
    QString CurrentUrl() const override;

    std::shared_ptr<TyaClientLink> Link() const { return FLink; }
    void UpdateSpeed();
    // Marks the chunk at first started, with the adjacent free chunks after
    // it when runs is set (about an equal share of the free chunks per
    // connection, at most kRunBytes), and answers them in file order.
    QList<TyaThreadItem> TakeRun(int first, bool runs);
    // Bytes one request asks for at most (a run of chunks).
    static constexpr qint64 kRunBytes = 16 * 1024 * 1024;
    void FreeCheck();
    void OnTimer();
    void ProgressChanged();

    int FThreadCount = 12;
    TyaThreadList FThreadList;
    double FStartTime = 0;
    qint64 FDownloadedBytes = 0;
    qint64 FTotalBytes = 0;
    std::unique_ptr<TyaDownloadInfo> FDownloadInfo;
    int FAverageSpeed = 0;
    int FThreadTotalCount = 1;
    bool FTerminated = false;
    TyaClientState FClientState = ycsNone;
    bool FWriting = false;
    bool FDestroying = false;
    qint64 FPerGetBytes = 102400;
    int FAvailableCount = 0;
    int FResponseTimeOut = 60;
    double FLastReadTime = 0;
    QTimer FTimer;
    bool FHeadRunning = false;
    TyaDownloadFileIndexList FIndexList;

private:
    QString PartFileName() const;
    QString IndexFileName() const;
    // "<name>.tdv": the ETag of the version the part file holds.
    QString TagFileName() const;
    void SaveTag(const QString &etag);
    // Drops the run's connections and stored bytes and plans the file
    // again at size (-1: unknown); ranged: the server gives ranges.
    bool StartOver(qint64 size, bool ranged);
    bool InsideOutput(const QString &path) const;
    // Fails the download when a part, index or validator file of name is a
    // symbolic link (never written through); true when none is.
    bool RefuseLinks(const QString &name);
    // The item's address as the validator file keeps it.
    QString ValidatorUrl() const;
    enum TyaLeftFile { ylfFree, ylfResume, ylfFailed };
    // The first of the download's names (the name it would take, then
    // "_1", "_2", ...) that is free or holds its own part file (yMatchPartFile):
    // ylfResume with the info naming that part file; ylfFree with name
    // (empty when every name is taken); ylfFailed when the download failed.
    // Leftovers that do not match are removed on the way.
    TyaLeftFile FindLeftPartFile(QString &name);
    bool OpenPartFile();
    bool PartFileVanished() const { return FPartFile.Vanished(); }
    // Stores FHeadBody as the file's first bytes; false when the download
    // failed meanwhile.
    bool StoreHeadBody();
    void RestartFromZero();
    void StartRun();
    // The stall limit in milliseconds; 0: none.
    int StallLimitMs() const;
    void RenewWatchdog();
    // A new link for the run: the old one's threads are dropped.
    void RenewLink();
    void AssertThread() const;

    std::shared_ptr<TyaClientLink> FLink;
    QElapsedTimer FSpeedClock;
    QElapsedTimer FStallClock;    // since the last kept bytes
    QElapsedTimer FVanishedClock; // since the part file was last looked for
    int FResponseTimeOutMs = 0;
    TyaBackOff FChunkBackOff{250, 30000};
    QElapsedTimer FBackOffClock;
    qint64 FBackOffUntilMs = 0;   // on FBackOffClock; no new chunk thread before
    QTimer FBackOffTimer;
    QString FLastChunkError;      // why the last chunk was given up
    int FPerHostConnections = 0;
    std::shared_ptr<TyaRateLimit> FSpeedLimit;
    bool FWaitingForSlot = false;  // a host slot is awaited
    TyaPartFile FPartFile;
    QByteArray FHeadBody;
    // The head request brings at most this many of the file's first bytes.
    static constexpr qint64 kHeadBodyMax = 1024 * 1024;
    bool FUnknownSize = false;   // no size from the server: one stream to the end
    bool FSingleStream = false;  // the server ignores ranges
    bool FCompleted = false;
    bool FNoRuns = false;        // one chunk per request (RefuseRuns)
    bool FCompleting = false;  // the part file is being synced
    bool FNoIndex = false;     // came whole: its index was removed when its part file was made
    bool FMadeThisCall = false;  // the part file was made in the call that completes it
    bool FFreed = false;
    int FSizeRestarts = 0;       // restarts of this run for a changed size
    qint64 FStoredBefore = -1;   // size the item stored before this run
    QString FRequestedUrl;       // the item's address, before any redirect
    bool FLeftFileFound = false; // this run resumes a part file found under its name
    double FFileTimeBefore = 0;
};

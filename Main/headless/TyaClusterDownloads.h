#pragma once
// The downloads of one worker of a job shared by several machines: tasks
// leased from the job's download stream (as pages are) and fetched by an
// ordinary download controller into the worker's output folder while the
// walk goes on. With a page cap or a delay for hosts, a download holds one
// of its host's slots in Redis while it runs, so the cap and the delay
// cover the pages and the files of all workers. A task taken over from a
// lost worker is fetched whole: that worker's part files lie on another
// machine. Main thread only; owned by the worker, which lends it its Redis
// link and acknowledges what ends (OnEnded).

#include "TyaRedisLink.h"

#include "core/download/TyaDownloadController.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

struct TyaRunnerOptions;

class TyaClusterDownloads
{
public:
    struct Setup {
        QByteArray Prefix;  // the job's keys
        QByteArray Worker;  // this worker's name
        QString Output;     // its output folder
        int Cap = 0;        // slots of a host across workers; 0: none
        int DelayMs = 0;    // between two starts at a host
    };
    // A download ended: its entry, the URL, whether it failed, the file (or
    // the error).
    using Ended = std::function<void(const QByteArray &id, const QString &url, bool failed, const QString &fileOrError)>;

    TyaClusterDownloads(TyaRedisLink &link, const TyaRunnerOptions &options);
    ~TyaClusterDownloads();
    TyaClusterDownloads(const TyaClusterDownloads &) = delete;
    TyaClusterDownloads &operator=(const TyaClusterDownloads &) = delete;

    void Prepare(const Setup &setup);
    // Tasks this worker may lease now.
    int Room() const;
    // Entries leased from the download stream.
    bool Feed(const TyaRedisReply &entries);
    // The entries held, for renewing their leases.
    QList<QByteArray> Leased() const;
    // Renews the host slots the running downloads hold; false when Redis failed.
    bool RenewSlots(QString &error);
    // Stops every download; the leases run out for the other workers.
    void Stop();

    Ended OnEnded;
    // Redis failed on the way (the worker stops).
    std::function<void(const QString &error)> OnFailed;

private:
    struct Task {
        QByteArray Id;
        QString Url;
        QString Host;
        QByteArray Token;  // the host slot held, empty when none
        TyaDownloadItem *Item = nullptr;
    };
    void Pump();
    void End(TyaDownloadItem *item);
    bool Enter(Task &task);
    void Leave(Task &task);

    TyaRedisLink &FLink;
    const TyaRunnerOptions &FOptions;
    Setup FSetup;
    TyaDownloadController FController;
    QHash<QByteArray, Task> FTasks;                 // by entry
    QHash<const TyaDownloadItem *, QByteArray> FOf;  // item -> entry
    QList<QByteArray> FWaiting;                     // for a host slot
    QTimer FPump;
    int FParallel = 20;  // downloads at once
    long long FSerial = 0;
};

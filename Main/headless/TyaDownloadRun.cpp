#include "TyaDownloadRun.h"

#include "TyaStopSignal.h"
#include "yRunnerDownloads.h"

#include "Main/app/TyaFileController.h"
#include "shared/yAtomicFile.h"
#include "Main/app/yRunSetup.h"
#include "core/download/TyaDownloadController.h"
#include "core/base/TyaWorkerPool.h"
#include "core/net/TyaTransferRequest.h"
#include "core/base/yHttpSettings.h"
#include "shared/TyaSysSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

QString humanBytes(double bytes)
{
    static const char *units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024.0 && unit < 4) {
        bytes /= 1024.0;
        ++unit;
    }
    return QString::number(bytes, 'f', unit == 0 ? 0 : 1) + u' ' + QLatin1String(units[unit]);
}

QString humanDuration(double seconds)
{
    if (seconds < 0 || seconds > 360000)
        return QStringLiteral("--:--");
    const qint64 s = qint64(seconds + 0.5);
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

class DownloadRun
{
public:
    explicit DownloadRun(const TyaRunnerOptions &options) : FOptions(options) {}
    int Exec();

private:
    bool Prepare();
    void Tick(bool final);
    void SaveList();
    void SaveSoon(bool urgent = false);
    void Finish(int code);
    bool IsWanted(const TyaDownloadItem *item) const { return FWantedSet.contains(item); }

    const TyaRunnerOptions &FOptions;
    TyaDownloadController FController;
    QString FListFile;
    QList<const TyaDownloadItem *> FWanted;
    QSet<const TyaDownloadItem *> FWantedSet;  // FWanted, for look-ups
    qsizetype FFirstOpen = 0;  // FWanted before it were seen ended
    QTimer FProgressTimer;
    QTimer FSaveTimer;  // one pending save, however many changes ask for it
    QElapsedTimer FClock;
    bool FTerminal = false;
    bool FSaveScheduled = false;
    QElapsedTimer FSinceSave;
    double FLastDone = 0;
    double FLastTime = 0;
    double FSpeed = 0;
    double FLastPrinted = -10;
    int FExitCode = 0;
    bool FStopped = false;
    bool FFinishing = false;
    bool FFinished = false;
    bool FSaveFailed = false;  // reported once
    FILE *FErr = stderr;       // the terminal, when the engine's log goes to a file
};

bool DownloadRun::Prepare()
{
    const QString output =
        QDir(FOptions.OutputFolder.isEmpty() ? QDir::currentPath() : FOptions.OutputFolder).absolutePath();
    // Refused before any request: nothing could be stored anyway.
    if (!QDir().mkpath(output) || !QFileInfo(output).isDir() || !QFileInfo(output).isWritable()) {
        std::fprintf(stderr, "trawlex-run: cannot create the output folder %s\n", qPrintable(output));
        return false;
    }
    FListFile = output + QStringLiteral("/.trawlex-run.list");
    if (FOptions.LogFile != QLatin1String("-")) {
        const QString log = FOptions.LogFile.isEmpty() ? output + QStringLiteral("/trawlex-run.log")
                                                       : QFileInfo(FOptions.LogFile).absoluteFilePath();
        bool ok = false;
        FErr = yRedirectTrace(log, ok);
        if (!ok) {
            std::fprintf(stderr, "trawlex-run: cannot write the log file %s\n", qPrintable(log));
            return false;
        }
    }

    // The program's settings, proxy list and site logins, as every run uses them.
    TyaSysSettings *settings = yGetSysSettings();
    settings->Read();
    const int proxies = yApplyProxyList(*settings);
    if (settings->UseProxyList)
        std::fprintf(stdout, "Proxy list on: %d proxies from %s\n", proxies, qPrintable(yProxyListFile()));
    if (const int logins = yLoadSiteLogins(FController); logins > 0)
        std::fprintf(stdout, "Site logins: %d\n", logins);
    // A project at its defaults stands for the counts a job would have.
    TyaFileController defaults;
    defaults.ReadTimeOut = yGetReadTimeOut();
    yApplyRunnerDownloadInfo(FController, defaults, *settings, output, FOptions);

    // What an earlier run of this folder left: its items know their part
    // files, so they resume instead of starting a second copy.
    FController.LoadFromFile(FListFile, false);
    // Known addresses by their case-folded form (the controller's own
    // look-up compares with every item: quadratic for thousands of files).
    QHash<QString, TyaDownloadItem *> byUrl;
    for (int i = 0; i < FController.DownloadItemCount(); ++i) {
        TyaDownloadItem *item = FController.Item(i);
        item->FResume = !item->FFileName.isEmpty() && QFileInfo::exists(item->FFileName + QStringLiteral(".tdc"));
        const QString key = item->FUrl.toCaseFolded();
        if (!byUrl.contains(key))  // the first of twins, as before
            byUrl.insert(key, item);
    }
    for (const QString &url : FOptions.Downloads) {
        const QString key = url.toCaseFolded();
        TyaDownloadItem *item = byUrl.value(key);
        if (!item) {
            item = FController.AddTask(url, QString(), ypsNone, QString(), QString(), false);
            if (item)
                byUrl.insert(key, item);
        }
        if (!item || FWantedSet.contains(item))
            continue;
        FWanted << item;
        FWantedSet.insert(item);
        if (item->FState == ypsFinished && QFileInfo::exists(item->FFileName))
            continue;
        item->FState = ypsPending;
        item->FReset = false;
        item->FRetryCount = 0;
        FController.AddPendingItem(item);
    }
    return true;
}

void DownloadRun::SaveList()
{
    FSaveScheduled = false;
    FSinceSave.restart();
    // Written beside it, synced and then renamed: a kill, a power loss or a
    // full disk leaves the old list or the new one whole, never an empty
    // one (which would orphan the part files).
    QStringList lines;
    FController.SaveToStrings(lines);
    const QByteArray text = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    QString error;
    // Mode 0600: the list holds the passwords of ftp://user:password@ URLs
    // and of site logins.
    if (!yWriteFileAtomic(FListFile, text, &error, TyaFileAccess::OwnerOnly) && !FSaveFailed) {
        FSaveFailed = true;
        std::fprintf(FErr, "trawlex-run: cannot save the download list: %s\n", qPrintable(error));
    }
}

void DownloadRun::SaveSoon(bool urgent)
{
    // The list must know a file's name as soon as it is chosen (a kill
    // right after must resume that file, not start a second copy), but a
    // run of many small files must not rewrite it for every change.
    if (FSaveScheduled && !urgent)
        return;
    FSaveScheduled = true;
    // A long list costs more to write: with many files, losing a name to a
    // kill means one file fetched twice, not a wrong one.
    const qint64 urgentSpacing = std::clamp<qint64>(20 * (FController.DownloadItemCount() / 50), 20, 1000);
    const qint64 spacing = urgent ? urgentSpacing : qMax<qint64>(250, urgentSpacing);
    const qint64 wait = FSinceSave.isValid() ? qMax<qint64>(0, spacing - FSinceSave.elapsed()) : 0;
    // A save that comes sooner already covers this change.
    if (FSaveTimer.isActive() && FSaveTimer.remainingTime() <= wait)
        return;
    FSaveTimer.start(int(wait));
}

void DownloadRun::Tick(bool final)
{
    double done = 0, total = 0;
    int finished = 0;
    bool sizesKnown = true;
    for (const TyaDownloadItem *item : FWanted) {
        if (item->FState == ypsFinished) {
            ++finished;
            done += double(item->FFileSize);
        } else {
            done += double(item->FPosition);
        }
        if (item->FFileSize > 0)
            total += double(item->FFileSize);
        else if (item->FState != ypsFinished)
            sizesKnown = false;
    }
    const double now = FClock.nsecsElapsed() / 1e9;
    if (now > FLastTime) {
        const double instant = (done - FLastDone) / (now - FLastTime);
        FSpeed = FSpeed == 0 ? instant : 0.7 * FSpeed + 0.3 * instant;
    }
    FLastDone = done;
    FLastTime = now;
    const double eta = (sizesKnown && FSpeed > 0) ? (total - done) / FSpeed : -1;
    QString line = QStringLiteral("%1/%2 files  %3").arg(finished).arg(FWanted.size()).arg(humanBytes(done));
    if (total > 0)
        line += QStringLiteral(" of %1 (%2%)").arg(humanBytes(total)).arg(int(100.0 * done / total));
    line += QStringLiteral("  %1/s  ETA %2").arg(humanBytes(qMax(0.0, FSpeed)), humanDuration(eta));
    const TyaDownloadControllerInfo &info = FController.DownloadInfo();
    if (info.FSpeedLimit > 0)
        line += QStringLiteral("  limit %1/s").arg(humanBytes(double(info.FSpeedLimit)));
    if (info.FItemSpeedLimit > 0)
        line += QStringLiteral("  each %1/s").arg(humanBytes(double(info.FItemSpeedLimit)));
    if (FTerminal) {
        std::fprintf(stdout, "\r%-78s", qPrintable(line));
        if (final)
            std::fputc('\n', stdout);
        std::fflush(stdout);
    } else if (final || now - FLastPrinted >= 2.0) {
        FLastPrinted = now;
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
    }
}

void DownloadRun::Finish(int code)
{
    FExitCode = code;
    FProgressTimer.stop();
    QCoreApplication::exit(code);
}

int DownloadRun::Exec()
{
    if (!Prepare())
        return 2;
    FTerminal = ::isatty(STDOUT_FILENO);
    FClock.start();

    // The name is chosen right after the size is known.
    FController.OnTaskFileSizeChanged = [this](TyaDownloadItem *) { SaveSoon(true); };
    // The controller notices the end at its next one-second tick; the run
    // ends as soon as its own items have.
    // Items end roughly in list order: the look starts at the first one
    // not seen ended, and all are looked at again only when that one is past
    // the end (an item may have been started again meanwhile).
    auto allEnded = [this] {
        auto ended = [](const TyaDownloadItem *item) {
            return yIsEndState(item->FState) || item->FState == ypsNone;
        };
        while (FFirstOpen < FWanted.size() && ended(FWanted[FFirstOpen]))
            ++FFirstOpen;
        if (FFirstOpen < FWanted.size())
            return false;
        for (qsizetype i = 0; i < FWanted.size(); ++i)
            if (!ended(FWanted[i])) {
                FFirstOpen = i;
                return false;
            }
        return true;
    };
    FController.OnTaskStateChanged = [this, allEnded](TyaDownloadItem *item) {
        SaveSoon();
        if (yIsEndState(item->FState) && !FStopped && !FFinishing && allEnded()) {
            FFinishing = true;
            QTimer::singleShot(0, [this] {
                if (FController.OnAllFinished)
                    FController.OnAllFinished(&FController);
            });
        }
    };
    FController.OnAllFinished = [this](TyaDownloadController *) {
        if (FFinished)
            return;
        FFinished = true;
        Tick(true);
        QStringList failures;
        for (const TyaDownloadItem *item : FWanted)
            if (item->FState != ypsFinished)
                failures << QStringLiteral("  %1: %2").arg(TyaTransferRequest::UrlForLog(item->FUrl),
                                                             item->FErrorMsg.isEmpty() ? QStringLiteral("not finished")
                                                                                       : item->FErrorMsg);
        if (failures.isEmpty()) {
            QFile::remove(FListFile);
            std::fprintf(stdout, "All %lld downloads finished.\n", qlonglong(FWanted.size()));
            Finish(0);
        } else {
            SaveList();
            std::fprintf(FErr, "trawlex-run: %lld of %lld downloads failed:\n%s\n", qlonglong(failures.size()),
                         qlonglong(FWanted.size()), qPrintable(failures.join(u'\n')));
            Finish(1);
        }
    };

    // SIGINT/SIGTERM: stop cleanly; the part files stay for the next run.
    TyaStopSignal signal([this] {
        if (FStopped || FFinished)
            return;
        FStopped = true;
        FController.Stop();
        Tick(true);
        SaveList();
        std::fprintf(FErr, "trawlex-run: stopped; run the same command again to resume.\n");
        std::fflush(FErr);
        Finish(130);
    });

    FSaveTimer.setSingleShot(true);
    QObject::connect(&FSaveTimer, &QTimer::timeout, [this] {
        if (FSaveScheduled)
            SaveList();
    });
    FProgressTimer.setInterval(500);
    QObject::connect(&FProgressTimer, &QTimer::timeout, [this] { Tick(false); });
    FProgressTimer.start();
    SaveList();
    FController.Start(ydmSingle);
    return QCoreApplication::exec();
}

} // namespace

int yRunDownloads(const TyaRunnerOptions &options)
{
    int code;
    {
        DownloadRun run(options);
        code = run.Exec();
    }
    // Every client is gone and its threads told to stop; let them leave.
    TyaWorkerPool::Instance().WaitIdle(5000);
    return code;
}

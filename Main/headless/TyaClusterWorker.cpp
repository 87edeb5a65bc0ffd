#include "TyaClusterWorker.h"

#include "TyaClusterDownloads.h"
#include "TyaClusterJob.h"
#include "TyaRedisLink.h"
#include "TyaStopSignal.h"

#include "core/base/TyaWorkerPool.h"
#include "core/base/yDebugLog.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/net/TyaHostGate.h"
#include "core/output/TyaOutputState.h"
#include "core/output/TyaResultDatabase.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/rules/yRuleFile.h"
#include "Main/app/TyaFileController.h"
#include "Main/app/yRunSetup.h"
#include "core/text/yTextProc.h"
#include "shared/yAppPaths.h"
#include "shared/yTrimText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMultiHash>
#include <QTimer>

#include <cstdio>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace yCluster;

namespace {

// Host slots in Redis (one connection for the parser threads, one command
// at a time): a slot is a member of the host's sorted set until its lease
// ends, so a killed worker's slots come free by themselves.
class RedisHostSlots : public TyaSharedHostSlots
{
public:
    RedisHostSlots(QByteArray prefix, QByteArray worker) : FPrefix(std::move(prefix)), FWorker(std::move(worker)) {}
    bool Connect(const TyaRunnerOptions &options, QString &error) { return yCluster::Connect(options, FLink, error); }

    void Enter(const QString &host, int cap, int delayMs) override
    {
        const QByteArray token = FWorker + ':' + QByteArray::number(++FSerial);
        for (;;) {
            TyaRedisReply reply;
            QString error;
            {
                std::lock_guard<std::mutex> lock(FLock);
                if (!FLink.Eval(kHostEnterScript, {},
                                {FPrefix, host.toUtf8(), QByteArray::number(cap), QByteArray::number(delayMs),
                                 QByteArray::number(kSlotLeaseMs), token},
                                reply, error))
                    return; // Redis is away: the worker's own gate still holds
                if (reply.Number == 0) {
                    FHeld.insert(host, token);
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(qBound(1LL, reply.Number, 1000LL)));
        }
    }

    void Defer(const QString &host, int ms) override
    {
        std::lock_guard<std::mutex> lock(FLock);
        TyaRedisReply reply;
        QString error;
        FLink.Eval(kHostDeferScript, {}, {FPrefix, host.toUtf8(), QByteArray::number(ms)}, reply, error);
    }

    bool KeptRobots(const QString &host, QString &text) override
    {
        const QByteArray key = FPrefix + "robots:" + host.toUtf8();
        // One worker reads it; the others wait for what it keeps, but not
        // for ever (a reader that died: then each reads it itself).
        for (int i = 0; i < 300; ++i) {
            TyaRedisReply reply;
            QString error;
            {
                std::lock_guard<std::mutex> lock(FLock);
                if (!FLink.Command({"GET", key}, reply, error))
                    return false;
                if (reply.Type == TyaRedisReply::Text) {
                    text = reply.ToString();
                    return true;
                }
                if (!FLink.Command({"SET", key + ":reading", FWorker, "NX", "PX", "30000"}, reply, error)
                    || reply.Type == TyaRedisReply::Status)
                    return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void KeepRobots(const QString &host, const QString &text) override
    {
        std::lock_guard<std::mutex> lock(FLock);
        TyaRedisReply reply;
        QString error;
        FLink.Command({"SET", FPrefix + "robots:" + host.toUtf8(), text.toUtf8()}, reply, error);
    }

    void Leave(const QString &host) override
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FHeld.find(host);
        if (it == FHeld.end())
            return;
        const QByteArray token = it.value();
        FHeld.erase(it);
        TyaRedisReply reply;
        QString error;
        FLink.Command({"ZREM", FPrefix + "hostslots:" + host.toUtf8(), token}, reply, error);
    }

private:
    // Longer than any page takes; a dead worker's slot is free after it.
    static constexpr int kSlotLeaseMs = 120000;
    QByteArray FPrefix;
    QByteArray FWorker;
    std::mutex FLock;
    TyaRedisLink FLink;
    QMultiHash<QString, QByteArray> FHeld;
    std::atomic<long long> FSerial{0};
};

// What one page gave, collected while its step writes it and handed to the
// job when its item ends.
struct PageOutput {
    struct File {
        QString Name;
        QString Header;
        QStringList Lines;
    };
    QList<File> Files;
    std::unique_ptr<TyaStringList> PassOn = std::make_unique<TyaStringList>();
    int Writer = -1;
    // Per file found: its URL and the task's fields.
    QList<QPair<QString, QList<QByteArray>>> Downloads;
    void Clear()
    {
        Files.clear();
        PassOn->Clear();
        Writer = -1;
        Downloads.clear();
    }
};

class Worker
{
public:
    explicit Worker(const TyaRunnerOptions &options) : FOptions(options), FPrefix(Prefix(options.Job)) {}
    ~Worker()
    {
        TyaHostGate::Instance().SetSharedSlots(nullptr);
    }
    int Exec();

private:
    bool Prepare();
    bool OpenDatabase(const QString &jobDatabase, const QString &rules);
    void Lease();
    // Pages (and, with a database, downloads) ended: they go to the job in
    // batches, with a database once it has committed their rows.
    struct Held;
    void Hold(Held held);
    void Release();
    // A download's end (its script's arguments).
    bool Acknowledge(const QList<QByteArray> &args, bool failed);
    void DownloadEnded(const QByteArray &id, const QString &url, bool failed, const QString &fileOrError);
    bool Feed(int step, const TyaRedisReply &entries);
    bool Requeue(TyaCustomParserController *controller, const QByteArray &key);
    void Finish(TyaCustomParserController *step, TyaStringItem *item);
    void Stop(int code, const QString &message);
    bool Check(bool ok, const QString &error);

    const TyaRunnerOptions &FOptions;
    const QByteArray FPrefix;
    QByteArray FName;
    QString FOutput;
    FILE *FTerminal = stderr; // the engine's trace goes to the log
    TyaRedisLink FLink;
    TyaCustomCtrlsHelper FSteps;
    int FStepCount = 0;
    // Pages a step leases at once: twice what it reads at once, so the
    // next ones are at hand when a page ends.
    int Capacity(int step) const;
    int FLeaseMs = 30000;
    bool FNoDownloads = false;
    // Leased entries by step and item key: what a finished item acknowledges.
    std::vector<QHash<QByteArray, QByteArray>> FLeased;
    PageOutput FPage;
    QTimer FTimer;
    QElapsedTimer FSinceClaim;
    QElapsedTimer FSinceOpenCheck;
    QElapsedTimer FSinceRenew;
    bool FStopping = false;
    bool FLeaseScheduled = false;
    int FExitCode = 0;
    long long FRetried = 0;
    // Times a failed page of a step is queued again: its RetryCount.
    QList<int> FRetries;
    long long FPages = 0, FFailed = 0, FLines = 0, FDuplicates = 0, FFetched = 0, FFetchFailed = 0;
    std::unique_ptr<TyaClusterDownloads> FDownloads;
    QElapsedTimer FSinceDownloadRead;
    bool FDownloadsCame = false;
    // The job's database, when it has one. A page's acknowledgement waits
    // until the database has committed its rows: a kill in between leaves
    // the page leased (read again, its rows upserted), never acknowledged
    // with its rows lost.
    std::unique_ptr<TyaResultDatabase> FDatabase;
    struct Held {
        int Step;  // -1: a download
        QByteArray Id;
        QList<QByteArray> Args;
        long long Lines;
        bool Failed;
    };
    std::vector<Held> FHeld;
    static constexpr size_t kBatchPages = 100;
    QTimer FReleaseTimer;
};

bool Worker::Check(bool ok, const QString &error)
{
    if (ok)
        return true;
    // A server that came back without the job (its data lost) answers
    // every command about it with an error: say what happened.
    TyaRedisReply meta;
    QString ignored;
    if (FStepCount > 0 && FLink.Command({"EXISTS", FPrefix + "meta"}, meta, ignored) && meta.Number == 0)
        Stop(1, QStringLiteral("the job %1 is gone from Redis (did the server lose its data?); stopped").arg(FOptions.Job));
    else
        Stop(1, error);
    return false;
}

bool Worker::Prepare()
{
    QString error;
    if (!Connect(FOptions, FLink, error))
        return Check(false, error);
    TyaRedisReply meta;
    if (!Check(FLink.Command({"HGETALL", FPrefix + "meta"}, meta, error), error))
        return false;
    QHash<QByteArray, QByteArray> m;
    for (size_t i = 0; i + 1 < meta.Items.size(); i += 2)
        m.insert(meta.Items[i].Bytes, meta.Items[i + 1].Bytes);
    if (m.isEmpty())
        return Check(false, QStringLiteral("no job %1 in %2 (load it with --job-init)").arg(FOptions.Job, FOptions.Cluster));
    // The rule package by its path, else by its name in the app folder's Rules.
    QString rules = QString::fromUtf8(m.value("rules"));
    if (!QFileInfo(rules).isFile()) {
        QString local;
        for (const QString &dir : yRulesDirs()) {
            const QString candidate = QDir(dir).filePath(QString::fromUtf8(m.value("package")) + QStringLiteral("/Rules.ini"));
            if (local.isEmpty() && QFileInfo(candidate).isFile())
                local = candidate;
        }
        if (local.isEmpty())
            return Check(false, QStringLiteral("the job's rule set %1 is not here, nor is its package in Rules").arg(rules));
        rules = local;
    }
    FOutput = QDir(FOptions.OutputFolder.isEmpty() ? QDir::currentPath() : FOptions.OutputFolder).absolutePath();
    if (!QDir().mkpath(FOutput))
        return Check(false, QStringLiteral("cannot create the folder %1").arg(FOutput));
    if (FOptions.LogFile != u"-") {
        bool ok = false;
        FTerminal = yRedirectTrace(FOptions.LogFile.isEmpty() ? QDir(FOutput).filePath(QStringLiteral("trawlex-run.log"))
                                                              : FOptions.LogFile,
                                   ok);
    }
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    FName = QByteArray(host) + '-' + QByteArray::number(QCoreApplication::applicationPid());
    FLeaseMs = qMax(100, m.value("lease").toInt());
    FNoDownloads = m.value("nodownloads") == "1";
    const int threads = m.value("threads").toInt();
    FSteps.ThreadCountOverride = FOptions.Threads > 0 ? FOptions.Threads : threads;
    FSteps.PolitenessFlags = {std::max(FOptions.PerHost, 0), m.value("delay").toInt(), m.value("robots") == "1",
                              m.value("retryafter") == "1"};
    FSteps.DecodeEntities = m.value("decode") == "1";
    FSteps.Output().Options = {m.value("jsonl") == "1", m.value("header") == "1"};
    TyaRedisReply reply;
    if (!Check(FLink.Command({"HSET", FPrefix + "workers", FName, FOutput.toUtf8()}, reply, error), error))
        return false;
    if (!OpenDatabase(QString::fromUtf8(m.value("db")), rules))
        return false;
    FSteps.ResultSink = FDatabase.get();
    // Pages that end close together go to the job in one script (Redis
    // runs a script's own commands cheaper than as many scripts); with a
    // database, once it has committed their rows.
    FReleaseTimer.setSingleShot(true);
    FReleaseTimer.setInterval(FDatabase ? 200 : 2);
    QObject::connect(&FReleaseTimer, &QTimer::timeout, [this] { Release(); });

    // The steps of the rule set, set up as a run sets them up, with nothing
    // to read yet: what they read comes from the job.
    TyaStringList none;
    FSteps.StartParse(rules, &none, FOutput, ywmRestart);
    FStepCount = FSteps.Count();
    // The run walks its empty steps to the last one first (each step
    // starts the next with what it found: nothing); items fed to a step
    // before that walk reached it would be dropped by its start.
    QElapsedTimer walk;
    walk.start();
    while (!(FSteps.CurIndex() == FStepCount - 1 && FSteps.Done()) && walk.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (FStepCount != m.value("steps").toInt())
        return Check(false, QStringLiteral("the rule set %1 has %2 steps, the job %3").arg(rules).arg(FStepCount)
                                .arg(QString::fromUtf8(m.value("steps"))));
    FLeased.resize(size_t(FStepCount));
    for (int s = 0; s < FStepCount; ++s) {
        const TyaCustomParserController *step = FSteps.MadeController(s);
        FRetries << (step ? qMax(0, yReadIniInteger(step->RuleName(), QStringLiteral("RetryCount"), rules, 3)) : 3);
    }
    const TyaPoliteness polite = TyaHostGate::Instance().Options();
    if (polite.MaxPagesPerHost > 0 || polite.DelayMs > 0 || polite.BackOff || polite.Robots) {
        auto slots = std::make_shared<RedisHostSlots>(FPrefix, FName);
        if (!Check(slots->Connect(FOptions, error), error))
            return false;
        TyaHostGate::Instance().SetSharedSlots(slots);
    }
    if (!FNoDownloads) {
        FDownloads = std::make_unique<TyaClusterDownloads>(FLink, FOptions);
        FDownloads->Prepare({FPrefix, FName, FOutput, polite.MaxPagesPerHost, polite.DelayMs});
        FDownloads->OnEnded = [this](const QByteArray &id, const QString &url, bool failed, const QString &result) {
            DownloadEnded(id, url, failed, result);
        };
        FDownloads->OnFailed = [this](const QString &failure) { Check(false, failure); };
    }

    FSteps.Output().Files.SetSink([this](const QString &file, const QStringList &lines, const QString &header) {
        QString name = QDir(FOutput).relativeFilePath(file);
        if (name.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(name))
            name = QFileInfo(file).fileName();
        FPage.Files.append({name, header, lines});
        return true;
    });
    FSteps.PassOnSink = [this](int writer, const TyaStringList &items) {
        FPage.Writer = writer;
        FPage.PassOn->AddStrings(items, false);
    };
    // As the main window turns a found file into a download task.
    FSteps.OnWrite = [this](TyaStringList *list) {
        for (const auto &item : *list) {
            const QString url = Dequote(yTrimText(item->Text));
            if (item->SignIndex != 0 || url.isEmpty())
                continue;
            FPage.Downloads.append({url, {"url", url.toUtf8(), "title", item->Title.toUtf8(), "referer",
                                          item->Source.toUtf8(), "saveto",
                                          item->SignType == 1 ? QByteArray() : item->Suppers.toUtf8()}});
        }
    };
    FSteps.Reports.ItemStateChanged = [this](TyaCustomParserController *step, TyaStringItem *item) {
        if (item->ItemState() == ypsFinished || item->ItemState() == ypsFailed)
            Finish(step, item);
    };
    return true;
}

bool Worker::OpenDatabase(const QString &jobDatabase, const QString &rules)
{
    TyaFileController project;
    project.RuleFile = rules;
    const QString given = FOptions.Database.isEmpty() ? jobDatabase : FOptions.Database;
    QString error;
    FDatabase = yOpenRunDatabase(given, project, FOutput, &error);
    if (!error.isEmpty()) {
        Stop(3, error);
        return false;
    }
    if (!FDatabase)
        return true;
    if (FDatabase->MaskedUrl().startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        std::fprintf(FTerminal, "trawlex-run: %s\n", qPrintable(SqliteNote()));
    std::printf("Results also go to the database %s (run %s)\n", qPrintable(FDatabase->MaskedUrl()),
                qPrintable(FDatabase->RunId()));
    return true;
}

void Worker::Hold(Held held)
{
    FHeld.push_back(std::move(held));
    // A flush of the database waits for its commit: seldom, with many pages.
    if (FHeld.size() >= (FDatabase ? 10 : 1) * kBatchPages)
        Release();
    else if (!FReleaseTimer.isActive())
        FReleaseTimer.start();
}

void Worker::Release()
{
    FReleaseTimer.stop();
    if (FHeld.empty())
        return;
    if (FDatabase && !FDatabase->Flush()) {
        FHeld.clear();
        Stop(3, FDatabase->Error());
        return;
    }
    std::vector<Held> held;
    held.swap(FHeld);
    QList<QByteArray> batch{FPrefix};
    std::vector<const Held *> pages;
    // A script at most kBatchPages pages long: Redis serves no one else
    // while it runs.
    auto send = [&] {
        TyaRedisReply reply;
        QString error;
        if (!Check(FLink.Eval(kFinishScript, {}, batch, reply, error), error))
            return false;
        for (size_t i = 0; i < pages.size() && i < reply.Items.size(); ++i) {
            const long long answer = reply.Items[i].Number;
            if (answer == 0) {
                ++FDuplicates; // another worker took the lease over and was first
            } else if (answer == 2) {
                ++FRetried;
            } else if (pages[i]->Failed) {
                ++FFailed;
            } else {
                ++FPages;
                FLines += pages[i]->Lines;
            }
        }
        batch = {FPrefix};
        pages.clear();
        return true;
    };
    for (const Held &one : held) {
        if (one.Step < 0) {
            if (!Acknowledge(one.Args, one.Failed))
                return;
            continue;
        }
        batch << QByteArray::number(one.Args.size()) << one.Args;
        pages.push_back(&one);
        if (pages.size() == kBatchPages && !send())
            return;
    }
    if (!pages.empty())
        send();
}

int Worker::Capacity(int step) const
{
    const TyaCustomParserController *controller = FSteps.MadeController(step);
    const int threads = FSteps.ThreadCountOverride > 0 ? FSteps.ThreadCountOverride
                        : controller                    ? controller->ThreadCount
                                                        : 6;
    return 2 * qMax(1, threads);
}

void Worker::Finish(TyaCustomParserController *step, TyaStringItem *item)
{
    const int s = step->ParseIndex;
    const QByteArray key = ItemKey(item->Text);
    const bool failed = item->ItemState() == ypsFailed;
    // The job decides whether a failed page is read again (and by whom):
    // a later start of this worker's step must not read it on its own.
    if (failed)
        item->ChangeItemState(ypsFinished);
    if (s < 0 || s >= FStepCount || !FLeased[size_t(s)].contains(key)) {
        FPage.Clear();
        return;
    }
    const QByteArray id = FLeased[size_t(s)].take(key);
    QList<QByteArray> args{QByteArray::number(s), id, failed ? "1" : "0", key, item->LastError.toUtf8()};
    if (failed) {
        // A failed page gives nothing; it goes back to the job as it came.
        const QList<QByteArray> fields = EncodeItem(*item);
        args << QByteArray::number(FRetries.value(s, 0)) << QByteArray::number(fields.size()) << fields;
        FPage.Clear();
        Hold({s, id, std::move(args), 0, true});
        return;
    }
    args << QByteArray::number(FPage.Files.size());
    long long lines = 0;
    for (const PageOutput::File &file : FPage.Files) {
        args << file.Name.toUtf8() << file.Header.toUtf8() << QByteArray::number(file.Lines.size())
             << QJsonDocument(QJsonArray::fromStringList(file.Lines)).toJson(QJsonDocument::Compact);
        lines += file.Lines.size();
    }
    // Listed only with --no-downloads; else queued for any worker.
    args << QByteArray::number(FPage.Downloads.size());
    for (const auto &[url, fields] : std::as_const(FPage.Downloads))
        args << url.toUtf8() << QByteArray::number(FNoDownloads ? 0 : fields.size())
             << (FNoDownloads ? QList<QByteArray>() : fields);
    const int next = FPage.Writer >= 0 ? FPage.Writer + 1 : s + 1;
    args << QByteArray::number(next);
    if (next < FStepCount)
        for (const auto &found : *FPage.PassOn) {
            const QList<QByteArray> fields = EncodeItem(*found);
            args << ItemKey(found->Text) << QByteArray::number(fields.size()) << fields;
        }
    FPage.Clear();
    Hold({s, id, std::move(args), lines, false});
    // Room again: take more at once rather than at the next tick.
    if (!FLeaseScheduled && int(FLeased[size_t(s)].size()) <= Capacity(s) / 2) {
        FLeaseScheduled = true;
        QTimer::singleShot(0, [this] {
            FLeaseScheduled = false;
            Lease();
        });
    }
}

bool Worker::Acknowledge(const QList<QByteArray> &args, bool failed)
{
    TyaRedisReply reply;
    QString error;
    if (!Check(FLink.Eval(kFetchedScript, {}, args, reply, error), error))
        return false;
    if (reply.Number == 1)
        ++(failed ? FFetchFailed : FFetched);
    return true;
}

void Worker::DownloadEnded(const QByteArray &id, const QString &url, bool failed, const QString &result)
{
    if (FStopping)
        return;
    if (failed)
        std::fprintf(FTerminal, "trawlex-run: %s: %s\n", qPrintable(url), qPrintable(result));
    const QList<QByteArray> args{FPrefix, id, url.toUtf8(), failed ? "1" : "0", FName + '\t' + result.toUtf8()};
    if (FDatabase) {
        if (!failed)
            FDatabase->AddDownload(url, result, QFileInfo(result).size());
        Hold({-1, id, args, 0, failed});
    } else {
        Acknowledge(args, failed);
    }
}

// A failed page queued again that this worker's step holds already: its
// work item is read again (the step would take the copy for read).
bool Worker::Requeue(TyaCustomParserController *controller, const QByteArray &key)
{
    TyaParserHelper *helper = controller->ParserHelper();
    for (const auto &item : *controller->GetList()) {
        if (ItemKey(item->Text) != key)
            continue;
        const TyaPersistentState state = item->ItemState();
        if (state == ypsFailed) {
            --helper->FailedCount;
        } else if (state == ypsFinished) {
            --helper->EndCount;
        } else {
            return true; // on its way already
        }
        item->ChangeItemState(ypsPending);
        helper->QueueItem(item.get());
        return true;
    }
    return false;
}

bool Worker::Feed(int step, const TyaRedisReply &entries)
{
    TyaStringList items;
    TyaCustomParserController *controller = FSteps.Controller(step);
    bool again = false;
    for (const TyaRedisReply &entry : entries.Items) {
        if (entry.Items.size() < 2 || entry.Items[1].Type != TyaRedisReply::Array)
            continue; // deleted meanwhile
        TyaStringItem *item = items.Add();
        DecodeItem(entry.Items[1], *item);
        const QByteArray key = ItemKey(item->Text);
        FLeased[size_t(step)].insert(key, entry.Items[0].Bytes);
        const bool retry = entry.Items[1].Items.size() >= 2 && entry.Items[1].Items[0].Bytes == "retry";
        if (retry && Requeue(controller, key)) {
            items.Delete(items.Count() - 1);
            again = true;
        }
    }
    if (items.IsEmpty() && !again)
        return false;
    controller->ParserHelper()->AddItemList(items);
    if (!controller->Parsing) {
        controller->OutputPath = FOutput;
        controller->Parse(nullptr, ywmRestart, false);
    } else {
        controller->ParserHelper()->Dispatch();
    }
    return true;
}

void Worker::Lease()
{
    if (FStopping)
        return;
    // A database that fails stops this worker; its pages go to others.
    if (FDatabase && !FDatabase->Error().isEmpty()) {
        Stop(3, FDatabase->Error());
        return;
    }
    QString error;
    bool got = false;
    const bool claim = !FSinceClaim.isValid() || FSinceClaim.elapsed() > qMin(FLeaseMs / 2, 2000);
    if (claim)
        FSinceClaim.start();
    // Pages still waiting here (for a host's slot or delay, say) keep their
    // leases: they are renewed at a third of the lease time.
    if (!FSinceRenew.isValid() || FSinceRenew.elapsed() > FLeaseMs / 3) {
        FSinceRenew.start();
        for (int s = 0; s < FStepCount; ++s) {
            QList<QByteArray> renew{"XCLAIM", FPrefix + "q:" + QByteArray::number(s), kGroup, FName, "0"};
            for (const QByteArray &id : std::as_const(FLeased[size_t(s)]))
                renew << id;
            for (const Held &page : FHeld)
                if (page.Step == s)
                    renew << page.Id;
            if (renew.size() == 5)
                continue;
            renew << "JUSTID";
            TyaRedisReply reply;
            if (!Check(FLink.Command(renew, reply, error), error))
                return;
        }
        if (FDownloads) {
            QList<QByteArray> renew{"XCLAIM", FPrefix + "dl", kGroup, FName, "0"};
            renew << FDownloads->Leased();
            for (const Held &held : FHeld)
                if (held.Step < 0)
                    renew << held.Id;
            TyaRedisReply reply;
            if (renew.size() > 5 && !Check(FLink.Command(renew << "JUSTID", reply, error), error))
                return;
            if (!Check(FDownloads->RenewSlots(error), error))
                return;
        }
    }
    // Entries another worker leased and left longer than a lease, now and
    // then; new entries of every step with room in one read.
    QList<QByteArray> read{"XREADGROUP", "GROUP", kGroup, FName, "COUNT", "0", "STREAMS"};
    QList<int> readSteps;
    int most = 0;
    // Later steps first: the pages that give results go before the lists
    // that give more pages, so the job's queues stay short.
    for (int s = FStepCount - 1; s >= 0; --s) {
        const int room = Capacity(s) - int(FLeased[size_t(s)].size());
        if (room <= 0)
            continue;
        const QByteArray queue = FPrefix + "q:" + QByteArray::number(s);
        if (claim) {
            TyaRedisReply reply;
            if (!Check(FLink.Command({"XAUTOCLAIM", queue, kGroup, FName, QByteArray::number(FLeaseMs), "0-0",
                                      "COUNT", QByteArray::number(room)},
                                     reply, error),
                       error))
                return;
            if (reply.Items.size() >= 2 && Feed(s, reply.Items[1])) {
                got = true;
                continue;
            }
        }
        read << queue;
        readSteps << s;
        most = qMax(most, room);
    }
    if (!readSteps.isEmpty()) {
        read[5] = QByteArray::number(most);
        for (qsizetype i = 0; i < readSteps.size(); ++i)
            read << ">";
        TyaRedisReply reply;
        if (!Check(FLink.Command(read, reply, error), error))
            return;
        for (const TyaRedisReply &stream : reply.Items) {
            if (stream.Items.size() < 2)
                continue;
            const QByteArray &name = stream.Items[0].Bytes;
            const int s = name.mid(name.lastIndexOf(':') + 1).toInt();
            if (s >= 0 && s < FStepCount && Feed(s, stream.Items[1]))
                got = true;
        }
    }
    // Files: those other workers left, now and then; new ones while there
    // is room, at once while they come, else every tenth of a second.
    if (FDownloads && FDownloads->Room() > 0) {
        const QByteArray queue = FPrefix + "dl";
        if (claim) {
            TyaRedisReply reply;
            if (!Check(FLink.Command({"XAUTOCLAIM", queue, kGroup, FName, QByteArray::number(FLeaseMs), "0-0", "COUNT",
                                      QByteArray::number(FDownloads->Room())},
                                     reply, error),
                       error))
                return;
            if (reply.Items.size() >= 2 && FDownloads->Feed(reply.Items[1]))
                got = true;
        }
        if (FDownloads->Room() > 0 && (FDownloadsCame || !FSinceDownloadRead.isValid() || FSinceDownloadRead.elapsed() > 100)) {
            FSinceDownloadRead.start();
            FDownloadsCame = false;
            TyaRedisReply reply;
            if (!Check(FLink.Command({"XREADGROUP", "GROUP", kGroup, FName, "COUNT", QByteArray::number(FDownloads->Room()),
                                      "STREAMS", queue, ">"},
                                     reply, error),
                       error))
                return;
            for (const TyaRedisReply &stream : reply.Items)
                if (stream.Items.size() >= 2 && FDownloads->Feed(stream.Items[1]))
                    FDownloadsCame = got = true;
        }
    }
    // Polled often while work comes, seldom while this worker waits for
    // the others: an idle worker costs Redis little.
    FTimer.setInterval(got ? 5 : qMin(FTimer.interval() * 2, 40));
    if (got)
        return;
    int leased = 0;
    for (const auto &step : FLeased)
        leased += int(step.size());
    if (FDownloads)
        leased += int(FDownloads->Leased().size());
    // Pages of this worker still being read hold the job open; once nothing
    // is open any more, what this worker still holds was finished by others
    // (a lease taken over while this worker lost Redis).
    if (leased > 0 && FSinceOpenCheck.isValid() && FSinceOpenCheck.elapsed() < 1000)
        return;
    FSinceOpenCheck.start();
    TyaRedisReply open, meta;
    if (!Check(FLink.Command({"GET", FPrefix + "open"}, open, error), error) ||
        !Check(FLink.Command({"EXISTS", FPrefix + "meta"}, meta, error), error))
        return;
    if (meta.Number == 0) {
        Stop(1, QStringLiteral("the job %1 is gone from Redis (did the server lose its data?); stopped").arg(FOptions.Job));
        return;
    }
    if (open.Bytes.toLongLong() <= 0) {
        if (leased > 0)
            yDebugLog(QStringLiteral("%1 pages of this worker were finished by other workers").arg(leased), 0);
        Stop(0, QString());
    }
}

void Worker::Stop(int code, const QString &message)
{
    if (FStopping)
        return;
    // What this worker finished goes to the job before it stops.
    if (code == 0 || code == 130)
        Release();
    if (FStopping)
        return;
    FStopping = true;
    FExitCode = code;
    if (!message.isEmpty())
        std::fprintf(FTerminal, "trawlex-run: %s\n", qPrintable(message));
    FTimer.stop();
    FSteps.Stop();
    if (FDownloads)
        FDownloads->Stop();
    QTimer::singleShot(0, [] { QCoreApplication::exit(); });
}

int Worker::Exec()
{
    if (!Prepare())
        return FExitCode ? FExitCode : 1;
    TyaStopSignal stop([this] {
        std::printf("Stopped; the job goes on with the other workers\n");
        Stop(130, QString());
    });
    std::printf("Worker %s joined job %s (%d steps)\n", FName.constData(), qPrintable(FOptions.Job), FStepCount);
    std::fflush(stdout);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Lease(); });
    FTimer.start(20);
    QTimer::singleShot(0, [this] { Lease(); });
    QCoreApplication::exec();
    TyaWorkerPool::Instance().Shutdown(2000);
    const long long ops = FLink.Operations();
    std::printf("%s: %lld pages read (%lld failed, %lld failed and queued again), %lld result lines, "
                "%lld pages another worker finished first, %lld Redis commands (%.1f a page), %d reconnects\n",
                FExitCode == 0 ? "Job done" : "Worker stopped", FPages + FFailed, FFailed, FRetried, FLines,
                FDuplicates, ops, FPages + FFailed ? double(ops) / double(FPages + FFailed) : 0.0, FLink.Reconnects());
    std::fflush(stdout);
    if (FDatabase) {
        if (FDatabase->Finish()) {
            std::printf("Database %s: %lld rows written\n", qPrintable(FDatabase->MaskedUrl()),
                        FDatabase->RowsWritten());
        } else {
            std::fprintf(FTerminal, "trawlex-run: %s\n", qPrintable(FDatabase->Error()));
            if (FExitCode == 0 || FExitCode == 130)
                FExitCode = 3;
        }
        std::fflush(stdout);
    }
    if (FFetched + FFetchFailed > 0)
        std::printf("%lld files fetched into %s (%lld failed)\n", FFetched, qPrintable(FOutput), FFetchFailed);
    return FExitCode;
}

} // namespace

int yClusterWork(const TyaRunnerOptions &options)
{
    Worker worker(options);
    return worker.Exec();
}

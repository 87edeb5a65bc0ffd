/*
 * Fetches the files of a shared job for one worker, with tasks leased from Redis and an ordinary
 * download controller doing the transfers. Feed turns leased entries into download items and puts
 * them on the waiting list; Pump starts those whose host grants a slot through Enter. A state
 * change from the controller leads to End, which gives the slot back, reports through OnEnded and
 * lets Pump try the rest. FTasks and FOf hold each task until it ends. Prepare must run before the
 * first Feed, as it sets the limits, the callback and the timer.
 */
#include "TyaClusterDownloads.h"

#include "TyaClusterJob.h"
#include "TyaRunnerOptions.h"
#include "yRunnerDownloads.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/yRunSetup.h"
#include "core/base/yHttpSettings.h"
#include "core/download/yLocalFile.h"
#include "core/text/yUrl.h"
#include "shared/TyaSysSettings.h"

#include <QDir>
#include <QSet>

using namespace yCluster;

namespace {

// Longer than a renewal takes to come; a dead worker's slot is free after it.
constexpr int kSlotLeaseMs = 120000;

} // namespace

TyaClusterDownloads::TyaClusterDownloads(TyaRedisLink &link, const TyaRunnerOptions &options)
    : FLink(link), FOptions(options)
{
}

TyaClusterDownloads::~TyaClusterDownloads()
{
    // Cleared first, so that downloads stopped on the next line do not call back into an object
    // being destroyed. Slots are not given back here; Stop() does that, or their lease runs out.
    FController.OnTaskStateChanged = nullptr;
    FController.Stop();
}

void TyaClusterDownloads::Prepare(const Setup &setup)
{
    FSetup = setup;
    TyaSysSettings *settings = yGetSysSettings();
    settings->Read();
    yLoadSiteLogins(FController);
    // A project at its defaults stands for the counts a job would have.
    TyaFileController defaults;
    defaults.ReadTimeOut = yGetReadTimeOut();
    yApplyRunnerDownloadInfo(FController, defaults, *settings, setup.Output, FOptions);
    TyaDownloadControllerInfo &info = FController.DownloadInfo();
    // Counts below 1 would let nothing start, so they fall back to fixed ones. This comes before
    // FParallel is taken, which Room() depends on.
    if (info.FDownloadThreadCount < 1)
        info.FDownloadThreadCount = 20;
    if (info.FPerThreadCount < 1)
        info.FPerThreadCount = 12;
    FParallel = info.FDownloadThreadCount;
    FController.OnTaskStateChanged = [this](TyaDownloadItem *item) {
        if (item->FState == ypsFinished) {
            End(item);
        } else if (yIsEndState(item->FState)) {
            // A failed head request may still be restarted by the
            // controller (its retry question comes after the failure).
            QTimer::singleShot(1500, &FPump, [this, item] {
                // Looked at again after the 1.5 seconds: a restarted item is no longer in an end
                // state and keeps its task and its slot. FPump as context drops the call if this
                // object is gone by then.
                if (yIsEndState(item->FState))
                    End(item);
            });
        }
    };
    FPump.setInterval(100);
    QObject::connect(&FPump, &QTimer::timeout, [this] { Pump(); });
}

int TyaClusterDownloads::Room() const
{
    // Waiting tasks count like running ones: with 20 allowed, 12 running and 3 waiting, 5 more may
    // be leased. Feed does not check this limit, so the caller has to ask first.
    return FParallel - int(FTasks.size());
}

bool TyaClusterDownloads::Feed(const TyaRedisReply &entries)
{
    bool got = false;
    for (const TyaRedisReply &entry : entries.Items) {
        // An entry is an array of its ID and an array of alternating names and values; one without
        // the second array has nothing to fetch.
        if (entry.Items.size() < 2 || entry.Items[1].Type != TyaRedisReply::Array)
            continue; // deleted meanwhile
        const QByteArray id = entry.Items[0].Bytes;
        // An entry delivered again while it is held here must not start a second download of the
        // same file.
        if (FTasks.contains(id))
            continue;
        QString url, title, referer, saveTo;
        const TyaRedisReply &fields = entry.Items[1];
        for (size_t i = 0; i + 1 < fields.Items.size(); i += 2) {
            const QByteArray &name = fields.Items[i].Bytes;
            const QString value = fields.Items[i + 1].ToString();
            if (name == "url")
                url = value;
            else if (name == "title")
                title = value;
            else if (name == "referer")
                referer = value;
            else if (name == "saveto")
                saveTo = value;
        }
        // Added without being pending, so the controller leaves it alone until Pump has a slot for
        // its host. A refused item is reported as failed at once, which lets the owner acknowledge
        // the entry instead of holding its lease.
        TyaDownloadItem *item = FController.AddTask(url, title, ypsNone, referer, saveTo, false);
        if (!item) {
            if (OnEnded)
                OnEnded(id, url, true, QStringLiteral("no URL"));
            continue;
        }
        // Nothing of it is here: fetched whole.
        item->FReset = true;
        Task &task = FTasks[id];
        task.Id = id;
        task.Url = url;
        task.Host = yGetUrlHost(url, true);
        task.Item = item;
        FOf.insert(item, id);
        FWaiting << id;
        got = true;
    }
    if (got)
        Pump();
    return got;
}

QList<QByteArray> TyaClusterDownloads::Leased() const
{
    return FTasks.keys();
}

bool TyaClusterDownloads::Enter(Task &task)
{
    // With neither cap nor delay there is nothing to share between workers: the token stays empty,
    // and Leave and RenewSlots pass over the task.
    if (FSetup.Cap <= 0 && FSetup.DelayMs <= 0)
        return true;
    // The worker's name and a running number make each slot's token unique, such as "w1:dl:7", so
    // giving one back cannot free another's.
    const QByteArray token = FSetup.Worker + ":dl:" + QByteArray::number(++FSerial);
    TyaRedisReply reply;
    QString error;
    if (!FLink.Eval(kHostEnterScript, {},
                    {FSetup.Prefix, task.Host.toUtf8(), QByteArray::number(FSetup.Cap), QByteArray::number(FSetup.DelayMs),
                     QByteArray::number(kSlotLeaseMs), token},
                    reply, error)) {
        if (OnFailed)
            OnFailed(error);
        return false;
    }
    // Any other number is a wait in milliseconds. It is not used: the task stays in the list and
    // the pump asks again.
    if (reply.Number != 0)
        return false;
    task.Token = token;
    return true;
}

void TyaClusterDownloads::Leave(Task &task)
{
    if (task.Token.isEmpty())
        return;
    TyaRedisReply reply;
    QString error;
    if (!FLink.Command({"ZREM", FSetup.Prefix + "hostslots:" + task.Host.toUtf8(), task.Token}, reply, error) && OnFailed)
        OnFailed(error);
    // Cleared even when Redis failed; a slot left behind there ends with its lease.
    task.Token.clear();
}

void TyaClusterDownloads::Pump()
{
    // A host that is full now keeps its tasks waiting; the others go on.
    QSet<QString> full;
    bool started = false;
    // The index moves on only past a task that stays; removing one brings the next to the same
    // place.
    for (qsizetype i = 0; i < FWaiting.size();) {
        auto it = FTasks.find(FWaiting[i]);
        if (it == FTasks.end()) {
            FWaiting.removeAt(i);
            continue;
        }
        // One refusal settles the host for this round. Of five tasks for a free host with cap 2
        // and no delay, two start, the third is refused and the last two cost no call to Redis.
        if (full.contains(it->Host) || !Enter(*it)) {
            full.insert(it->Host);
            ++i;
            continue;
        }
        FWaiting.removeAt(i);
        it->Item->SetState(ypsPending);
        FController.AddPendingItem(it->Item);
        started = true;
    }
    if (started)
        FController.Start(ydmSingle);
    // The timer ticks only while something waits for a slot.
    if (FWaiting.isEmpty())
        FPump.stop();
    else if (!FPump.isActive())
        FPump.start();
}

void TyaClusterDownloads::End(TyaDownloadItem *item)
{
    const auto of = FOf.find(item);
    // An item that has already ended is unknown here, so a late second call reports nothing twice.
    if (of == FOf.end())
        return;
    const QByteArray id = of.value();
    FOf.erase(of);
    auto it = FTasks.find(id);
    if (it == FTasks.end())
        return;
    // Copied and taken out before OnEnded runs, so that Room() already counts the free place if
    // the owner asks from there.
    Task task = *it;
    FTasks.erase(it);
    Leave(task);
    const bool failed = item->FState != ypsFinished;
    QString result;
    if (failed) {
        result = item->FErrorMsg.isEmpty() ? QStringLiteral("not finished") : item->FErrorMsg;
    } else {
        // A relative name is completed as the controller lays files out: output folder, cleaned
        // subfolder, file name.
        result = QDir::isAbsolutePath(item->FFileName)
                     ? item->FFileName
                     : yCombinePath(yCombinePath(FSetup.Output, ySanitizeSubFolder(item->FSaveTo)), item->FFileName);
    }
    if (OnEnded)
        OnEnded(id, task.Url, failed, result);
    // More may start now: a slot of the host came free.
    if (!FWaiting.isEmpty())
        QTimer::singleShot(0, &FPump, [this] { Pump(); });
}

bool TyaClusterDownloads::RenewSlots(QString &error)
{
    // The renewal script takes the slots of one host, so tokens are gathered by host first. Tasks
    // still waiting have none.
    QHash<QString, QList<QByteArray>> byHost;
    for (const Task &task : std::as_const(FTasks))
        if (!task.Token.isEmpty())
            byHost[task.Host] << task.Token;
    for (auto it = byHost.cbegin(); it != byHost.cend(); ++it) {
        TyaRedisReply reply;
        if (!FLink.Eval(kHostRenewScript, {},
                        QList<QByteArray>{FSetup.Prefix, it.key().toUtf8(), QByteArray::number(kSlotLeaseMs)} + it.value(),
                        reply, error))
            return false;
    }
    return true;
}

// Slots are given back at once rather than left to their two-minute lease, so other workers can
// use the hosts. OnEnded is not called for the stopped tasks: they count neither as fetched nor as
// failed.
void TyaClusterDownloads::Stop()
{
    FPump.stop();
    FController.OnTaskStateChanged = nullptr;
    FController.Stop();
    for (Task &task : FTasks)
        Leave(task);
}

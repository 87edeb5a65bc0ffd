#include "companions/TyaBackgroundJob.h"

TyaBackgroundJob::TyaBackgroundJob(QObject *parent)
    : QObject(parent)
{
}

TyaBackgroundJob::~TyaBackgroundJob()
{
    Wait();
}

bool TyaBackgroundJob::Run(std::function<void()> work, std::function<void()> done)
{
    if (FThread)
        return false;
    FDone = std::move(done);
    FThread.reset(QThread::create(std::move(work)));
    // Queued to this object's thread: the handler runs after the thread ended.
    const quint64 run = ++FRun;
    connect(FThread.get(), &QThread::finished, this, [this, run] { Finished(run); }, Qt::QueuedConnection);
    FThread->start();
    return true;
}

void TyaBackgroundJob::Wait()
{
    if (!FThread)
        return;
    FThread->wait();
    FThread.reset();
    FDone = nullptr;
}

void TyaBackgroundJob::Finished(quint64 run)
{
    // A late notice of work that Wait() already collected.
    if (!FThread || run != FRun)
        return;
    FThread->wait();
    FThread.reset();
    // The handler may start the next piece of work.
    std::function<void()> done = std::move(FDone);
    FDone = nullptr;
    if (done)
        done();
}

/*
 * Runs one work at a time on its own std::thread, with results passed back through a hand-over
 * shared by the thread and this object.
 */
#include "Editor/TyaWorkerThread.h"

#include "core/base/TyaSyncHandOver.h"

TyaWorkerThread::TyaWorkerThread(QObject *target) : FTarget(target) {}

TyaWorkerThread::~TyaWorkerThread()
{
    Stop();
}

void TyaWorkerThread::Stop()
{
    // Must come before the join: a work waiting in deliver for this thread would otherwise never
    // end.
    if (FHandOver)
        FHandOver->Abandon();
    if (FThread.joinable())
        FThread.join();
    FHandOver.reset();
}

void TyaWorkerThread::Start(std::function<void(const Deliver &deliver)> work)
{
    Stop();
    FHandOver = TyaSyncHandOver::Create(FTarget);
    std::shared_ptr<TyaSyncHandOver> handOver = FHandOver;
    FThread = std::thread([handOver, work = std::move(work)] {
        const Deliver deliver = [handOver](std::function<void()> fn) { return handOver->Run(std::move(fn)); };
        try {
            work(deliver);
        } catch (...) {
            // The work reports its own failures; nothing may end the program here.
        }
    });
}

#include "core/base/TyaWorkerThread.h"

#include "core/base/TyaSyncHandOver.h"

TyaWorkerThread::TyaWorkerThread(QObject *target) : FTarget(target) {}

TyaWorkerThread::~TyaWorkerThread()
{
    Stop();
}

void TyaWorkerThread::Stop()
{
    if (FHandOver)
        FHandOver->Abandon();
    if (FThread.joinable())
        FThread.join();
    FHandOver.reset();
    FRunning = false;
}

void TyaWorkerThread::Begin(std::function<void(TyaSyncHandOver &handOver)> body)
{
    Stop();
    FHandOver = TyaSyncHandOver::Create(FTarget);
    FRunning = true;
    FThread = std::thread([handOver = FHandOver, body = std::move(body)] {
        try {
            body(*handOver);
        } catch (...) {
            // The work reports its own failures; nothing may end the program here.
        }
    });
}

void TyaWorkerThread::Start(std::function<void(const Deliver &deliver)> work)
{
    Begin([work = std::move(work)](TyaSyncHandOver &handOver) {
        const Deliver deliver = [&handOver](std::function<void()> fn) { return handOver.Run(std::move(fn)); };
        work(deliver);
    });
}

bool TyaWorkerThread::Run(std::function<void()> work, std::function<void()> done)
{
    if (FRunning)
        return false;
    Begin([this, work = std::move(work), done = std::move(done)](TyaSyncHandOver &handOver) mutable {
        try {
            work();
        } catch (...) {
            // As above; the handler still runs.
        }
        // Posted, not waited for: the thread ends right after, and the
        // handler collects it first. Stop drops the handler unrun, so this
        // object is alive whenever it runs.
        handOver.Post([this, done = std::move(done)] {
            if (FThread.joinable())
                FThread.join();
            FRunning = false;
            if (done)
                done();
        });
    });
    return true;
}

#include "core/download/TyaThread.h"

#include "core/base/TyaWorkerPool.h"
#include "core/base/yDebugLog.h"

#include <exception>

TyaThread::TyaThread(std::shared_ptr<TyaClientLink> link)
    : FLink(std::move(link))
{
}

TyaThread::~TyaThread() = default;

void TyaThread::Start()
{
    try {
        TyaWorkerPool::Instance().Run([this] {
            std::unique_ptr<TyaThread> self(this);
            try {
                Execute();
            } catch (...) {
                // Execute reports its own failures; nothing may leave the worker.
            }
        });
    } catch (const std::exception &e) {
        // No thread to run on: the job never starts; the client's stall
        // watchdog sees the chunk make no progress.
        yDebugLog(QStringLiteral("Cannot start a transfer thread: ") + QString::fromUtf8(e.what()), -1);
        delete this;
    }
}

#include "core/download/TyaThread.h"

#include "core/download/TyaTransferPool.h"

TyaThread::TyaThread(std::shared_ptr<TyaClientLink> link)
    : FLink(std::move(link))
{
}

TyaThread::~TyaThread() = default;

void TyaThread::Start()
{
    TyaTransferPool::Instance().Run([this] {
        std::unique_ptr<TyaThread> self(this);
        try {
            Execute();
        } catch (...) {
            // Execute reports its own failures; nothing may leave the worker.
        }
    });
}

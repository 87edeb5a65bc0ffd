#include "core/TyaSyncHandOver.h"

#include "shared/yDebugOutput.h"

#include <QThread>

#include <algorithm>

std::shared_ptr<TyaSyncHandOver> TyaSyncHandOver::Create(QObject *target)
{
    return std::shared_ptr<TyaSyncHandOver>(new TyaSyncHandOver(target));
}

TyaSyncHandOver::TyaSyncHandOver(QObject *target)
    : FTarget(target), FTargetThread(target->thread())
{
}

TyaSyncHandOver::~TyaSyncHandOver() = default;

bool TyaSyncHandOver::Run(std::function<void()> fn)
{
    if (QThread::currentThread() == FTargetThread) {
        yOutputDebugString(QStringLiteral("hand-over refused: called on the controlling thread"));
        return false;
    }
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    std::unique_lock<std::mutex> lock(FLock);
    if (FAbandoned)
        return false;
    FWaiting.push_back(call);
    // Posted under the lock: Abandon (and with it the end of the target)
    // cannot come in between.
    QMetaObject::invokeMethod(
        FTarget, [self = shared_from_this(), call] { self->Execute(call); }, Qt::QueuedConnection);
    call->changed.wait(lock, [&] { return call->state == Call::Done || call->state == Call::Dropped; });
    return call->state == Call::Done;
}

void TyaSyncHandOver::Execute(const std::shared_ptr<Call> &call)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (call->state != Call::Waiting)
            return;
        FWaiting.erase(std::remove(FWaiting.begin(), FWaiting.end(), call), FWaiting.end());
        if (FAbandoned) {
            call->state = Call::Dropped;
            call->changed.notify_one();
            return;
        }
        call->state = Call::Running;
    }
    try {
        call->fn();
    } catch (const std::exception &e) {
        yOutputDebugString(QStringLiteral("hand-over call failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        yOutputDebugString(QStringLiteral("hand-over call failed"));
    }
    std::lock_guard<std::mutex> lock(FLock);
    call->state = Call::Done;
    call->changed.notify_one();
}

void TyaSyncHandOver::Abandon()
{
    std::lock_guard<std::mutex> lock(FLock);
    FAbandoned = true;
    for (const auto &call : FWaiting) {
        call->state = Call::Dropped;
        call->changed.notify_one();
    }
    FWaiting.clear();
}

bool TyaSyncHandOver::Abandoned() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAbandoned;
}

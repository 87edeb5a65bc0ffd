#include "core/TyaSyncHandOver.h"

#include "shared/yDebugOutput.h"

#include <QThread>

#include <exception>

// Lives on the controlling thread as a child of the target; the workers post
// Drain to it. It holds the hand-over weakly: a hand-over may end first.
class TyaHandOverPump : public QObject
{
    Q_OBJECT
public:
    explicit TyaHandOverPump(QObject *parent) : QObject(parent) {}
    Q_INVOKABLE void Drain()
    {
        if (const std::shared_ptr<TyaSyncHandOver> owner = Owner.lock())
            owner->Drain();
    }
    std::weak_ptr<TyaSyncHandOver> Owner;
};

std::shared_ptr<TyaSyncHandOver> TyaSyncHandOver::Create(QObject *target)
{
    std::shared_ptr<TyaSyncHandOver> handOver(new TyaSyncHandOver(target));
    handOver->FPump->Owner = handOver;
    return handOver;
}

TyaSyncHandOver::TyaSyncHandOver(QObject *target)
    : FPump(new TyaHandOverPump(target)), FTargetThread(target->thread())
{
}

// The pump is the target's child and is freed with it (or by Abandon).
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
    FQueue.push_back(call);
    if (!FPosted) {
        // Posted under the lock: Abandon, which lets the pump go, cannot
        // come in between.
        FPosted = true;
        QMetaObject::invokeMethod(FPump, "Drain", Qt::QueuedConnection);
    }
    call->changed.wait(lock, [&] { return call->state == Call::Done || call->state == Call::Dropped; });
    return call->state == Call::Done;
}

void TyaSyncHandOver::Drain()
{
    // Only the calls queued now: a steady stream of new ones must not keep
    // the controlling thread from its timers and other events.
    std::size_t left;
    {
        std::lock_guard<std::mutex> lock(FLock);
        left = FQueue.size();
    }
    for (; left > 0; --left) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FAbandoned || FQueue.empty())
                break;
            call = FQueue.front();
            FQueue.pop_front();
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
    std::lock_guard<std::mutex> lock(FLock);
    if (FAbandoned || FQueue.empty())
        FPosted = false;
    else
        QMetaObject::invokeMethod(FPump, "Drain", Qt::QueuedConnection);
}

void TyaSyncHandOver::Abandon()
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FAbandoned)
        return;
    FAbandoned = true;
    for (const auto &call : FQueue) {
        call->state = Call::Dropped;
        call->changed.notify_one();
    }
    FQueue.clear();
    // No worker posts to the pump any more; a Drain may be on the stack.
    FPump->deleteLater();
}

bool TyaSyncHandOver::Abandoned() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAbandoned;
}

#include "TyaSyncHandOver.moc"

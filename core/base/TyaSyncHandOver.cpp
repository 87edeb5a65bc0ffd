#include "core/base/TyaSyncHandOver.h"

#include "shared/yDebugOutput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

#include <exception>

namespace {

// Asks the pump to drain; one is on its way at a time per hand-over.
const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// Lives on the controlling thread as a child of the target and runs the
// queued calls there. Workers wake it with a posted event: the thread's own
// waker then serves every hand-over that has calls, so a busy controlling
// thread wakes once for many of them and no hand-over needs a descriptor of
// its own. It holds the hand-over weakly: a hand-over may end first. When
// it goes, the hand-over is abandoned.
class TyaHandOverPump : public QObject
{
public:
    explicit TyaHandOverPump(QObject *parent) : QObject(parent) {}
    ~TyaHandOverPump() override
    {
        // Under the hand-over's lock: a worker that is posting to the pump
        // finishes first, and none posts afterwards. What is posted and not
        // yet delivered goes with the object.
        if (const std::shared_ptr<TyaSyncHandOver> owner = Owner.lock())
            owner->DropAll();
    }

    // Worker side, with the hand-over's lock held (the pump cannot go
    // meanwhile).
    void Wake() { QCoreApplication::postEvent(this, new QEvent(kDrainEvent)); }

    // Drains again after ms (a gathering window), once per window.
    void DrainLater(int ms)
    {
        if (FWindow == 0)
            FWindow = startTimer(ms, Qt::PreciseTimer);
    }

    std::weak_ptr<TyaSyncHandOver> Owner;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == kDrainEvent) {
            Drain();
            return true;
        }
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() != FWindow)
            return;
        killTimer(FWindow);
        FWindow = 0;
        Drain();
    }

private:
    void Drain()
    {
        if (const std::shared_ptr<TyaSyncHandOver> owner = Owner.lock())
            owner->Drain();
    }

    int FWindow = 0;  // the gathering window's timer
};

std::shared_ptr<TyaSyncHandOver> TyaSyncHandOver::Create(QObject *target)
{
    std::shared_ptr<TyaSyncHandOver> handOver(new TyaSyncHandOver());
    handOver->FTargetThread = std::this_thread::get_id();
    handOver->FPump = new TyaHandOverPump(target);
    handOver->FPump->Owner = handOver;
    return handOver;
}

// The pump is the target's child and is freed with it (or by Abandon).
TyaSyncHandOver::~TyaSyncHandOver() = default;

bool TyaSyncHandOver::Queue(const std::shared_ptr<Call> &call)
{
    if (FAbandoned)
        return false;
    FQueue.push_back(call);
    if (!FPosted || (FGathering && !call->posted)) {
        // Under the lock: the pump cannot go meanwhile.
        FPosted = true;
        FPump->Wake();
    }
    return true;
}

bool TyaSyncHandOver::Run(std::function<void()> fn)
{
    if (std::this_thread::get_id() == FTargetThread) {
        yOutputDebugString(QStringLiteral("hand-over refused: called on the controlling thread"));
        return false;
    }
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    std::unique_lock<std::mutex> lock(FLock);
    if (!Queue(call))
        return false;
    call->changed.wait(lock, [&] { return call->state == Call::Done || call->state == Call::Dropped; });
    return call->state == Call::Done;
}

bool TyaSyncHandOver::Post(std::function<void()> fn)
{
    if (std::this_thread::get_id() == FTargetThread) {
        yOutputDebugString(QStringLiteral("hand-over refused: called on the controlling thread"));
        return false;
    }
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    call->posted = true;
    std::lock_guard<std::mutex> lock(FLock);
    return Queue(call);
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
    std::size_t ran = 0;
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
        ++ran;
        try {
            call->fn();
        } catch (const std::exception &e) {
            yOutputDebugString(QStringLiteral("hand-over call failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            yOutputDebugString(QStringLiteral("hand-over call failed"));
        }
        if (call->posted) {
            // Nobody waits; what it holds is freed here, outside the lock.
            call->fn = nullptr;
            continue;
        }
        std::lock_guard<std::mutex> lock(FLock);
        call->state = Call::Done;
        call->changed.notify_one();
    }
    std::lock_guard<std::mutex> lock(FLock);
    if (FAbandoned) {
        FPosted = false;
    } else if (FGatherMs > 0 && ran > 0) {
        // Calls keep coming: the next ones wait for the window's end (or
        // for a waiting call), which runs them together.
        FGathering = true;
        FPump->DrainLater(FGatherMs);
    } else if (FQueue.empty()) {
        FPosted = false;
        FGathering = false;
    } else {
        FPump->Wake();
    }
}

void TyaSyncHandOver::GatherPosted(int ms)
{
    std::lock_guard<std::mutex> lock(FLock);
    FGatherMs = ms;
}

TyaHandOverPump *TyaSyncHandOver::DropAll()
{
    // Posted calls are freed after the lock is let go: what they hold may
    // take its time to go.
    std::deque<std::shared_ptr<Call>> dropped;
    TyaHandOverPump *pump = nullptr;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FAbandoned = true;
        for (const auto &call : FQueue) {
            call->state = Call::Dropped;
            call->changed.notify_one();
        }
        dropped.swap(FQueue);
        pump = FPump;
        FPump = nullptr;
    }
    return pump;
}

void TyaSyncHandOver::Abandon()
{
    // No worker wakes the pump any more; a Drain may be on the stack.
    if (TyaHandOverPump *pump = DropAll()) {
        pump->Owner.reset();
        pump->deleteLater();
    }
}

bool TyaSyncHandOver::Abandoned() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FAbandoned;
}

#include "core/download/TyaClientLink.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <deque>

#include <fcntl.h>
#include <unistd.h>


namespace {

// A hand-over waiting for the controlling thread. Calls travel through this
// inbox, guarded by a standard mutex, and the event posted to the thread
// only says "look in the inbox": everything a call carries is published
// and taken under that mutex.
struct PendingCall {
    std::shared_ptr<TyaClientLink> link;
    const std::function<void(TyaDownloadClient &)> *fn = nullptr;
    bool done = false;  // guarded by the link's mutex
    bool ran = false;
    std::condition_variable wake;
};

std::mutex gInboxMutex;
std::deque<std::shared_ptr<PendingCall>> gInbox;

void drainInbox()
{
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard<std::mutex> lock(gInboxMutex);
            if (gInbox.empty())
                return;
            call = std::move(gInbox.front());
            gInbox.pop_front();
        }
        call->link->Run(call->fn, call->done, call->ran, call->wake);
    }
}

// Wakes the controlling thread through a pipe: a worker writes a byte, the
// thread's notifier reads them all and drains the inbox. Nothing but the
// byte crosses, so no memory is shared outside the inbox's mutex.
class Waker : public QObject
{
public:
    explicit Waker(QObject *parent) : QObject(parent)
    {
        if (::pipe2(FFds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        auto *notifier = new QSocketNotifier(FFds[0], QSocketNotifier::Read, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[256];
            while (::read(FFds[0], bytes, sizeof bytes) > 0) {
            }
            drainInbox();
        });
    }
    ~Waker() override
    {
        FClosing.store(true);
        // The write end stays open: a late worker's byte must not land in a
        // reused descriptor.
        if (FFds[0] >= 0)
            ::close(FFds[0]);
    }
    bool Wake()
    {
        if (FFds[1] < 0 || FClosing.load())
            return false;
        const char byte = 1;
        const ssize_t n = ::write(FFds[1], &byte, 1);
        return n == 1 || (n < 0 && errno == EAGAIN);  // a full pipe wakes anyway
    }

private:
    int FFds[2] = {-1, -1};
    std::atomic<bool> FClosing{false};
};

std::atomic<Waker *> gWaker{nullptr};

} // namespace

void TyaClientLink::Run(const std::function<void(TyaDownloadClient &)> *fn, bool &done, bool &ran,
                        std::condition_variable &wake)
{
    // On the controlling thread, where the client is closed and freed, so
    // the check and the call cannot be overtaken.
    bool closed;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        closed = FClosed;
    }
    bool called = false;
    if (!closed) {
        try {
            (*fn)(*FClient);  // fn is alive: its thread waits until done or closed
            called = true;
        } catch (...) {
        }
    }
    // Notified under the lock: the waiter cannot return (and its call be
    // dropped) between the flag and the notification.
    std::lock_guard<std::mutex> lock(FMutex);
    done = true;
    ran = called;
    wake.notify_one();
}

bool TyaClientLink::Call(const std::function<void(TyaDownloadClient &)> &fn)
{
    QObject *target = FTarget.data();
    if (!target || QThread::currentThread() == target->thread())
        return false;
    auto call = std::make_shared<PendingCall>();
    call->link = shared_from_this();
    call->fn = &fn;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FClosed)
            return false;
    }
    {
        std::lock_guard<std::mutex> lock(gInboxMutex);
        gInbox.push_back(call);
    }
    Waker *waker = gWaker.load();
    if (!waker || !waker->Wake())
        return false;
    std::unique_lock<std::mutex> lock(FMutex);
    FWaiting.push_back(&call->wake);
    call->wake.wait(lock, [&] { return call->done || FClosed; });
    std::erase(FWaiting, &call->wake);
    return call->ran;
}

void TyaClientLink::Close()
{
    FStop.store(true);
    std::lock_guard<std::mutex> lock(FMutex);
    FClosed = true;
    for (std::condition_variable *waiting : FWaiting)
        waiting->notify_one();
}

bool TyaClientLink::Closed() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FClosed;
}

TyaClientLink::TyaClientLink(TyaDownloadClient *client)
    : FClient(client), FTarget(QCoreApplication::instance())
{
    // Links are made on the controlling thread: so is the waker. It lives
    // as long as the process, so a late worker never wakes a freed object.
    if (!gWaker.load() && FTarget)
        gWaker.store(new Waker(nullptr));
}

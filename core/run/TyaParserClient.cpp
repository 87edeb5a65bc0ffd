/*
 * Takes one page from start to end: Start launches a parser thread for the item, SafeWrite or
 * DoError settles it, and ThreadEnded announces that the thread is gone. Settling moves the item
 * to finished or failed, which its handler carries over to the work list, and calls OnEnd to give
 * the slot back. Callbacks may stop or release the client in the middle of this, so the settling
 * methods hold a CallScope and the run lock, and a set Terminated flag makes late results drop
 * out.
 */
#include "core/run/TyaParserClient.h"

#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/items/TyaStringItem.h"
#include "shared/yDebugOutput.h"

#include <exception>

// Keeps the client alive while one of its calls runs; frees it at the end of
// the outermost call when Release was asked for meanwhile.
class TyaParserClient::CallScope
{
public:
    explicit CallScope(TyaParserClient *client) : FClient(client) { ++FClient->FCallDepth; }
    // Calls nest: a thread that cannot be started leads from Start through SetError to DoError,
    // which raises the depth to 3. A Release requested in there only sets the flag, and the delete
    // waits until the count is back at 0.
    ~CallScope()
    {
        if (--FClient->FCallDepth == 0 && FClient->FReleasePending)
            delete FClient;
    }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    TyaParserClient *FClient;
};

// Holds the run lock for the length of a scope.
class TyaParserClient::RunLockScope
{
public:
    explicit RunLockScope(TyaParserClient *client) : FClient(client) { FClient->RunLock(); }
    ~RunLockScope() { FClient->RunUnLock(); }
    RunLockScope(const RunLockScope &) = delete;
    RunLockScope &operator=(const RunLockScope &) = delete;

private:
    TyaParserClient *FClient;
};

namespace {

QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

TyaParserClient::TyaParserClient(TyaCustomParserController *controller, QObject *owner)
    : QObject(owner), FController(controller)
{
}

TyaParserClient::~TyaParserClient()
{
    // Set before the thread is terminated, so that SafeWrite and DoError return at once from here
    // on.
    Destroying = true;
    if (FParserThread)
        FParserThread->Terminate(true);
}

void TyaParserClient::Release()
{
    if (FCallDepth > 0) {
        FReleasePending = true;
        return;
    }
    delete this;
}

void TyaParserClient::RunLock()
{
    if (OnLock)
        OnLock();
}

void TyaParserClient::RunUnLock()
{
    if (OnUnLock)
        OnUnLock();
}

void TyaParserClient::FreeItem()
{
    FItem.reset();
}

void TyaParserClient::SetItem(const TyaStringItem &workItem, int oriIndex)
{
    FItem = std::make_unique<TyaStringItem>();
    FItem->Assign(workItem);
    // ClientItemStateChanged uses this index to find the work item that the copy stands for.
    FItem->OriIndex = oriIndex;
    FItem->OnItemStateChanged.set(&TyaParserHelper::ClientItemStateChanged, FController->ParserHelper());
}

void TyaParserClient::Start()
{
    CallScope scope(this);
    try {
        if (FParserThread) {
            FParserThread->Terminate(true);
            FParserThread.reset();
        }
        Terminated = false;
        Run();
    } catch (...) {
        SetError(messageOf(std::current_exception()));
    }
}

void TyaParserClient::Run()
{
    if (!FItem) {
        if (OnEnd)
            OnEnd(this);
        return;
    }
    if (Starting)
        return;
    Starting = true;
    StartThread();
}

void TyaParserClient::StartThread()
{
    for (;;) {
        std::shared_ptr<TyaParserThread> thread;
        try {
            thread = TyaParserThread::Create(this, *FItem, FController->ParserSetup());
            // Stored before the start, so that ThreadEnded can recognise this thread however early
            // it ends.
            FParserThread = thread;
            thread->Start();
            return;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            if (thread)
                thread->Terminate(true);
            // With no thread held, DropClient knows that no ThreadEnded will follow and releases
            // the client itself.
            FParserThread.reset();
            // A RetryCount of 2 gives three attempts: failures at 2 and 1 loop again, and the
            // failure at 0 is rethrown for Start to turn into SetError.
            if (RetryCount <= 0)
                std::rethrow_exception(error);
            yOutputDebugString(QStringLiteral("retry start thread:") + messageOf(error)
                               + QStringLiteral("|RetryCount:") + QString::number(RetryCount));
            --RetryCount;
        }
    }
}

void TyaParserClient::Stop(bool detach)
{
    Terminated = true;
    if (FParserThread) {
        FParserThread->Terminate(detach);
        // Without detach the pointer is kept, so ThreadEnded can still match the thread and fire
        // OnFree.
        if (detach)
            FParserThread.reset();
    }
    Starting = false;
}

void TyaParserClient::Pause()
{
    if (FParserThread)
        FParserThread->TogglePause();
}

void TyaParserClient::SafeWrite(TyaCustomResultParser *parser)
{
    if (Terminated || Destroying)
        return;
    // Declared before the lock and therefore destroyed after it: unlocking goes through this
    // client, which the end of the scope may delete.
    CallScope scope(this);
    RunLockScope lock(this);
    try {
        FController->SafeWrite(parser);
        FController->ParserEnd(parser);
        // Written is finished, even when a notification stopped the run
        // meanwhile: a later start must not write the page a second time.
        if (FItem)
            FItem->SetItemState(ypsFinished);
        FreeItem();
        if (!Terminated && OnEnd)
            OnEnd(this);
    } catch (...) {
        const QString message = messageOf(std::current_exception());
        yOutputDebugString(QStringLiteral("SafeWrite error:") + message);
        // The item must end, or its slot is never freed and the run never
        // ends: it fails with the message.
        if (FItem) {
            FItem->LastError = message;
            try {
                FItem->SetItemState(ypsFailed);
            } catch (...) {
                yOutputDebugString(QStringLiteral("SafeWrite error:") + messageOf(std::current_exception()));
            }
        }
        FreeItem();
        if (!Terminated && OnEnd)
            OnEnd(this);
    }
}

void TyaParserClient::SetError(const QString &message)
{
    CallScope scope(this);
    // Stored before the state changes, because ClientItemStateChanged copies the text to the work
    // item together with the state.
    if (FItem)
        FItem->LastError = message;
    DoError();
}

void TyaParserClient::DoError()
{
    if (Terminated || Destroying)
        return;
    CallScope scope(this);
    RunLockScope lock(this);
    // DropClient may call Release in here; the scope above keeps the client and its item alive for
    // the failed state that follows.
    if (OnEnd)
        OnEnd(this);
    if (FItem)
        FItem->SetItemState(ypsFailed);
    FreeItem();
}

void TyaParserClient::ThreadEnded(TyaParserThread *thread)
{
    // The late end of a thread that has been replaced must not clear its successor.
    if (FParserThread.get() == thread)
        FParserThread.reset();
    Starting = false;
    // Has to stay last: no CallScope is held here, so FreeClient may delete this client during the
    // call.
    if (OnFree)
        OnFree(this);
}

#pragma once
// One slot of a step's client pool: it holds a copy of the work item being
// read, starts a parser thread for it and, on the controlling thread,
// writes the finished page or records its error, then lets the pool drop
// it (OnEnd) and free it when its thread has ended (OnFree).
//
// A client may be asked to go away while one of its own calls is still on
// the stack (a notification stopping the run from inside a page's write);
// Release then frees it when that call returns.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TyaCustomParserController;
class TyaCustomResultParser;
class TyaParserThread;
class TyaStringItem;

class TyaParserClient : public QObject
{
public:
    explicit TyaParserClient(TyaCustomParserController *controller, QObject *owner = nullptr);
    ~TyaParserClient() override;

    // -- overridable operations
    // Records the error on the item and reports it (DoError).
    virtual void SetError(const QString &message);
    // Starts the thread for the item, unless one is starting already.
    virtual void Run();
    // Makes and starts the parser thread, trying again up to RetryCount
    // times when that fails.
    virtual void StartThread();
    // Stops a previous thread, then Run. Errors become SetError.
    virtual void Start();
    // The client and its thread stop; a page still being read is dropped.
    // With detach the thread does not report its end either.
    virtual void Stop(bool detach);
    virtual void Pause();
    // Unless stopped: under the run lock, the pool drops the client and the
    // item fails.
    virtual void DoError();

    // The page of the thread is finished (controlling thread).
    void SafeWrite(TyaCustomResultParser *parser);
    // The thread has ended (controlling thread): fires OnFree.
    void ThreadEnded(TyaParserThread *thread);

    // The client's item := a copy of workItem, OriIndex := its index in the
    // work list, its state changes reported to the step's helper.
    void SetItem(const TyaStringItem &workItem, int oriIndex);
    TyaStringItem *Item() const { return FItem.get(); }
    TyaCustomParserController *Controller() const { return FController; }
    TyaParserThread *ParserThread() const { return FParserThread.get(); }

    // Frees the client now, or when the call of its own that is running
    // returns. The pool's way to free it.
    void Release();

    bool Terminated = false;
    bool Destroying = false;
    bool Starting = false;
    int RetryCount = 2;

    std::function<void(TyaParserClient *)> OnEnd;
    std::function<void(TyaParserClient *)> OnFree;
    std::function<void()> OnLock;
    std::function<void()> OnUnLock;

private:
    class CallScope;
    class RunLockScope;
    void RunLock();
    void RunUnLock();
    void FreeItem();

    TyaCustomParserController *FController;
    std::unique_ptr<TyaStringItem> FItem;
    std::shared_ptr<TyaParserThread> FParserThread;
    int FCallDepth = 0;
    bool FReleasePending = false;
};

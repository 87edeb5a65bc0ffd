#pragma once
// The worker that reads one page for a parser client (on a thread of
// TyaWorkerPool): it makes the page parser of its step, fetches, tokenises,
// matches and post-processes on objects no other thread touches, then posts
// the finished parser (or the error) to its client on the controlling thread
// through the step's hand-over, and ends without waiting for it. The parser
// lives until the hand-over has run (or dropped) the call; the thread object
// is freed when that call and its client have both let go of it.
//
// Client links are only read and changed on the controlling thread.

#include "core/items/TyaStringItem.h"
#include "core/pagekinds/yParserClass.h"
#include "core/parse/TyaRenderContext.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class TyaParserClient;
struct TyaOutputState;
class TyaSyncHandOver;
class TyaResultSink;

// What a thread needs from its step controller, copied when it is made.
struct TyaParserSetup {
    TyaParserClass ParserClass = nullptr;
    QString RuleName;
    QString TopRule;
    QString OutputPath;
    std::shared_ptr<TyaOutputState> Output;  // the run's
    // The engine's debug lines of the page and the trace of its rule items
    // go to the log.
    bool Trace = false;
    // Character references in extracted values are decoded (a run setting).
    bool DecodeEntities = false;
    std::shared_ptr<TyaSyncHandOver> HandOver;
    // Render= steps: the renderer and the step's choice (empty: none).
    TyaRenderContext Render;
    // Gets the rows the page's writer writes (owned by the run).
    TyaResultSink *ResultSink = nullptr;
};

class TyaParserThread : public std::enable_shared_from_this<TyaParserThread>
{
public:
    // Copies the item's text to Url and its title to Parent.
    static std::shared_ptr<TyaParserThread> Create(TyaParserClient *client, const TyaStringItem &item,
                                                   TyaParserSetup setup);
    ~TyaParserThread();
    TyaParserThread(const TyaParserThread &) = delete;
    TyaParserThread &operator=(const TyaParserThread &) = delete;

    // Starts the thread. Throws std::system_error when no thread can be
    // had for it.
    void Start();

    // -- controlling thread
    // The thread is told to stop: its results go nowhere. With detach the
    // client is not told when the thread ends either.
    void Terminate(bool detach);
    // Holds the thread before it fetches or hands over, or lets it go on.
    void TogglePause();
    TyaParserClient *Client() const { return FClient; }
    bool Terminated() const { return FTerminated.load(); }

    const QString &Url() const { return FUrl; }
    const QString &Parent() const { return FParent; }
    // Set by the thread before it hands an error over.
    const QString &LastError() const { return FLastError; }

    // Parser threads (pages) still running in this process.
    static int LiveCount();
    // Waits up to msecs for every parser thread to end; true when none is
    // left. Abandon the hand-overs first, or waiting threads cannot end.
    static bool WaitForAll(int msecs);

private:
    TyaParserThread(TyaParserClient *client, const TyaStringItem &item, TyaParserSetup setup);
    struct LiveToken;
    void Execute(std::shared_ptr<LiveToken> live);
    void WaitWhilePaused();
    // On the controlling thread: the page's outcome to the client, then the
    // end of the thread.
    void HandOverResult(TyaCustomResultParser *parser, bool failed);

    TyaParserClient *FClient = nullptr;     // results go here
    TyaParserClient *FEndClient = nullptr;  // told when the thread ends
    TyaParserSetup FSetup;
    TyaStringItem FItem;
    QString FUrl;
    QString FParent;
    QString FLastError;
    std::atomic<bool> FTerminated{false};
    std::mutex FPauseLock;
    std::condition_variable FPauseChanged;
    bool FPaused = false;
};

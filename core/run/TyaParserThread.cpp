#include "core/run/TyaParserThread.h"
#include "core/parse/TyaRuleTrace.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/run/TyaParserClient.h"
#include "core/base/TyaWorkerPool.h"
#include "core/base/TyaSyncHandOver.h"
#include "core/base/yDebugLog.h"
#include "shared/yDebugOutput.h"

#include <chrono>
#include <exception>

namespace {

std::mutex gLiveLock;
std::condition_variable gLiveChanged;
int gLiveCount = 0;

void addLive(int delta)
{
    std::lock_guard<std::mutex> lock(gLiveLock);
    gLiveCount += delta;
    if (gLiveCount == 0)
        gLiveChanged.notify_all();
}

// A copy that shares no data with the original. What a thread is given and
// gives back is copied so: a text is then only ever touched by one thread,
// and no two threads count references to the same text.
QString ownCopy(const QString &text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

} // namespace

std::shared_ptr<TyaParserThread> TyaParserThread::Create(TyaParserClient *client, const TyaStringItem &item,
                                                         TyaParserSetup setup)
{
    return std::shared_ptr<TyaParserThread>(new TyaParserThread(client, item, std::move(setup)));
}

TyaParserThread::TyaParserThread(TyaParserClient *client, const TyaStringItem &item, TyaParserSetup setup)
    : FClient(client), FEndClient(client), FSetup(std::move(setup)), FUrl(ownCopy(item.Text)),
      FParent(ownCopy(item.Title))
{
    FSetup.RuleName = ownCopy(FSetup.RuleName);
    FSetup.TopRule = ownCopy(FSetup.TopRule);
    FSetup.OutputPath = ownCopy(FSetup.OutputPath);
    FItem.Assign(item);
    FItem.OnItemStateChanged = {};
    FItem.Title = ownCopy(item.Title);
    FItem.TitleEx = ownCopy(item.TitleEx);
    FItem.Text = ownCopy(item.Text);
    FItem.LastError = ownCopy(item.LastError);
    FItem.Suppers = ownCopy(item.Suppers);
    FItem.Source = ownCopy(item.Source);
    FItem.ParentItem = nullptr;
}

TyaParserThread::~TyaParserThread() = default;

// A page counts as live until its outcome has been handed over (or dropped
// with the hand-over), not only while its worker runs.
struct TyaParserThread::LiveToken {
    LiveToken() { addLive(1); }
    ~LiveToken() { addLive(-1); }
    LiveToken(const LiveToken &) = delete;
    LiveToken &operator=(const LiveToken &) = delete;
};

void TyaParserThread::Start()
{
    auto live = std::make_shared<LiveToken>();
    TyaWorkerPool::Instance().Run([self = shared_from_this(), live]() mutable {
        self->Execute(std::move(live));
        self.reset();
    });
}

void TyaParserThread::Terminate(bool detach)
{
    FTerminated = true;
    FClient = nullptr;
    if (detach)
        FEndClient = nullptr;
    // A paused thread must be able to end.
    std::lock_guard<std::mutex> lock(FPauseLock);
    FPaused = false;
    FPauseChanged.notify_all();
}

void TyaParserThread::TogglePause()
{
    std::lock_guard<std::mutex> lock(FPauseLock);
    FPaused = !FPaused;
    FPauseChanged.notify_all();
}

void TyaParserThread::WaitWhilePaused()
{
    std::unique_lock<std::mutex> lock(FPauseLock);
    FPauseChanged.wait(lock, [this] { return !FPaused; });
}

void TyaParserThread::Execute(std::shared_ptr<LiveToken> live)
{
    std::unique_ptr<TyaCustomResultParser> parser;
    bool failed = false;
    bool threw = false;
    const TyaDebugTraceScope traced(FSetup.Trace);
    std::unique_ptr<TyaRuleTrace> trace;
    try {
        if (FSetup.ParserClass)
            parser = FSetup.ParserClass(&FItem);
        if (!parser) {
            yOutputDebugString(QStringLiteral("Invalid object!"));
            // The item must still end, or its slot is never freed.
            FLastError = QStringLiteral("Invalid object!");
            failed = true;
        } else {
            parser->SetRuleName(FSetup.RuleName);
            parser->SetTopRule(FSetup.TopRule);
            parser->SetOutputPath(FSetup.OutputPath);
            parser->SetResultSink(FSetup.ResultSink);
            if (FSetup.DecodeEntities)
                parser->SetDecodeEntities(true);
            parser->SetOutput(FSetup.Output);
            parser->SetRenderContext(FSetup.Render);
            if (FSetup.Trace) {
                trace = std::make_unique<TyaRuleTrace>();
                parser->SetEvalRecorder(trace.get());
            }
            WaitWhilePaused();
            // A thread stopped before it began has nothing to report.
            if (!FTerminated)
                parser->Parse();
            if (trace) {
                parser->SetEvalRecorder(nullptr);
                for (const QString &line : trace->Lines())
                    yDebugLog(QStringLiteral("Trace ") + FSetup.RuleName + QStringLiteral(" ") + FUrl +
                                  QStringLiteral(": ") + line,
                              0);
            }
        }
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
        failed = threw = true;
    } catch (...) {
        FLastError = QStringLiteral("Unknown error");
        failed = threw = true;
    }
    if (threw) {
        yDebugLog(QStringLiteral("Parse Error/Message:  ") + FLastError, 0);
        yDebugLog(QStringLiteral("Info: ") + FUrl + QLatin1Char(',') + FParent, 0);
    }
    WaitWhilePaused();
    // The parser goes with the hand-over to the controlling thread, which
    // takes its results and frees it; this worker does not wait for that
    // and is free for the next page at once.
    if (FSetup.HandOver) {
        std::shared_ptr<TyaCustomResultParser> page(std::move(parser));
        FSetup.HandOver->Post([self = shared_from_this(), page, failed, live = std::move(live)] {
            self->HandOverResult(page.get(), failed);
        });
    }
}

void TyaParserThread::HandOverResult(TyaCustomResultParser *parser, bool failed)
{
    if (FClient && !FTerminated) {
        if (!failed && parser)
            FClient->SafeWrite(parser);
        else
            FClient->SetError(ownCopy(FLastError));
    }
    // The end of the thread: the client lets go of it and is freed.
    if (TyaParserClient *client = FEndClient) {
        FEndClient = nullptr;
        FClient = nullptr;
        client->ThreadEnded(this);
    }
}

int TyaParserThread::LiveCount()
{
    std::lock_guard<std::mutex> lock(gLiveLock);
    return gLiveCount;
}

bool TyaParserThread::WaitForAll(int msecs)
{
    std::unique_lock<std::mutex> lock(gLiveLock);
    return gLiveChanged.wait_for(lock, std::chrono::milliseconds(msecs), [] { return gLiveCount == 0; });
}

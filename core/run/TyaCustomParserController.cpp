#include "core/run/TyaCustomParserController.h"
#include "core/parse/TyaRenderAuto.h"

#include "core/run/TyaCustomParserControllerInfo.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/run/TyaParserClientManager.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/items/TyaStringList.h"
#include "core/base/TyaSyncHandOver.h"
#include "core/base/yDebugLog.h"
#include "core/rules/yRuleFile.h"

TyaCustomParserController::TyaCustomParserController(QObject *owner) : QObject(owner)
{
}

void TyaCustomParserController::Create()
{
    FControllerInfo = CreateInfo();
    FParserHelper = CreateHelper();
    FRuleName = DefaultRuleName();
    UpdateDisplayName();
    // The hand-over (an event descriptor) is had when the step first parses.
}

TyaCustomParserController::~TyaCustomParserController()
{
    Destroying = true;
    Parsing = false;
    if (FParserHelper)
        FParserHelper->Terminate();
    if (FHandOver && FOwnHandOver)
        FHandOver->Abandon();
    FParserHelper.reset();
}

std::unique_ptr<TyaCustomParserControllerInfo> TyaCustomParserController::CreateInfo()
{
    return std::make_unique<TyaCustomParserControllerInfo>();
}

std::unique_ptr<TyaParserHelper> TyaCustomParserController::CreateHelper()
{
    return std::make_unique<TyaParserHelper>(this);
}

QString TyaCustomParserController::DefaultRuleName()
{
    return QString();
}

void TyaCustomParserController::UpdateDisplayName()
{
    FRuleDisplayName = FRuleName;
}

void TyaCustomParserController::SetRuleName(const QString &name)
{
    FRuleName = name;
    UpdateDisplayName();
}

TyaParserClass TyaCustomParserController::GetParserClass()
{
    return FParserClass;
}

TyaParserSetup TyaCustomParserController::ParserSetup()
{
    TyaParserSetup setup;
    setup.ParserClass = GetParserClass();
    setup.RuleName = FRuleName;
    setup.TopRule = TopRule;
    setup.OutputPath = OutputPath;
    setup.Output = Output;
    setup.ResultSink = ResultSink;
    setup.Trace = Trace;
    setup.DecodeEntities = DecodeEntities;
    setup.HandOver = FHandOver;
    if (Renderer) {
        if (!FRenderAuto)
            FRenderAuto = std::make_shared<TyaRenderAuto>(FRuleName);
        setup.Render = {Renderer, FHandOver, FRenderAuto, RenderAll};
    }
    return setup;
}

TyaStringList *TyaCustomParserController::GetList() const
{
    return FParserHelper->Items();
}

bool TyaCustomParserController::CheckItemIndex(int index) const
{
    return GetList()->CheckIndex(index);
}

void TyaCustomParserController::BeginUpdate()
{
    ++FParserHelper->LockUpdateCount;
}

void TyaCustomParserController::EndUpdate()
{
    --FParserHelper->LockUpdateCount;
}

void TyaCustomParserController::CurLock()
{
    if (OnCurLock)
        OnCurLock();
}

void TyaCustomParserController::CurUnLock()
{
    if (OnCurUnLock)
        OnCurUnLock();
}

bool TyaCustomParserController::GetDone()
{
    return FParserHelper->IsDone();
}

void TyaCustomParserController::BeginParsing()
{
    Parsing = true;
    // A stopped run's hand-over stays abandoned; its late pages go nowhere.
    if (!FHandOver || FHandOver->Abandoned()) {
        FOwnHandOver = !OnGetHandOver;
        FHandOver = FOwnHandOver ? TyaSyncHandOver::Create(this) : OnGetHandOver();
        if (!FHandOver || FHandOver->Abandoned())
            yDebugLog(QStringLiteral("Error: step ") + RuleDisplayName() +
                          QStringLiteral(" cannot run: no file descriptor left for its hand-over (too many open "
                                         "files)"),
                      0);
    }
}

void TyaCustomParserController::Terminate()
{
    FParserHelper->Terminate();
    // Clients are detached now, so their late pages do nothing. Threads
    // still waiting on the step's own hand-over are released; the run's is
    // abandoned by the run when it stops.
    if (FHandOver && FOwnHandOver)
        FHandOver->Abandon();
    State = 0;
}

void TyaCustomParserController::FinishParsing()
{
    Parsing = false;
    State = 3;
}

void TyaCustomParserController::Stop()
{
    Parsing = false;
    Terminate();
}

// Parse(list, mode, clearList):
// - ywmRestart with a list: the work list becomes a copy of it, the queue
//   and read list are emptied and every item is queued;
// - ywmNormal with a list: its items are appended (duplicates kept), the
//   queue and read list are emptied and every item that has not ended is
//   queued again;
// - ywmSingle, or no list: the work list stays as it is.
// Then the helper starts: whatever has not ended is queued and dispatched.
void TyaCustomParserController::Parse(TyaStringList *list, TyaWorkingMode mode, bool clearList)
{
    BeginParsing();
    FRenderAuto.reset();
    ThreadCount = ThreadCountOverride >= 1
                      ? ThreadCountOverride
                      : yReadIniInteger(FRuleName, QStringLiteral("ThreadCount"), TopRule, 6);
    if (ThreadCount < 1)
        ThreadCount = 1;
    TyaParserHelper *helper = FParserHelper.get();
    helper->ResetCounters();
    if (list) {
        helper->PoolLock();
        TyaStringList *items = helper->Items();
        const bool ignoreFailed = FControllerInfo->IgnoreFailed;
        auto appendCopies = [&] {
            const int first = items->Count();
            items->AddStrings(*list, false);
            for (int i = first; i < items->Count(); ++i)
                items->Items(i)->OnItemStateChanged = {};
        };
        switch (mode) {
        case ywmRestart:
            helper->ClearQueue();
            helper->ReadedList.Clear();
            items->Clear();
            appendCopies();
            for (const auto &item : *items) {
                item->ChangeItemState(ypsPending);
                helper->QueueItem(item.get());
            }
            break;
        case ywmNormal:
            appendCopies();
            helper->ClearQueue();
            helper->ReadedList.Clear();
            for (const auto &item : *items) {
                const TyaPersistentState state = item->ItemState();
                if (state == ypsFinished || (state == ypsFailed && ignoreFailed))
                    continue;
                item->ChangeItemState(ypsPending);
                helper->QueueItem(item.get());
            }
            break;
        case ywmSingle:
            break;
        }
        helper->PoolUnLock();
        if (clearList)
            list->Clear();
    }
    State = 1;
    helper->Start();
}

void TyaCustomParserController::SafeWrite(TyaCustomResultParser *parser)
{
    if (!Parsing || Destroying)
        return;
    CurLock();
    struct UnLock {
        TyaCustomParserController *c;
        ~UnLock() { c->CurUnLock(); }
    } unlock{this};
    parser->SetOutputResults(OutputResults);
    parser->SetOutputLog(OutputLog);
    parser->SetMultiMode(MultiMode);
    parser->Write();
    if (OnWrite)
        OnWrite(this, parser);
}

void TyaCustomParserController::ParserEnd(TyaCustomResultParser *parser)
{
    if (OnParserEnd && Parsing && !Destroying)
        OnParserEnd(this, parser);
}

void TyaCustomParserController::DoComplete(TyaStringItem *sender)
{
    if (!Parsing)
        return;
    if (OnComplete)
        OnComplete(this, sender);
    if (Parsing && GetDone())
        FinishParsing();
}

void TyaCustomParserController::DoError(TyaStringItem *sender)
{
    if (!Parsing)
        return;
    if (OnError)
        OnError(this, sender);
    if (Parsing && GetDone())
        FinishParsing();
}

void TyaCustomParserController::DoItemStateChanged(TyaStringItem *item)
{
    if (Parsing && OnItemStateChanged)
        OnItemStateChanged(this, item);
}

/*
 * Runs the steps of a rule set in order and feeds the items one step finds to the next. InitCtrls
 * builds the step slots from the rule file, StartParse starts the first, and the controllers
 * report back through callbacks; CheckParseNext then moves FCurIndex on once the current step is
 * done. StepWrite carries items forward, either straight into the next step (multi mode) or into
 * FCurList until that step starts. FTerminated silences late reports, and FRelayDepth tells
 * ClearSteps whether a step may still be on the stack. Reports must arrive on this object's own
 * thread.
 */
#include "core/run/TyaCustomCtrlsHelper.h"

#include "core/run/TyaCustomParserController.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaResultParserController.h"
#include "core/items/TyaStringList.h"
#include "core/items/TyaStringListKeys.h"
#include "core/pagekinds/yParserClass.h"
#include "core/rules/yRuleFile.h"
#include "core/net/TyaPageCookies.h"
#include "core/net/TyaHostGate.h"
#include "core/output/TyaOutputState.h"
#include "core/base/TyaSyncHandOver.h"
#include "core/base/yDebugLog.h"
#include "core/text/yTrimText.h"
#include "shared/TyaIniFile.h"

#include <QThread>

// Counts how deep relays are nested, so steps are not freed under a relay
// that is still running.
class TyaCustomCtrlsHelper::Relay
{
public:
    // Stands on the stack of a method that calls out to handlers; the depth goes back down on
    // whichever return is taken.
    explicit Relay(TyaCustomCtrlsHelper *helper) : FHelper(helper)
    {
        FHelper->AssertOwnThread();
        ++FHelper->FRelayDepth;
    }
    ~Relay() { --FHelper->FRelayDepth; }
    // A copy would lower the depth a second time and let steps be freed too early.
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

private:
    TyaCustomCtrlsHelper *FHelper;
};

namespace {

const QString kRules = QStringLiteral("Rules");
// Deeper than this a rule set is mistaken (the rule check says so too).
constexpr int kMaxDepth = 100;
// In force while a run is on; Stop and ReportParseDone set the interval back to 0.
constexpr int kRuleRecheckMs = 1000;

} // namespace

TyaCustomCtrlsHelper::TyaCustomCtrlsHelper()
    : FOutput(std::make_shared<TyaOutputState>())
    , FCurList(std::make_unique<TyaStringList>())
{
    // Only set up here; StartParse starts the timer.
    FTimer.setInterval(60000);
    connect(&FTimer, &QTimer::timeout, this, [this] { OnWatchdog(); });
}

// A check for debug builds: Q_ASSERT_X does nothing when Qt's assertions are compiled out.
void TyaCustomCtrlsHelper::AssertOwnThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "TyaCustomCtrlsHelper",
               "a step reported from another thread than the controlling one");
}

TyaCustomCtrlsHelper::~TyaCustomCtrlsHelper()
{
    // Set before the steps are stopped, so that what they report while stopping is dropped at the
    // first test of each relay.
    FTerminated = true;
    FTimer.stop();
    ClearSteps();
    if (FHandOver)
        FHandOver->Abandon();
}

std::unique_ptr<TyaCustomParserController> TyaCustomCtrlsHelper::CreateStepController()
{
    return TyaCustomParserController::Make<TyaResultParserController>();
}

// Makes the controller on first use, so a depth copy costs nothing until the run reaches it. Null
// only for an index out of range.
TyaCustomParserController *TyaCustomCtrlsHelper::Controller(int index)
{
    if (!CheckIndex(index))
        return nullptr;
    TyaCustomParserController *made = FSteps[size_t(index)].Controller.get();
    return made ? made : MakeStep(index);
}

// For look-ups that must not create a step: null when the slot has no controller yet.
TyaCustomParserController *TyaCustomCtrlsHelper::MadeController(int index) const
{
    return CheckIndex(index) ? FSteps[size_t(index)].Controller.get() : nullptr;
}

// The index tells the depth copies of one rule apart: rule "List" at position 2 gives "List2".
QString TyaCustomCtrlsHelper::StepKey(const TyaCustomParserController *controller)
{
    return controller->RuleName() + QString::number(controller->ParseIndex);
}

// Same key as above, but taken from the slot's settings, so it also works for a step whose
// controller has not been made.
QString TyaCustomCtrlsHelper::StepKey(int index) const
{
    return CheckIndex(index) ? FSteps[size_t(index)].Settings->RuleName + QString::number(index) : QString();
}

// Stop abandons the hand-over, and an abandoned one is not used again; the next step that asks
// gets a fresh one. Steps ask through OnGetHandOver and do not keep a copy set here.
std::shared_ptr<TyaSyncHandOver> TyaCustomCtrlsHelper::RunHandOver()
{
    if (!FHandOver || FHandOver->Abandoned())
        FHandOver = TyaSyncHandOver::Create(this);
    return FHandOver;
}

// ------------------------------------------------------------ settings

int TyaCustomCtrlsHelper::GetParseType(const QString &ruleName) const
{
    if (FRuleFile.isEmpty())
        return -1;
    const auto ini = TyaIniFile::open(FRuleFile);
    if (!ini->sectionExists(ruleName))
        return -1;
    // RuleType wins whenever the key is there, even with a value that is no number; ParseType is
    // read only in its absence.
    if (ini->valueExists(ruleName, u"RuleType"))
        return ini->readInteger(ruleName, u"RuleType", -1);
    return ini->readInteger(ruleName, u"ParseType", -1);
}

bool TyaCustomCtrlsHelper::GetOutputResults(const QString &ruleName) const
{
    return !FRuleFile.isEmpty() && yReadIniBool(ruleName, QStringLiteral("Output"), FRuleFile, false);
}

bool TyaCustomCtrlsHelper::GetOutputLog(const QString &ruleName) const
{
    return !FRuleFile.isEmpty() && yReadIniBool(ruleName, QStringLiteral("OutputLog"), FRuleFile, false);
}

bool TyaCustomCtrlsHelper::GetCheckURL(const QString &ruleName) const
{
    return !FRuleFile.isEmpty() && yReadIniBool(ruleName, QStringLiteral("CheckURL"), FRuleFile, false);
}

bool TyaCustomCtrlsHelper::GetMultiMode(const QString &ruleName) const
{
    return !FRuleFile.isEmpty() && yReadIniBool(ruleName, QStringLiteral("MultiMode"), FRuleFile, false);
}

int TyaCustomCtrlsHelper::GetParseDepth(const QString &ruleName) const
{
    if (FRuleFile.isEmpty())
        return -1;
    // -1 stands for a missing key; InitCtrls treats it like 0 and makes a single step.
    return yReadIniInteger(ruleName, QStringLiteral("Depth"), FRuleFile, -1);
}

// Changes the file alone. Steps already built keep their number of copies until InitCtrls runs
// again.
bool TyaCustomCtrlsHelper::SetParseDepth(const QString &rule, const QString &ruleName, int depth)
{
    return yWriteIniInteger(rule, ruleName, QStringLiteral("Depth"), depth);
}

// ------------------------------------------------------------ steps

void TyaCustomCtrlsHelper::ClearSteps()
{
    std::vector<TyaStepSlot> old;
    // FSteps is emptied first, so code called back while the controllers stop finds no steps
    // instead of half-dismantled ones.
    old.swap(FSteps);
    for (TyaStepSlot &slot : old) {
        std::unique_ptr<TyaCustomParserController> &controller = slot.Controller;
        if (!controller)
            continue;
        // Stopped while the callbacks are still in place; they are cut right after, because they
        // capture this helper.
        controller->Stop();
        // Nothing may reach this helper from a step that is going away.
        controller->OnComplete = nullptr;
        controller->OnError = nullptr;
        controller->OnWrite = nullptr;
        controller->OnItemStateChanged = nullptr;
        controller->OnCheckParse = nullptr;
        controller->OnParserEnd = nullptr;
        controller->OnGetHandOver = nullptr;
        controller->ParserHelper()->OnCheckParse = nullptr;
        // At depth 0 the controllers are deleted when old goes out of scope. Inside a relay that
        // would destroy an object whose method is still running, so deletion is left to the event
        // loop.
        if (FRelayDepth > 0) {
            // A relay of one of these steps is still on the stack.
            controller->OnCurLock = nullptr;
            controller->OnCurUnLock = nullptr;
            // release gives up ownership; otherwise the slot would delete the controller as well.
            // It may now outlive this helper, which is why the two lock callbacks are cleared too.
            controller.release()->deleteLater();
        }
    }
}

void TyaCustomCtrlsHelper::InitCtrls()
{
    // The old steps go before the run state is reset, and both happen even when no rule file is
    // set, which leaves an empty rule set.
    ClearSteps();
    FCurIndex = -1;
    FCurList->Clear();
    FCurListTarget = -1;
    FReadedList.Clear();
    if (FRuleFile.isEmpty())
        return;
    const auto ini = TyaIniFile::open(FRuleFile);
    if (!ini->sectionExists(kRules))
        return;
    // Missing files are logged but do not stop the build: the step still gets its slot.
    for (const QString &problem : yMissingStepRuleFiles(FRuleFile))
        yDebugLog(QStringLiteral("Error: ") + problem, 0);
    // The order of the keys in [Rules] is the order in which the steps run.
    for (const QString &ruleName : ini->keyNames(kRules)) {
        auto settings = std::make_shared<TyaStepSettings>();
        settings->RuleName = ruleName;
        settings->Kind = GetParseType(ruleName);
        settings->OutputResults = GetOutputResults(ruleName);
        settings->OutputLog = GetOutputLog(ruleName);
        settings->CheckURL = GetCheckURL(ruleName);
        settings->MultiMode = GetMultiMode(ruleName);
        int depth = GetParseDepth(ruleName);
        if (depth > kMaxDepth) {
            yDebugLog(QStringLiteral("Warning: step %1: Depth=%2 is capped at %3").arg(ruleName).arg(depth).arg(kMaxDepth), 0);
            depth = kMaxDepth;
        }
        // Depth counts the repeats after the first pass: Depth=3 gives 4 slots in a row, 0 or a
        // missing key gives 1, and the cap of 100 gives 101.
        const int copies = depth <= 0 ? 1 : depth + 1;
        const size_t first = FSteps.size();
        // The copies share one settings object and start without a controller; Controller makes it
        // when it is first asked for.
        for (int i = 0; i < copies; ++i)
            FSteps.push_back(TyaStepSlot{settings, nullptr});
        // Only the first copy is made at once, so each rule has one controller from the start.
        MakeStep(int(first));
    }
}

// Builds and wires the controller for a slot that must exist. Steps made in the middle of a run
// take the program's current options here, while those made before a run get them again in
// StartParse.
TyaCustomParserController *TyaCustomCtrlsHelper::MakeStep(int index)
{
    TyaStepSlot &slot = FSteps[size_t(index)];
    const TyaStepSettings &settings = *slot.Settings;
    const QString &ruleName = settings.RuleName;
    std::unique_ptr<TyaCustomParserController> controller = CreateStepController();
    TyaCustomParserController *c = controller.get();
    c->SetRuleName(ruleName);
    // These capture this helper, so ClearSteps has to cut them before a controller may outlive it.
    // A callback added here needs its counterpart there.
    c->OnComplete = [this](TyaCustomParserController *s, TyaStringItem *item) { StepComplete(s, item); };
    c->OnError = [this](TyaCustomParserController *s, TyaStringItem *item) { StepError(s, item); };
    c->OnWrite = [this](TyaCustomParserController *s, TyaCustomResultParser *p) { StepWrite(s, p); };
    c->OnItemStateChanged = [this](TyaCustomParserController *s, TyaStringItem *item) {
        StepItemStateChanged(s, item);
    };
    // The main window is asked; this helper's read list never vetoes.
    c->ParserHelper()->OnCheckParse = [this](TyaStringItem *item, int, bool &allow) {
        if (OnCheckParse)
            OnCheckParse(item, allow);
    };
    c->OnCheckParse = c->ParserHelper()->OnCheckParse;
    c->OnCurLock = [this] { AssertOwnThread(); };
    c->OnCurUnLock = [this] { AssertOwnThread(); };
    c->OnGetHandOver = [this] { return RunHandOver(); };
    c->OutputResults = settings.OutputResults;
    c->OutputLog = settings.OutputLog;
    c->CheckURL = settings.CheckURL;
    c->MultiMode = settings.MultiMode;
    c->TopRule = FRuleFile;
    c->Output = FOutput;
    c->SetParserClass(yParserClassOfKind(settings.Kind));
    c->ThreadCountOverride = ThreadCountOverride;
    c->Trace = TraceSteps.contains(QStringLiteral("*")) || TraceSteps.contains(ruleName, Qt::CaseInsensitive);
    c->DecodeEntities = DecodeEntities;
    c->Renderer = Renderer;
    c->RenderAll = RenderAll;
    // The position in FSteps. StepWrite finds the next step from it, and the parent look-ups find
    // the previous one.
    c->ParseIndex = qint32(index);
    slot.Controller = std::move(controller);
    return c;
}

// The same path keeps the steps and their lists, which is what lets a run go on where it stood. A
// caller who wants them rebuilt regardless uses InitCtrls.
void TyaCustomCtrlsHelper::SetRuleFile(const QString &ruleFile)
{
    if (ruleFile == FRuleFile)
        return;
    FRuleFile = ruleFile;
    InitCtrls();
}

// ------------------------------------------------------------ running

void TyaCustomCtrlsHelper::StartParse(const QString &rule, const TyaStringList *list, const QString &outputPath,
                                      TyaWorkingMode mode)
{
    // Cleared first, since the relays and CheckParseNext do nothing while it is set.
    FTerminated = false;
    FTimer.start();
    FMode = mode;
    FNotices.Clear();
    // Cookie visits are made once per host and run; politeness is the rule
    // set's, raised by the program's flags. The rule files are read as they
    // stand once a second at most, not at every key of every page.
    TyaPageCookies::Instance().Clear();
    TyaIniFile::setRecheckInterval(kRuleRecheckMs);
    {
        const auto ini = TyaIniFile::open(rule);
        TyaPoliteness p;
        // Negative numbers in the rule file are read as 0.
        p.MaxPagesPerHost = qMax(0, ini->readInteger(u"Options", u"MaxPagesPerHost", 0));
        p.DelayMs = qMax(0, ini->readInteger(u"Options", u"HostDelay", 0));
        p.Robots = ini->readBool(u"Options", u"RobotsTxt", false);
        p.BackOff = ini->readBool(u"Options", u"RetryAfter", false);
        // A positive flag replaces the rule's page limit, even by a larger one, while the delay
        // takes the longer of the two and the switches can only be turned on. A rule with 4 pages
        // and 500 ms and flags of 8 and 200 give 8 pages and 500 ms.
        if (PolitenessFlags.MaxPagesPerHost > 0)
            p.MaxPagesPerHost = PolitenessFlags.MaxPagesPerHost;
        p.DelayMs = qMax(p.DelayMs, PolitenessFlags.DelayMs);
        p.Robots = p.Robots || PolitenessFlags.Robots;
        p.BackOff = p.BackOff || PolitenessFlags.BackOff;
        TyaHostGate::Instance().Configure(p);
    }
    // A restart rebuilds the steps even for the same file, dropping the items they hold; the other
    // modes keep them unless the file changed.
    if (mode == ywmRestart) {
        FRuleFile = rule;
        InitCtrls();
    } else {
        SetRuleFile(rule);
    }
    OutputPath = outputPath;
    FRecording.Begin(rule, outputPath);
    // Controllers made before this run still carry the options of that time. Slots without one are
    // skipped, as MakeStep sets the same options later.
    for (const TyaStepSlot &slot : FSteps) {
        if (TyaCustomParserController *controller = slot.Controller.get()) {
            controller->ThreadCountOverride = ThreadCountOverride;
            controller->Renderer = Renderer;
            controller->RenderAll = RenderAll;
            controller->Trace = TraceSteps.contains(QStringLiteral("*")) ||
                                TraceSteps.contains(controller->RuleName(), Qt::CaseInsensitive);
            controller->DecodeEntities = DecodeEntities;
        }
    }
    if (FSteps.empty()) {
        // With no steps Done is true, so this saves and reports the end of the run straight away.
        CheckParseNext(nullptr);
        return;
    }
    FCurIndex = 0;
    FCurList->Clear();
    if (list)
        FCurList->AddStrings(*list, false);
    // Marks the list as the first step's until StartStep hands it over.
    FCurListTarget = 0;
    StartStep(Controller(0), FMode);
}

void TyaCustomCtrlsHelper::StartStep(TyaCustomParserController *controller, TyaWorkingMode mode)
{
    controller->OutputPath = OutputPath;
    controller->ResultSink = ResultSink;
    // Cleared before Parse: a page written from within it may already set the target to the step
    // after, and that must not be overwritten.
    FCurListTarget = -1;
    controller->Parse(FCurList.get(), mode, true);
}

// Ends the run but keeps the steps and their lists, so that a start with the same rule file can go
// on from them.
void TyaCustomCtrlsHelper::Stop()
{
    TyaIniFile::setRecheckInterval(0);
    FOutput->Files.Release();
    // Taken before FTerminated is set, so a second Stop does not finish the notices again.
    const bool wasRunning = !FTerminated;
    FTerminated = true;
    FTimer.stop();
    if (wasRunning)
        FNotices.Finish();
    {
        // Held through the handlers below: if one of them leads to ClearSteps, the steps are freed
        // later and not under this loop.
        Relay relay(this);
        for (const TyaStepSlot &slot : FSteps)
            if (slot.Controller)
                slot.Controller->Stop();
        // Pages still on their way are dropped; the next start makes a new
        // hand-over.
        if (FHandOver)
            FHandOver->Abandon();
        // What the running steps found for a step that has not started yet
        // goes into that step's list, so a later start goes on with it.
        if (TyaCustomParserController *target = FCurList->IsEmpty() ? nullptr : Controller(FCurListTarget)) {
            TyaParserHelper *helper = target->ParserHelper();
            helper->PoolLock();
            // Items from this position on are the newly added ones; just their state callbacks are
            // cleared, and those of the items already there stay. The pool lock covers both the
            // adding and the clearing.
            const int first = helper->Items()->Count();
            helper->Items()->AddStrings(*FCurList, true);
            for (int i = first; i < helper->Items()->Count(); ++i)
                helper->Items()->Items(i)->OnItemStateChanged = {};
            helper->PoolUnLock();
            FCurList->Clear();
        }
        FCurListTarget = -1;
        // Runs after the waiting items have moved into their step, so a save finds them there, and
        // before FCurIndex is reset, so it still sees the step at which the run stopped.
        if (OnSave)
            OnSave();
    }
    FCurIndex = -1;
}

// True when there are no steps, or when the current step is the last one and has finished. After
// Stop the index is -1, so a rule set with steps does not count as done.
bool TyaCustomCtrlsHelper::Done() const
{
    if (FSteps.empty())
        return true;
    if (FCurIndex != Count() - 1)
        return false;
    TyaCustomParserController *current = CurController();
    return !current || current->GetDone();
}

bool TyaCustomCtrlsHelper::Parsing() const
{
    TyaCustomParserController *current = CurController();
    return current && current->Parsing;
}

void TyaCustomCtrlsHelper::ReportParseDone()
{
    // Undoes the interval StartParse set for the run.
    TyaIniFile::setRecheckInterval(0);
    // The output files are not held open once the run is over.
    FOutput->Files.Release();
    FNotices.Finish();
    if (Reports.RunComplete)
        Reports.RunComplete();
}

// Moves the run on by at most one step per call. The reporting controller is not looked at: in
// multi mode a later step may report while an earlier one is current, and only the current one
// decides.
void TyaCustomCtrlsHelper::CheckParseNext(TyaCustomParserController *)
{
    if (FTerminated)
        return;
    Relay relay(this);
    TyaCustomParserController *current = CurController();
    // The end of the run: saved first, so that whoever hears of the completion finds the final
    // state stored.
    if (!current || Done()) {
        if (OnSave)
            OnSave();
        ReportParseDone();
        return;
    }
    if (!current->GetDone() || FCurIndex >= Count() - 1)
        return;
    // Read from the step that has just ended, because its mode decided whether its items went
    // directly into the next step or into FCurList.
    const bool multi = current->MultiMode;
    ++FCurIndex;
    TyaCustomParserController *next = Controller(FCurIndex);
    if (!next || FTerminated)
        return;
    if (!multi) {
        if (FMode == ywmNormal && !next->GetList()->IsEmpty()) {
            // Going on where a run stood: the step holds what it was handed
            // before (a saved project); pages read again found the same
            // items, which are not read twice.
            TyaParserHelper *helper = next->ParserHelper();
            // Merged under the pool lock and then cleared, so StartStep below passes an empty list
            // and the items are not handed over twice.
            helper->PoolLock();
            const int first = helper->Items()->Count();
            helper->Items()->AddStrings(*FCurList, true);
            for (int i = first; i < helper->Items()->Count(); ++i)
                helper->Items()->Items(i)->OnItemStateChanged = {};
            helper->PoolUnLock();
            FCurList->Clear();
        }
        // Outside a resumed run FCurList still holds what the last step collected, and this hands
        // it to the next.
        StartStep(next, FMode);
    } else if (!next->Parsing) {
        // In multi mode the step already holds what was handed to it; it
        // reads that (a restart with no list keeps the work list).
        next->OutputPath = OutputPath;
        next->ResultSink = ResultSink;
        next->Parse(nullptr, ywmRestart, false);
    }
    // Saved once the next step holds its items: a save that has this step
    // done always has the next one's work.
    if (OnSave && !FTerminated)
        OnSave();
    // Tested again because the save handler may have stopped the run.
    if (Reports.ParseRuleChanged && !FTerminated)
        Reports.ParseRuleChanged();
}

// A fallback for a run whose last report did not come through CheckParseNext: if the last step is
// done but still marked as parsing, the end is reported from here. The timer stops in both
// branches, so it reports once per start.
void TyaCustomCtrlsHelper::OnWatchdog()
{
    TyaCustomParserController *current = CurController();
    if (!current || !current->Parsing) {
        FTimer.stop();
        return;
    }
    if (Done()) {
        FTimer.stop();
        ReportParseDone();
    }
}

// The items collected for a step that has not been given them yet, null for other steps. The
// pointer is to FCurList itself, whose content changes as the run goes on.
const TyaStringList *TyaCustomCtrlsHelper::WaitingFor(int index) const
{
    return index >= 0 && index == FCurListTarget && !FCurList->IsEmpty() ? FCurList.get() : nullptr;
}

// ------------------------------------------------------------ relays

void TyaCustomCtrlsHelper::StepComplete(TyaCustomParserController *controller, TyaStringItem *item)
{
    if (FTerminated)
        return;
    Relay relay(this);
    // The run moves on before the report goes out, so a listener already sees the new current
    // step. Handlers called on the way may stop the run, hence the second test of FTerminated.
    CheckParseNext(controller);
    if (Reports.StepComplete && !FTerminated)
        Reports.StepComplete(controller, item);
}

void TyaCustomCtrlsHelper::StepError(TyaCustomParserController *controller, TyaStringItem *item)
{
    if (FTerminated)
        return;
    Relay relay(this);
    // A failed page can be the last one its step was waiting for, so an error has to move the run
    // on just as a success does.
    CheckParseNext(controller);
    if (Reports.StepError && !FTerminated)
        Reports.StepError(controller, item);
}

void TyaCustomCtrlsHelper::StepItemStateChanged(TyaCustomParserController *controller, TyaStringItem *item)
{
    if (FTerminated)
        return;
    Relay relay(this);
    // Every page a step starts is recorded for the project.
    if (item->ItemState() == ypsStarting)
        FReadedList.Add(yTrimText(item->Text));
    if (Reports.ItemStateChanged)
        Reports.ItemStateChanged(controller, item);
}

void TyaCustomCtrlsHelper::StepWrite(TyaCustomParserController *controller, TyaCustomResultParser *parser)
{
    if (FTerminated)
        return;
    Relay relay(this);
    // Taken for each page that gets here, whether or not its results or log are put out.
    FNotices.TakePage(controller->RuleDisplayName(), parser->Notices());
    if (parser->OutputResults() && OnWrite) {
        if (TyaStringList *output = yParserOutputList(*parser))
            OnWrite(output);
    }
    if (parser->OutputLog() && OnLog)
        OnLog(parser);
    if (parser->Banned() && OnBanned)
        OnBanned(parser);
    // The handlers above may have called Stop; the page's items are then not passed on.
    if (FTerminated)
        return;
    TyaStringList *passOn = yParserPassOnList(*parser);
    // "Next" and "last" are the writing step's: in multi mode a later step
    // may write while an earlier one is still the current step.
    const int writer = controller->ParseIndex;
    // The last step has no one to pass to. For 3 steps, writers 0 and 1 go on from here and writer
    // 2 returns.
    if (!passOn || passOn->IsEmpty() || writer < 0 || writer >= Count() - 1)
        return;
    // A sink takes the items in place of the next step: neither that step nor FCurList receives
    // them.
    if (PassOnSink) {
        PassOnSink(writer, *passOn);
        return;
    }
    if (parser->MultiMode()) {
        // Cannot be null: the test above has made sure that writer + 1 is a valid index, and
        // Controller makes the step if needed.
        TyaCustomParserController *next = Controller(writer + 1);
        next->ParserHelper()->AddItemList(*passOn);
        if (!next->Parsing) {
            next->OutputPath = OutputPath;
            next->ResultSink = ResultSink;
            // A restart with no list: the items just handed over are kept.
            next->Parse(nullptr, ywmRestart, false);
        }
    } else {
        // A page's items against what the step collected: only the items
        // added since are read, not the whole growing list each page.
        FCurKeys.Sync(*FCurList);
        // An item whose key is already known is skipped, so when two pages find the same one, the
        // first found stays.
        for (const auto &item : *passOn)
            if (FCurKeys.Insert(TyaStringListKeys::KeyOf(item->Text)))
                FCurList->Add()->Assign(*item);
        // Brings the keys level with the items just added, ahead of the next page.
        FCurKeys.Sync(*FCurList);
        // Tells Stop and WaitingFor which step the collected items belong to.
        FCurListTarget = writer + 1;
    }
}

// ------------------------------------------------------------ parents, progress

TyaStringItem *TyaCustomCtrlsHelper::GetParentItem(int index) const
{
    return GetParentItemEx(CurController(), index);
}

// The index counts in the list of the step just before this one. The first step has none: its
// position 0 leads to -1, which MadeController answers with null.
TyaStringItem *TyaCustomCtrlsHelper::GetParentItemEx(const TyaCustomParserController *controller, int index) const
{
    if (!controller)
        return nullptr;
    const TyaCustomParserController *previous = MadeController(controller->ParseIndex - 1);
    if (!previous || !previous->GetList()->CheckIndex(index))
        return nullptr;
    return previous->GetList()->Items(index);
}

void TyaCustomCtrlsHelper::DoReadParentItems(TyaCustomParserController *controller)
{
    if (!controller)
        return;
    const TyaCustomParserController *previous = MadeController(controller->ParseIndex - 1);
    if (!previous)
        return;
    const TyaStringList *parents = previous->GetList();
    // Links items to their parents by position, so the previous step's list must still be in the
    // order it had when ParentIndex was set. An item with an index out of range keeps the
    // ParentItem it had.
    for (const auto &item : *controller->GetList())
        if (parents->CheckIndex(item->ParentIndex))
            item->ParentItem = parents->Items(item->ParentIndex);
}

QString TyaCustomCtrlsHelper::GetProgressStr() const
{
    TyaCustomParserController *current = CurController();
    if (!current)
        return QString();
    const TyaParserHelper *helper = current->ParserHelper();
    // No items gives "" and not "0/0".
    if (helper->ItemCount() == 0)
        return QString();
    return QStringLiteral("%1/%2").arg(helper->DoneCount()).arg(helper->ItemCount());
}

QString TyaCustomCtrlsHelper::GetTotalProgressStr() const
{
    if (FSteps.empty())
        return QString();
    // Counts the steps before the current one, depth copies included: the third of five shows
    // "2/5". An index of -1, as after Stop, shows as 0.
    return QStringLiteral("%1/%2").arg(qMax(FCurIndex, 0)).arg(Count());
}

QString TyaCustomCtrlsHelper::GetCurRuleStr() const
{
    TyaCustomParserController *current = CurController();
    return current ? current->RuleDisplayName() : QString();
}

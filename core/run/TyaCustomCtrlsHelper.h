#pragma once
// Runs the steps of a rule set: one step controller per line of [Rules]
// (a step with Depth N > 0 counts N+1 times), one after the other; hands
// the items each step finds to the next one (at once in multi mode,
// otherwise when the step is done) and relays the steps' notifications to
// the parse controller and the main window.
//
// Lives on the controlling thread, and so does everything that reports to
// it: the steps write results and report errors through the run's one
// hand-over, on this thread. The "run lock" the steps take is therefore no
// lock but a check that they call from this thread (AssertOwnThread).
//
// The first step of each [Rules] line is made with the steps; the copies a
// Depth adds are made when they first get work (the step before hands them
// items, or they become the current step), so a deep step costs what it
// reads, not what it could read.

#include "core/items/TyaReadedList.h"
#include "core/items/TyaStringListKeys.h"
#include "core/run/TyaRunNotices.h"
#include "core/run/TyaRunRecording.h"
#include "core/run/yParseModes.h"
#include "core/net/TyaHostGate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TyaCustomParserController;
class TyaCustomResultParser;
class TyaResultSink;
class TyaStringItem;
class TyaStringList;
class TyaSyncHandOver;
struct TyaOutputState;
class TyaPageRenderer;

// What the helper tells the object that runs it (the parse controller).
struct TyaCtrlsHelperReports {
    using StepItem = std::function<void(TyaCustomParserController *controller, TyaStringItem *item)>;
    std::function<void()> RunComplete;   // the whole parse is done
    StepItem StepComplete;
    StepItem StepError;
    StepItem ItemStateChanged;
    std::function<void()> ParseRuleChanged; // the next step became current
};

class TyaCustomCtrlsHelper : public QObject
{
public:
    TyaCustomCtrlsHelper();
    ~TyaCustomCtrlsHelper() override;

    // -- overridable operations
    virtual void StepComplete(TyaCustomParserController *controller, TyaStringItem *item);
    virtual void StepError(TyaCustomParserController *controller, TyaStringItem *item);
    // A new step controller (TyaResultParserController).
    virtual std::unique_ptr<TyaCustomParserController> CreateStepController();
    // The step parses CurList in mode, clearing it.
    virtual void StartStep(TyaCustomParserController *controller, TyaWorkingMode mode);

    // Rebuilds the steps from RuleFile; the lists start empty.
    void InitCtrls();
    const QString &RuleFile() const { return FRuleFile; }
    // Rebuilds the steps when the file differs (case-sensitive).
    void SetRuleFile(const QString &ruleFile);

    // Mode 2 always builds fresh steps; the other modes keep what the steps
    // hold when the rule set is the same, so a run goes on where it stood.
    void StartParse(const QString &rule, const TyaStringList *list, const QString &outputPath, TyaWorkingMode mode);
    // Stops every step; the lists keep their contents.
    void Stop();
    // Moves to the next step when the current one is done.
    void CheckParseNext(TyaCustomParserController *sender);

    bool CheckIndex(int index) const { return index >= 0 && index < Count(); }
    TyaStringItem *GetParentItem(int index) const;
    TyaStringItem *GetParentItemEx(const TyaCustomParserController *controller, int index) const;
    // Links every item of the controller's list to its parent in the step before.
    void DoReadParentItems(TyaCustomParserController *controller);

    // "done/items" of the current step; "" when none or it has no items.
    QString GetProgressStr() const;
    // "CurIndex/Count"; "" without steps.
    QString GetTotalProgressStr() const;
    QString GetCurRuleStr() const;

    bool IsEmpty() const { return FSteps.empty(); }
    int Count() const { return int(FSteps.size()); }
    // The step at index, made now when it is a copy not made yet; nullptr
    // when index is out of range.
    TyaCustomParserController *Controller(int index);
    // The step at index when it has been made (nullptr otherwise): for
    // readers that must not make copies, such as a project being saved.
    TyaCustomParserController *MadeController(int index) const;
    // The current step is always made.
    TyaCustomParserController *CurController() const { return MadeController(FCurIndex); }
    int CurIndex() const { return FCurIndex; }
    bool Done() const;
    bool Parsing() const;
    TyaStringList *CurList() const { return FCurList.get(); }
    // What the running steps found for the step at index and have not
    // handed to it yet (it starts when the current step is done); nullptr
    // when nothing waits for that step. A project saved meanwhile keeps
    // these with the step's items, so a page saved as read never loses
    // what it found.
    const TyaStringList *WaitingFor(int index) const;
    TyaReadedList &ReadedList() { return FReadedList; }
    TyaWorkingMode Mode() const { return FMode; }
    // The key a project stores a step's items under: rule name + index.
    static QString StepKey(const TyaCustomParserController *controller);
    // The same for the step at index, made or not.
    QString StepKey(int index) const;
    // The run's hand-over, shared by its steps: made at the first ask after
    // the last stop (a stop abandons it, so a stopped run's late pages go
    // nowhere). It is abandoned already when no descriptor was left for it.
    std::shared_ptr<TyaSyncHandOver> RunHandOver();

    // Step settings from the rule set (defaults when there is no RuleFile
    // or no such section).
    int GetParseType(const QString &ruleName) const;
    bool GetOutputResults(const QString &ruleName) const;
    bool GetOutputLog(const QString &ruleName) const;
    bool GetCheckURL(const QString &ruleName) const;
    bool GetMultiMode(const QString &ruleName) const;
    int GetParseDepth(const QString &ruleName) const;
    static bool SetParseDepth(const QString &rule, const QString &ruleName, int depth);

    // Fails (in builds with assertions) when called from another thread.
    void AssertOwnThread() const;

    QString OutputPath;
    // What the writers of the steps share: options, checked paths, the
    // files appended to (lines written per file for the summary).
    TyaOutputState &Output() const { return *FOutput; }
    // Every row written to a step file goes there too (not owned; null: none).
    TyaResultSink *ResultSink = nullptr;
    TyaCtrlsHelperReports Reports;
    // When 1 or more: every step's ThreadCount (a command-line override).
    int ThreadCountOverride = 0;
    // Politeness the program asks for beside the rule set's [Options]
    // (MaxPagesPerHost, HostDelay, RobotsTxt, RetryAfter): a cap given here
    // replaces the rule set's, a longer delay or a switch that is on wins.
    TyaPoliteness PolitenessFlags;
    // Steps whose pages are traced (names ignoring case; "*": every step).
    QStringList TraceSteps;
    // Character references in every extracted value are decoded, whatever
    // the rule set's [Options] DecodeEntities says (a run setting).
    bool DecodeEntities = false;
    // What the run tells its user once (its OnNotice is the program's).
    TyaRunNotices &Notices() { return FNotices; }
    const TyaRunNotices &Notices() const { return FNotices; }
    // The program's browser engine for steps with Render= (none: those
    // steps read the static HTML); RenderAll renders every step.
    std::shared_ptr<TyaPageRenderer> Renderer;
    bool RenderAll = false;

    // When set, what a step's page hands on goes here (step index of the
    // writer, the items) instead of to the next step: a worker of a job
    // shared by several machines queues it in the job.
    std::function<void(int writer, const TyaStringList &items)> PassOnSink;

    // To the main window.
    std::function<void(TyaStringList *list)> OnWrite;
    std::function<void(TyaCustomResultParser *parser)> OnLog;
    std::function<void(TyaCustomResultParser *parser)> OnBanned;
    std::function<void()> OnSave;
    std::function<void(TyaStringItem *item, bool &allow)> OnCheckParse;

protected:
    // What a [Rules] line asks of its steps, read once when they are built.
    struct TyaStepSettings {
        QString RuleName;
        int Kind = -1;
        bool OutputResults = false;
        bool OutputLog = false;
        bool CheckURL = false;
        bool MultiMode = false;
    };
    struct TyaStepSlot {
        std::shared_ptr<const TyaStepSettings> Settings;
        std::unique_ptr<TyaCustomParserController> Controller;  // null until made
    };

    // Makes the controller of the step at index (connected, set up).
    TyaCustomParserController *MakeStep(int index);
    void StepWrite(TyaCustomParserController *controller, TyaCustomResultParser *parser);
    void StepItemStateChanged(TyaCustomParserController *controller, TyaStringItem *item);
    void OnWatchdog();
    void ClearSteps();
    // The whole parse is done: tell the parse controller.
    void ReportParseDone();

    bool FTerminated = false;
    std::vector<TyaStepSlot> FSteps;
    std::shared_ptr<TyaSyncHandOver> FHandOver;
    std::shared_ptr<TyaOutputState> FOutput;
    std::unique_ptr<TyaStringList> FCurList;
    TyaStringListKeys FCurKeys; // of FCurList
    // The step CurList is collected for; -1 none.
    int FCurListTarget = -1;
    int FCurIndex = -1;
    TyaWorkingMode FMode = ywmRestart;
    QTimer FTimer;
    TyaReadedList FReadedList;
    QString FRuleFile;
    int FRelayDepth = 0;
    TyaRunNotices FNotices;
    TyaRunRecording FRecording; // [Options] WarcFile

private:
    class Relay;
};

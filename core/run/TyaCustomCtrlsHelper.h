#pragma once
// Runs the steps of a rule set: one step controller per line of [Rules]
// (a step with Depth N > 0 counts N+1 times), one after the other; hands
// the items each step finds to the next one (at once in multi mode,
// otherwise when the step is done) and relays the steps' notifications to
// the parse controller and the main window.
//
// Lives on the controlling thread, and so does everything that reports to
// it: the steps write results and report errors through the hand-over, on
// this thread. The "run lock" the steps take is therefore no lock but a
// check that they call from this thread (AssertOwnThread).

#include "core/items/TyaReadedList.h"
#include "core/items/TyaStringListKeys.h"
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
class TyaStringItem;
class TyaStringList;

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

    bool IsEmpty() const { return FList.empty(); }
    int Count() const { return int(FList.size()); }
    TyaCustomParserController *Controller(int index) const;
    TyaCustomParserController *CurController() const { return Controller(FCurIndex); }
    int CurIndex() const { return FCurIndex; }
    bool Done() const;
    bool Parsing() const;
    TyaStringList *CurList() const { return FCurList.get(); }
    TyaReadedList &ReadedList() { return FReadedList; }
    TyaWorkingMode Mode() const { return FMode; }
    // The key a project stores a step's items under: rule name + index.
    static QString StepKey(const TyaCustomParserController *controller);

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
    TyaCtrlsHelperReports Reports;
    // When 1 or more: every step's ThreadCount (a command-line override).
    int ThreadCountOverride = 0;
    // Politeness the program asks for beside the rule set's [Options]
    // (MaxPagesPerHost, HostDelay, RobotsTxt, RetryAfter): a cap given here
    // replaces the rule set's, a longer delay or a switch that is on wins.
    TyaPoliteness PolitenessFlags;
    // Steps whose pages are traced (names ignoring case; "*": every step).
    QStringList TraceSteps;

    // To the main window.
    std::function<void(TyaStringList *list)> OnWrite;
    std::function<void(TyaCustomResultParser *parser)> OnLog;
    std::function<void(TyaCustomResultParser *parser)> OnBanned;
    std::function<void()> OnSave;
    std::function<void(TyaStringItem *item, bool &allow)> OnCheckParse;

protected:
    void AddStep(const QString &ruleName, int kind);
    void StepWrite(TyaCustomParserController *controller, TyaCustomResultParser *parser);
    void StepItemStateChanged(TyaCustomParserController *controller, TyaStringItem *item);
    void OnWatchdog();
    void ClearSteps();
    // The whole parse is done: tell the parse controller.
    void ReportParseDone();

    bool FTerminated = false;
    std::vector<std::unique_ptr<TyaCustomParserController>> FList;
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

private:
    class Relay;
};

#pragma once
// One step of a run: its work list, the queue of pending pages, a pool of
// at most ThreadCount parser clients, and how a finished page's results and
// state flow back. Lives on the controlling thread; parser threads reach it
// only through the synchronous hand-over.
//
// Made with Make<T>() so the info and helper classes the subclass chooses
// are used.

#include "core/run/yParseModes.h"
#include "core/pagekinds/yParserClass.h"

#include <QObject>

class TyaPageRenderer;
class TyaRenderAuto;
#include <QString>

#include <functional>
#include <memory>

class TyaCustomParserControllerInfo;
class TyaCustomResultParser;
class TyaParserHelper;
class TyaStringItem;
class TyaStringList;
class TyaSyncHandOver;
struct TyaOutputState;
class TyaResultSink;
struct TyaParserSetup;

class TyaCustomParserController : public QObject
{
public:
    using TyaControllerItemEvent = std::function<void(TyaCustomParserController *controller, TyaStringItem *item)>;
    using TyaControllerParserEvent =
        std::function<void(TyaCustomParserController *controller, TyaCustomResultParser *parser)>;

    template <class T>
    static std::unique_ptr<T> Make(QObject *owner = nullptr)
    {
        std::unique_ptr<T> controller(new T(owner));
        static_cast<TyaCustomParserController *>(controller.get())->Create();
        return controller;
    }
    // Use Make; a controller is not ready before Create has run.
    explicit TyaCustomParserController(QObject *owner = nullptr);
    ~TyaCustomParserController() override;

    // Starts or resumes the step (see the .cpp). list may be null.
    void Parse(TyaStringList *list, TyaWorkingMode mode, bool clearList);
    // Parsing off, every client stopped and freed, State 0. Pages still
    // being read finish in the background; their results are dropped.
    void Stop();

    // -- overridable operations
    virtual bool GetDone();
    virtual void BeginParsing();
    virtual void Terminate();
    virtual void FinishParsing();
    // A finished page (controlling thread, run lock held): written, then
    // passed on through OnWrite.
    virtual void SafeWrite(TyaCustomResultParser *parser);
    virtual void ParserEnd(TyaCustomResultParser *parser);
    virtual TyaParserClass GetParserClass();
    virtual std::unique_ptr<TyaCustomParserControllerInfo> CreateInfo();
    virtual std::unique_ptr<TyaParserHelper> CreateHelper();
    virtual void UpdateDisplayName();
    virtual QString DefaultRuleName();
    virtual void DoComplete(TyaStringItem *sender);
    virtual void DoError(TyaStringItem *sender);
    virtual void DoItemStateChanged(TyaStringItem *item);

    TyaStringList *GetList() const;
    bool CheckItemIndex(int index) const;
    // Suspend item-state propagation while a list is being filled.
    void BeginUpdate();
    void EndUpdate();

    // The run lock, through OnCurLock/OnCurUnLock.
    void CurLock();
    void CurUnLock();

    // What a parser thread of this step needs.
    TyaParserSetup ParserSetup();
    std::shared_ptr<TyaSyncHandOver> HandOver() const { return FHandOver; }

    TyaParserHelper *ParserHelper() const { return FParserHelper.get(); }
    TyaCustomParserControllerInfo *ControllerInfo() const { return FControllerInfo.get(); }
    const QString &RuleName() const { return FRuleName; }
    void SetRuleName(const QString &name);
    const QString &RuleDisplayName() const { return FRuleDisplayName; }
    TyaParserClass ParserClass() const { return FParserClass; }
    void SetParserClass(TyaParserClass parserClass) { FParserClass = parserClass; }

    // Events.
    TyaControllerItemEvent OnComplete;
    TyaControllerItemEvent OnError;
    TyaControllerParserEvent OnWrite;
    TyaControllerItemEvent OnItemStateChanged;
    std::function<void()> OnCurLock;
    std::function<void()> OnCurUnLock;
    TyaControllerParserEvent OnParserEnd;
    std::function<void(TyaStringItem *item, int index, bool &allow)> OnCheckParse;
    // The hand-over the step's pages use (the run's, shared by its steps);
    // when empty the step makes its own.
    std::function<std::shared_ptr<TyaSyncHandOver>()> OnGetHandOver;

    bool OutputResults = false;
    bool MultiMode = false;
    qint32 ParseIndex = -1;
    bool OutputLog = false;
    // Pages of this step are traced (TyaParserSetup::Trace).
    bool Trace = false;
    // Extracted values are decoded whatever the rule set says (TyaParserSetup).
    bool DecodeEntities = false;
    bool CheckURL = false;
    QString TopRule;
    QString OutputPath;
    std::shared_ptr<TyaOutputState> Output;  // the run's (its helper's)
    TyaResultSink *ResultSink = nullptr;  // not owned: the run's database, if any
    bool Destroying = false;
    qint32 ThreadCount = 6;
    // When 1 or more: used instead of the rule set's ThreadCount.
    qint32 ThreadCountOverride = 0;
    // The program's browser engine for Render= steps (none: pages are
    // fetched); RenderAll renders every step.
    std::shared_ptr<TyaPageRenderer> Renderer;
    bool RenderAll = false;
    bool Parsing = false;
    quint8 State = 0;  // 0 idle, 1 running, 3 done

protected:
    virtual void Create();

    TyaParserClass FParserClass = nullptr;
    std::unique_ptr<TyaCustomParserControllerInfo> FControllerInfo;
    QString FRuleName;
    std::unique_ptr<TyaParserHelper> FParserHelper;
    QString FRuleDisplayName;
    std::shared_ptr<TyaSyncHandOver> FHandOver;
    // FHandOver is this step's own (not the run's): the step abandons it.
    bool FOwnHandOver = false;
    // The Render=auto choice of this step, made anew by each Parse.
    std::shared_ptr<TyaRenderAuto> FRenderAuto;
};

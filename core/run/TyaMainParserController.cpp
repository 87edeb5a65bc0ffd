/*
 * Turns start and stop requests into calls on one controls helper, and turns that helper's reports
 * into a status and optional callbacks. Reports arrive through the functions installed in the
 * constructor, which update the status where needed and then call the matching listener if one is
 * set. The progress and rule texts are passed through from the helper unchanged.
 */
#include "core/run/TyaMainParserController.h"

#include "core/run/TyaCustomCtrlsHelper.h"

TyaMainParserController::TyaMainParserController(QObject *owner)
    : QObject(owner), FCtrlsHelper(std::make_unique<TyaCustomCtrlsHelper>())
{
    TyaCtrlsHelperReports &reports = FCtrlsHelper->Reports;
    reports.RunComplete = [this] { RunComplete(); };
    reports.StepComplete = [this](TyaCustomParserController *c, TyaStringItem *item) { StepComplete(c, item); };
    reports.StepError = [this](TyaCustomParserController *c, TyaStringItem *item) { StepError(c, item); };
    reports.ItemStateChanged = [this](TyaCustomParserController *c, TyaStringItem *item) {
        ItemStateChanged(c, item);
    };
    reports.ParseRuleChanged = [this] { ParseRuleChanged(); };
}

TyaMainParserController::~TyaMainParserController()
{
    // Listeners are cleared first and the helper's reports next, so nothing the helper does while
    // being freed can reach the owner or this half-destroyed object, which the report lambdas hold
    // as a bare pointer.
    OnStepChanged = nullptr;
    OnItemStateChanged = nullptr;
    OnComplete = nullptr;
    OnError = nullptr;
    OnParseRuleChanged = nullptr;
    FCtrlsHelper->Reports = TyaCtrlsHelperReports();
    FCtrlsHelper.reset();
}

// Notifies even when the value stays the same: StepComplete can set psDone for the last item and
// RunComplete can set it again.
void TyaMainParserController::SetParseStatus(TyaParseStatus status)
{
    FParseStatus = status;
    if (OnStepChanged)
        OnStepChanged(this);
}

void TyaMainParserController::Start(const QString &ruleSetFile, const TyaStringList *list, TyaWorkingMode mode,
                                    const QString &outputPath)
{
    if (FParseStatus == psParsing)
        Stop();
    // Set before StartParse, so a run that completes inside that call stays at psDone instead of
    // being put back to psParsing.
    SetParseStatus(psParsing);
    FCtrlsHelper->StartParse(ruleSetFile, list, outputPath, mode);
}

void TyaMainParserController::Stop()
{
    FCtrlsHelper->Stop();
    SetParseStatus(psNone);
}

QString TyaMainParserController::GetCurRuleStr() const
{
    return FCtrlsHelper->GetCurRuleStr();
}

QString TyaMainParserController::GetProgressStr() const
{
    return FCtrlsHelper->GetProgressStr();
}

QString TyaMainParserController::GetTotalProgressStr() const
{
    return FCtrlsHelper->GetTotalProgressStr();
}

void TyaMainParserController::RunComplete()
{
    SetParseStatus(psDone);
    if (OnComplete)
        OnComplete(nullptr, nullptr);
}

void TyaMainParserController::StepComplete(TyaCustomParserController *controller, TyaStringItem *item)
{
    // The status moves first, so a listener called for the last item already sees GetDone return
    // true.
    if (FCtrlsHelper->Done())
        SetParseStatus(psDone);
    if (OnComplete)
        OnComplete(controller, item);
}

void TyaMainParserController::StepError(TyaCustomParserController *controller, TyaStringItem *item)
{
    if (OnError)
        OnError(controller, item);
}

void TyaMainParserController::ItemStateChanged(TyaCustomParserController *controller, TyaStringItem *item)
{
    if (OnItemStateChanged)
        OnItemStateChanged(controller, item);
}

void TyaMainParserController::ParseRuleChanged()
{
    if (OnParseRuleChanged)
        OnParseRuleChanged(this);
}

#pragma once
// The object a program holds for a whole parse: it starts and stops runs of
// its controls helper, keeps the run status and relays the helper's
// notifications.

#include "core/run/yParseModes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TyaCustomCtrlsHelper;
class TyaCustomParserController;
class TyaStringItem;
class TyaStringList;

class TyaMainParserController : public QObject
{
public:
    using TyaStepItemEvent = std::function<void(TyaCustomParserController *controller, TyaStringItem *item)>;

    explicit TyaMainParserController(QObject *owner = nullptr);
    ~TyaMainParserController() override;

    // Stops a run in progress, then starts one (see TyaCustomCtrlsHelper).
    void Start(const QString &ruleSetFile, const TyaStringList *list, TyaWorkingMode mode,
               const QString &outputPath);
    void Stop();
    bool GetDone() const { return FParseStatus == psDone; }
    TyaParseStatus ParseStatus() const { return FParseStatus; }

    QString GetCurRuleStr() const;
    QString GetProgressStr() const;
    QString GetTotalProgressStr() const;

    TyaCustomCtrlsHelper *CtrlsHelper() const { return FCtrlsHelper.get(); }

    // -- from the controls helper
    void RunComplete();
    void StepComplete(TyaCustomParserController *controller, TyaStringItem *item);
    void StepError(TyaCustomParserController *controller, TyaStringItem *item);
    void ItemStateChanged(TyaCustomParserController *controller, TyaStringItem *item);
    void ParseRuleChanged();

    std::function<void(TyaMainParserController *sender)> OnStepChanged;   // every status change
    TyaStepItemEvent OnItemStateChanged;
    TyaStepItemEvent OnComplete;   // (nullptr, nullptr) when the whole run is done
    TyaStepItemEvent OnError;
    std::function<void(TyaMainParserController *sender)> OnCheckResultList;
    bool ResultListDone = false;
    std::function<void(TyaMainParserController *sender)> OnParseRuleChanged;

private:
    void SetParseStatus(TyaParseStatus status);

    TyaParseStatus FParseStatus = psNone;
    std::unique_ptr<TyaCustomCtrlsHelper> FCtrlsHelper;
};

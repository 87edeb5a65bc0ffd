/*
 * Explains a rule at one token of a page on a worker thread. Start writes the rule to a temporary
 * file, the worker parses and explains, and the result comes back through Explained, failures
 * included.
 */
#include "Editor/TyaExplainRunner.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleExplainer.h"
#include "rule-debug/yProbeParse.h"

#include <exception>

TyaExplainRunner::TyaExplainRunner(QObject *parent) : QObject(parent), FWorker(this) {}

TyaExplainRunner::~TyaExplainRunner()
{
    FWorker.Stop();
}

bool TyaExplainRunner::Start(const TyaRuleTestInput &input, int tokenIndex, qsizetype offset)
{
    // FBusy is tested first, so a running explanation never has its rule file overwritten.
    if (FBusy || input.Html.trimmed().isEmpty() || !FTempRule.Write(input.RuleText, input.RulePath))
        return false;
    FBusy = true;
    const QString kind = input.Kind;
    const QString ruleFile = FTempRule.File();
    const QString html = input.Html;
    TyaExplainRequest request;
    // An index of 3 selects token 3 whatever the offset; index 0 with offset -5 searches from
    // position 0.
    if (tokenIndex > 0)
        request.TokenIndex = tokenIndex;
    else
        request.Position = qMax<qsizetype>(offset, 0);
    FWorker.Start([this, kind, ruleFile, html, request](const TyaWorkerThread::Deliver &deliver) {
        TyaPageExplain page;
        QString message;
        bool ok = true;
        try {
            std::unique_ptr<TyaCustomResultParser> parser = yMakeProbeParser(kind, ruleFile);
            TyaRuleExplainer explainer(request);
            page = explainer.Explain(*parser, html, QString());
        } catch (const std::exception &e) {
            ok = false;
            message = QString::fromUtf8(e.what());
        } catch (...) {
            ok = false;
            message = QStringLiteral("Unknown error");
        }
        // After a failure page is still empty, so receivers must check ok first.
        deliver([this, page, ok, message] {
            FBusy = false;
            Q_EMIT Explained(page, ok, message);
        });
    });
    return true;
}

#pragma once
// Runs the engine's explanation of a rule at one token of a page off the
// window's thread: the rule as the editor holds it, the page kind as Test
// Rule hands it to the library, the page without an address (as there).

#include "Editor/TyaRuleTestInput.h"
#include "Editor/TyaTempRule.h"
#include "core/base/TyaWorkerThread.h"
#include "core/parse/TyaRuleExplain.h"

#include <QObject>

class TyaExplainRunner : public QObject
{
    Q_OBJECT
public:
    explicit TyaExplainRunner(QObject *parent = nullptr);
    ~TyaExplainRunner() override;

    bool Busy() const { return FBusy; }
    // The token by its 1-based index (tokenIndex > 0) or the first one that
    // ends at or after offset. False when nothing runs (busy, no page, the
    // rule cannot be written).
    bool Start(const TyaRuleTestInput &input, int tokenIndex, qsizetype offset);

Q_SIGNALS:
    // ok false: the engine failed with message.
    void Explained(const TyaPageExplain &page, bool ok, const QString &message);

private:
    TyaTempRule FTempRule{QStringLiteral("WhyRule.ini")};
    TyaWorkerThread FWorker;
    bool FBusy = false;
};

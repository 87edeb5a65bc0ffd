#pragma once
// What trawlex-run checks in a rule set: --check-rules (nothing fetched),
// and what every run that parses (--rules, --project) checks before its
// first request. The runs themselves are project runs (TyaProjectRun): a
// rule run keeps its state as a hidden project in its output folder.

#include "TyaRunnerOptions.h"

#include <QString>
#include <QStringList>

// trawlex-run --check-rules: answers the exit code (0 clean, 1 warnings,
// 2 errors).
int yCheckRules(const TyaRunnerOptions &options);

// Before a run: the rule set must list steps whose rule files exist, and
// every --trace step must be one of them. False with the reasons in errors;
// what the rule check warns about goes to warnings.
bool yPrepareRuleSet(const QString &ruleSet, const QStringList &traceSteps, QStringList &errors,
                     QStringList &warnings);

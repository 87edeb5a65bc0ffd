/*
 * Checks rule sets, either as a report of its own with an exit code or as a gate before a run.
 * Both ways go through checkRuleSet, which adds a test of the Predefined text against the rule
 * menu to the general check. The gate looks for errors that stop a run first, and only then
 * collects warnings.
 */
#include "yRunnerRuleCheck.h"

#include "core/pagekinds/yRuleCheck.h"
#include "core/rules/yRuleFile.h"
#include "Main/app/TyaRuleCatalog.h"
#include "shared/TyaIniFile.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// The rule check, and what only the program can tell: whether the
// package's Predefined text can ever pick it from the rule menu.
std::vector<TyaRuleProblem> checkRuleSet(const QString &ruleSet)
{
    std::vector<TyaRuleProblem> problems = yCheckRuleSet(ruleSet);
    const QString predefined = TyaIniFile::open(ruleSet)->readString(u"Options", u"Predefined").trimmed();
    if (predefined.isEmpty())
        return problems;
    TyaRuleCatalog catalog;
    catalog.Refresh();
    // A negative index means the catalog of the default folder does not hold this package.
    const int self = catalog.IndexOf(ruleSet);
    TyaRuleProblem problem;
    problem.File = QFileInfo(ruleSet).fileName();
    problem.Section = QStringLiteral("Options");
    if (self < 0) {
        problem.Text = QStringLiteral("Predefined=%1 picks nothing: the package is not in the rule menu (%2)")
                           .arg(predefined, TyaRuleCatalog::DefaultFolder());
        problems.push_back(problem);
        return problems;
    }
    // The package's own Predefined text is tried as if it were a start address. If another entry
    // is chosen for it, that entry would win in the menu as well.
    const int chosen = catalog.ChooseForStartUrls({predefined});
    if (chosen != self && chosen >= 0) {
        problem.Text = QStringLiteral("Predefined=%1 never picks this package: %2 comes first in the rule menu and "
                                      "its Predefined \"%3\" occurs in the same addresses")
                           .arg(predefined, catalog.Entry(chosen).Caption, catalog.Entry(chosen).Predefined);
        problems.push_back(problem);
    }
    return problems;
}

} // namespace

int yCheckRules(const TyaRunnerOptions &options)
{
    const auto problems = checkRuleSet(QFileInfo(options.CheckRules).absoluteFilePath());
    for (const TyaRuleProblem &problem : problems)
        std::fprintf(stdout, "%s\n", qPrintable(problem.Line()));
    const int status = yRuleCheckStatus(problems);
    std::fprintf(stdout, "%s\n", status == 0 ? "No problems found." : status == 1 ? "Warnings only." : "Errors found.");
    return status;
}

bool yPrepareRuleSet(const QString &ruleSet, const QStringList &traceSteps, QStringList &errors,
                     QStringList &warnings)
{
    const auto ini = TyaIniFile::open(ruleSet);
    const QStringList steps = ini->keyNames(u"Rules");
    // Without steps the later checks have nothing to compare with, so this one returns at once.
    if (steps.isEmpty()) {
        errors << QStringLiteral("the rule set %1 lists no steps (section [Rules])").arg(ruleSet);
        return false;
    }
    // Unknown steps are gathered, not returned one by one, so the user sees them together with the
    // missing rule files. "*" passes as it is.
    for (const QString &step : traceSteps)
        if (step != QLatin1String("*") && !steps.contains(step, Qt::CaseInsensitive))
            errors << QStringLiteral("--trace: the rule set has no step \"%1\" (steps: %2)")
                          .arg(step, steps.join(QStringLiteral(", ")));
    errors << yMissingStepRuleFiles(ruleSet);
    // The whole list is tested, so the caller must hand over errors empty.
    if (!errors.isEmpty())
        return false;
    for (const TyaRuleProblem &problem : checkRuleSet(ruleSet))
        if (problem.Level == TyaRuleProblem::Warning)
            warnings << problem.Line();
    return true;
}

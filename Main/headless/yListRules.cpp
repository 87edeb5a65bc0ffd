/*
 * Prints the rule packages of a folder as a numbered table on standard output and answers 0 even
 * when there are none.
 */
#include "yListRules.h"

#include "Main/app/TyaRuleCatalog.h"

#include <QDir>

#include <cstdio>

int yListRules(const TyaRunnerOptions &options)
{
    const QString folder = options.RulesDir;
    TyaRuleCatalog catalog;
    catalog.Refresh(folder);
    // An empty folder stands for the default one, so the message names that instead of showing a
    // blank.
    const QString shown = QDir::toNativeSeparators(folder.isEmpty() ? TyaRuleCatalog::DefaultFolder() : folder);
    if (catalog.IsEmpty()) {
        std::fprintf(stdout, "No rule packages in %s\n", qPrintable(shown));
        return 0;
    }
    std::fprintf(stdout, "Rule packages in %s:\n", qPrintable(shown));
    int width = 0;
    for (const TyaRuleEntry &entry : catalog.Entries())
        width = qMax(width, int(entry.Caption.size()));
    for (int i = 0; i < catalog.Count(); ++i) {
        const TyaRuleEntry &entry = catalog.Entry(i);
        // Numbers start at 1, and the star takes the width of the longest caption.
        std::fprintf(stdout, "%3d  %-*s  %s%s\n", i + 1, width, qPrintable(entry.Caption),
                     qPrintable(QDir::toNativeSeparators(entry.RuleFile)),
                     entry.Predefined.isEmpty() ? "" : qPrintable(QStringLiteral("  (Predefined: %1)").arg(entry.Predefined)));
    }
    return 0;
}

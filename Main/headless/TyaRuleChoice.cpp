/*
 * Handles the command lines that need a look at the rule packages or at a project before an
 * ordinary rule-set run can start. yRunProjectCommands tries them in a fixed order: help alone, a
 * project, the package list, then start URLs without a rule set. For the last, the chosen package
 * is written into a copy of the arguments, which then goes through the normal rule-run parser and
 * yRunRules. A result of -1 hands the command line back to the caller untouched.
 */
#include "TyaRuleChoice.h"

#include "TyaProjectRun.h"
#include "TyaProjectRunOptions.h"
#include "TyaRuleRun.h"
#include "TyaRuleRunOptions.h"
#include "TyaRunnerOptions.h"

#include "Main/app/TyaRuleCatalog.h"

#include "core/items/TyaStringList.h"

#include <QDir>

#include <cstdio>

namespace {

// The value after an option ("" when absent) and the arguments without it.
QString takeOption(QStringList &arguments, const QString &name)
{
    // Takes out the first occurrence; a second one stays in the arguments. With "trawlex-run
    // --rules-dir r --url u" the value is r and "trawlex-run --url u" is left. When the next word
    // starts with two dashes, the option alone is removed and the value stays empty.
    QString value;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != name)
            continue;
        if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"))) {
            value = arguments[i + 1];
            arguments.remove(i, 2);
        } else {
            arguments.remove(i);
        }
        break;
    }
    return value;
}

bool has(const QStringList &arguments, const char *name)
{
    return arguments.mid(1).contains(QLatin1String(name));
}

// The start lines as a rule-set run reads them: URL files first, then --url.
QStringList startLines(const QStringList &arguments)
{
    // Files and addresses are gathered apart, so the files come first whatever their order on the
    // command line. RuleRun::Prepare loads them in the same order, which keeps the first start
    // URL, the one the package is chosen by, the same in both.
    QStringList files, urls;
    const QStringList args = arguments.mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--urls-file") && i + 1 < args.size()) {
            files << args[++i];
        } else if (args[i] == QLatin1String("--url")) {
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                urls << args[++i];
        }
    }
    // Read with the same list class and flag as the run itself, so both split a file into the same
    // lines.
    TyaStringList list;
    for (const QString &file : files)
        list.LoadFromFile(file, true);
    QStringList lines;
    for (const auto &item : list)
        lines << item->Text;
    return lines + urls;
}

} // namespace

bool yIsListRules(const QStringList &arguments)
{
    return has(arguments, "--list-rules");
}

int yListRules(const QStringList &arguments)
{
    QStringList args = arguments;
    const QString folder = takeOption(args, QStringLiteral("--rules-dir"));
    args.removeAll(QStringLiteral("--list-rules"));
    // With both options taken out, the program name alone may be left; one more argument is an
    // error.
    if (args.size() > 1) {
        std::fprintf(stderr, "trawlex-run: --list-rules takes only --rules-dir <folder>\n");
        return 2;
    }
    TyaRuleCatalog catalog;
    catalog.Refresh(folder);
    const QString shown = QDir::toNativeSeparators(folder.isEmpty() ? TyaRuleCatalog::DefaultFolder() : folder);
    if (catalog.IsEmpty()) {
        std::fprintf(stdout, "No rule packages in %s\n", qPrintable(shown));
        // An empty folder is an answer, not a failure, so the exit code stays 0.
        return 0;
    }
    std::fprintf(stdout, "Rule packages in %s:\n", qPrintable(shown));
    // The longest caption sets the column width, so the rule files line up.
    int width = 0;
    for (const TyaRuleEntry &entry : catalog.Entries())
        width = qMax(width, int(entry.Caption.size()));
    for (int i = 0; i < catalog.Count(); ++i) {
        const TyaRuleEntry &entry = catalog.Entry(i);
        std::fprintf(stdout, "%3d  %-*s  %s%s\n", i + 1, width, qPrintable(entry.Caption),
                     qPrintable(QDir::toNativeSeparators(entry.RuleFile)),
                     entry.Predefined.isEmpty() ? "" : qPrintable(QStringLiteral("  (Predefined: %1)").arg(entry.Predefined)));
    }
    return 0;
}

bool yWantsRuleChoice(const QStringList &arguments)
{
    return (has(arguments, "--url") || has(arguments, "--urls-file")) && !has(arguments, "--rules")
           && !has(arguments, "--project") && !has(arguments, "--download");
}

bool yChooseRuleByPredefined(QStringList &arguments, QString &message)
{
    // Taken out for good, since the same arguments go on to the rule-run parser. They have lost it
    // even when the choice fails.
    const QString folder = takeOption(arguments, QStringLiteral("--rules-dir"));
    TyaRuleCatalog catalog;
    catalog.Refresh(folder);
    const QStringList lines = startLines(arguments);
    const int index = catalog.ChooseForStartUrls(lines);
    const QString shown = QDir::toNativeSeparators(folder.isEmpty() ? TyaRuleCatalog::DefaultFolder() : folder);
    if (index < 0) {
        // The first line that isn't blank is looked up for the message alone; without one, the
        // message asks for a rule set instead of naming an address.
        QString first;
        for (const QString &line : lines)
            if (!line.trimmed().isEmpty()) {
                first = line.trimmed();
                break;
            }
        message = first.isEmpty()
                      ? QStringLiteral("no start URL to choose a rule package by; give --rules <Rules.ini>")
                      : QStringLiteral("no rule package in %1 has a Predefined text that occurs in %2; give "
                                       "--rules <Rules.ini> (trawlex-run --list-rules shows the packages)")
                            .arg(shown, first);
        return false;
    }
    const TyaRuleEntry &entry = catalog.Entry(index);
    // The path is copied into the arguments here because the catalog, and the entry with it, ends
    // with this function.
    arguments << QStringLiteral("--rules") << entry.RuleFile;
    message = QStringLiteral("Rule package %1 (Predefined \"%2\"): %3")
                  .arg(entry.Caption, entry.Predefined, QDir::toNativeSeparators(entry.RuleFile));
    return true;
}

int yRunProjectCommands(const QStringList &arguments)
{
    const QStringList args = arguments.mid(1);
    // Help by itself prints the three usage texts; --help beside --project is left to the project
    // parser and prints the project usage alone.
    if (args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")}) {
        std::fputs(qPrintable(yRunnerUsage() + yRuleRunUsage() + yProjectRunUsage()), stdout);
        return 0;
    }
    if (yIsProjectRun(arguments)) {
        const TyaProjectRunOptions project = yParseProjectRunOptions(arguments);
        if (project.Help) {
            std::fputs(qPrintable(yProjectRunUsage()), stdout);
            return 0;
        }
        if (!project.Error.isEmpty()) {
            std::fprintf(stderr, "trawlex-run: %s\n%s", qPrintable(project.Error), qPrintable(yProjectRunUsage()));
            return 2;
        }
        return yRunProject(project);
    }
    if (yIsListRules(arguments))
        return yListRules(arguments);
    if (!yWantsRuleChoice(arguments))
        return -1;
    // The choice edits its arguments, so it works on a copy and the caller's list stays as it was.
    QStringList chosen = arguments;
    QString message;
    if (!yChooseRuleByPredefined(chosen, message)) {
        std::fprintf(stderr, "trawlex-run: %s\n", qPrintable(message));
        return 2;
    }
    std::fprintf(stdout, "%s\n", qPrintable(message));
    // Flushed so the chosen package shows before the run starts, also when the output goes to a
    // file or pipe.
    std::fflush(stdout);
    const TyaRuleRunOptions rules = yParseRuleRunOptions(chosen);
    if (rules.Help) {
        std::fputs(qPrintable(yRuleRunUsage()), stdout);
        return 0;
    }
    if (!rules.Error.isEmpty()) {
        std::fprintf(stderr, "trawlex-run: %s\n\n%s", qPrintable(rules.Error), qPrintable(yRuleRunUsage()));
        return 2;
    }
    return yRunRules(rules);
}

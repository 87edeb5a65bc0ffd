#include "TyaRuleRunOptions.h"

namespace {

bool takeValue(const QStringList &args, int &i, QString &out, QString &error)
{
    if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
        error = QStringLiteral("%1 needs a value").arg(args[i]);
        return false;
    }
    out = args[++i];
    return true;
}

bool takeNumber(const QStringList &args, int &i, int minimum, int maximum, int &out, QString &error)
{
    QString text;
    if (!takeValue(args, i, text, error))
        return false;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        error = QStringLiteral("%1: \"%2\" is not a number from %3 to %4").arg(args[i - 1], text).arg(minimum).arg(maximum);
        return false;
    }
    out = value;
    return true;
}

} // namespace

bool yIsRuleRun(const QStringList &arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--rules"));
}

TyaRuleRunOptions yParseRuleRunOptions(const QStringList &arguments)
{
    TyaRuleRunOptions options;
    const QStringList args = arguments.mid(1);
    QString &error = options.Error;
    for (int i = 0; i < args.size() && error.isEmpty(); ++i) {
        const QString &arg = args[i];
        QString value;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.Help = true;
            return options;
        } else if (arg == QLatin1String("--rules")) {
            takeValue(args, i, options.RuleSet, error);
        } else if (arg == QLatin1String("--url")) {
            if (takeValue(args, i, value, error)) {
                options.Urls << value;
                while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                    options.Urls << args[++i];
            }
        } else if (arg == QLatin1String("--urls-file")) {
            if (takeValue(args, i, value, error))
                options.UrlFiles << value;
        } else if (arg == QLatin1String("--output")) {
            takeValue(args, i, options.OutputFolder, error);
        } else if (arg == QLatin1String("--threads")) {
            takeNumber(args, i, 1, 256, options.Threads, error);
        } else if (arg == QLatin1String("--no-downloads")) {
            options.Downloads = false;
        } else if (arg == QLatin1String("--parallel")) {
            takeNumber(args, i, 1, 1024, options.Parallel, error);
        } else if (arg == QLatin1String("--log")) {
            takeValue(args, i, options.LogFile, error);
        } else {
            error = QStringLiteral("Unknown argument: %1").arg(arg);
        }
    }
    return options;
}

QString yRuleRunUsage()
{
    return QStringLiteral(
        "\n       trawlex-run --rules <Rules.ini> (--url <url>... | --urls-file <file>) [--output <folder>]\n"
        "                   [--threads N] [--no-downloads] [--parallel N] [--log <file>]\n"
        "  --rules      the rule set of a rule package; runs its steps over the start URLs\n"
        "  --url        start URLs (the option may be repeated)\n"
        "  --urls-file  a file of start URLs, one a line\n"
        "  --output     folder for the CSV files and downloads (default: the current folder)\n"
        "  --threads    pages read at once by every step (default: each step's ThreadCount)\n"
        "  --no-downloads  list the files the rules find instead of downloading them\n"
        "  --parallel   files downloaded at once (default 20)\n"
        "  --log        file for the engine's log lines (default: <output>/trawlex-run.log; - for stderr)\n"
        "  Exit status: 0 when the run completed (failed pages and downloads are listed),\n"
        "  2 for a bad command line, rule set, URL list or output folder, 130 when interrupted.\n");
}

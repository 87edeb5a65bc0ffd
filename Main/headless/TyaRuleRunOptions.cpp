/*
 * Turns the words of a rule-run command line into a TyaRuleRunOptions in one pass from left to
 * right. yIsRuleRun only tests whether such a run is asked for and validates nothing.
 * yParseRuleRunOptions moves an index over the words and shares it, with the Error text, with the
 * helpers that take an option's value. The first error ends the pass, so Help and Error have to be
 * looked at before the other fields are used.
 */
#include "TyaRuleRunOptions.h"
#include "yOptionArgs.h"

bool yIsRuleRun(const QStringList &arguments)
{
    // Drops the program's own name. The rest is compared as whole words, so --rules=x.ini does not
    // count, while --check-rules alone does.
    const QStringList args = arguments.mid(1);
    return args.contains(QStringLiteral("--rules")) || args.contains(QStringLiteral("--check-rules"));
}

TyaRuleRunOptions yParseRuleRunOptions(const QStringList &arguments)
{
    TyaRuleRunOptions options;
    const QStringList args = arguments.mid(1);
    // An alias into the result: what a helper writes to error lands in options.Error, and the loop
    // condition stops on it before the next word is read.
    QString &error = options.Error;
    for (int i = 0; i < args.size() && error.isEmpty(); ++i) {
        const QString &arg = args[i];
        QString value;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.Help = true;
            return options;
        } else if (arg == QLatin1String("--rules")) {
            yTakeOptionValue(args, i, options.RuleSet, error);
        } else if (arg == QLatin1String("--check-rules")) {
            yTakeOptionValue(args, i, options.CheckRules, error);
        } else if (arg == QLatin1String("--url")) {
            // One --url takes the words up to the next one that starts with two dashes: --url a b
            // --fresh adds a and b, and --fresh is then read as an option. A further --url appends
            // to the same list.
            if (yTakeOptionValue(args, i, value, error)) {
                options.Urls << value;
                while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                    options.Urls << args[++i];
            }
        } else if (arg == QLatin1String("--urls-file")) {
            if (yTakeOptionValue(args, i, value, error))
                options.UrlFiles << value;
        } else if (arg == QLatin1String("--output")) {
            yTakeOptionValue(args, i, options.OutputFolder, error);
        } else if (arg == QLatin1String("--threads")) {
            // The bounds passed start at 1, because 0 is the default that leaves each step its own
            // ThreadCount.
            yTakeOptionNumber(args, i, 1, 256, options.Threads, error);
        } else if (arg == QLatin1String("--no-downloads")) {
            options.Downloads = false;
        } else if (arg == QLatin1String("--parallel")) {
            yTakeOptionNumber(args, i, 1, 1024, options.Parallel, error);
        } else if (arg == QLatin1String("--log")) {
            yTakeOptionValue(args, i, options.LogFile, error);
        } else if (arg == QLatin1String("--fresh")) {
            options.Fresh = true;
        } else if (arg == QLatin1String("--header")) {
            options.Header = true;
        } else if (arg == QLatin1String("--jsonl")) {
            options.JsonLines = true;
        } else if (arg == QLatin1String("--per-host")) {
            yTakeOptionNumber(args, i, 1, 1024, options.PerHost, error);
        } else if (arg == QLatin1String("--delay")) {
            // Here 0 is within the bounds and equals the default; the upper bound of 3600000 ms is
            // one hour.
            yTakeOptionNumber(args, i, 0, 3600000, options.DelayMs, error);
        } else if (arg == QLatin1String("--robots")) {
            options.Robots = true;
        } else if (arg == QLatin1String("--retry-after")) {
            options.RetryAfter = true;
        } else if (arg == QLatin1String("--app-dir")) {
            yTakeOptionValue(args, i, options.AppDir, error);
        } else if (arg == QLatin1String("--trace")) {
            // The star stands for every step. It is appended, so --trace and several --trace=STEP
            // words can be given together.
            options.TraceSteps << QStringLiteral("*");
        } else if (arg.startsWith(QLatin1String("--trace="))) {
            // The prefix is 8 characters long, so --trace=Login leaves Login.
            options.TraceSteps << arg.mid(8);
        } else {
            error = QStringLiteral("Unknown argument: %1").arg(arg);
        }
    }
    // Nothing is checked across options: without --rules or --url those fields stay empty and
    // Error is not set, and --rules together with --check-rules fills both.
    return options;
}

// The defaults in this text are typed in by hand, so the 20 for --parallel has to change together
// with Parallel in TyaRuleRunOptions.
QString yRuleRunUsage()
{
    return QStringLiteral(
        "\n       trawlex-run --check-rules <Rules.ini>\n"
        "  --check-rules  loads the rule set as a run does and tells, without fetching anything, what will\n"
        "               certainly or very likely go wrong; exit 0 clean, 1 warnings, 2 errors\n"
        "\n       trawlex-run --rules <Rules.ini> (--url <url>... | --urls-file <file>) [--output <folder>]\n"
        "                   [--threads N] [--no-downloads] [--parallel N] [--log <file>] [--trace[=STEP]]\n"
        "                   [--fresh] [--header] [--jsonl] [--per-host N] [--delay MS] [--robots] [--retry-after]\n"
        "                   [--app-dir <folder>]\n"
        "  --rules      the rule set of a rule package; runs its steps over the start URLs\n"
        "  --url        start URLs (the option may be repeated)\n"
        "  --urls-file  a file of start URLs, one a line\n"
        "  --output     folder for the CSV files and downloads (default: the current folder)\n"
        "  --threads    pages read at once by every step (default: each step's ThreadCount)\n"
        "  --no-downloads  list the files the rules find instead of downloading them\n"
        "  --parallel   files downloaded at once (default 20)\n"
        "  --log        file for the engine's log lines (default: <output>/trawlex-run.log; - for stderr)\n"
        "  --trace      the engine's debug lines and, per page, how each rule item fared (fired, or the\n"
        "               evaluation that came closest and its failing line) go to the log; =STEP: that step only\n"
        "  --fresh      move the steps' previous output files aside first (trash, or <output>/previous-<date>/)\n"
        "  --header     new CSV files start with a row naming the fields\n"
        "  --jsonl      every step also writes its results as JSON Lines (<file>.jsonl beside its CSV file)\n"
        "  --per-host   pages of one host fetched at once at most, across all steps\n"
        "  --delay      milliseconds at least between two requests to one host (plus up to half again)\n"
        "  --robots     honour robots.txt (and its Crawl-delay); a refused page fails with a robots.txt message\n"
        "  --retry-after  answers 429 and 503 are tried again after their Retry-After, or with growing waits\n"
        "  (the rule set's [Options] MaxPagesPerHost, HostDelay, RobotsTxt, RetryAfter ask for the same)\n"
        "  --app-dir    folder of settings.ini, ProxyList.txt, SiteList.csv and logs.txt (default: the program's)\n"
        "  Exit status: 0 when the run completed (failed pages and downloads are listed),\n"
        "  2 for a bad command line, rule set, URL list or output folder, 130 when interrupted.\n");
}

/*
 * Turns the command line of a project run into a TyaProjectRunOptions and holds the usage text for
 * it. The parser walks the arguments once, left to right, and stops at the first one it can't use,
 * so the fields may be half filled when Error is set. A caller has to look at Help first, then at
 * Error, and use the rest when both are clear. Paths and addresses are taken as text, without a
 * look at the disk.
 */
#include "TyaProjectRunOptions.h"
#include "yOptionArgs.h"

// The test skips the program name and finds the word at any place, even where it stands as the
// value of another option.
bool yIsProjectRun(const QStringList &arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--project"));
}

TyaProjectRunOptions yParseProjectRunOptions(const QStringList &arguments)
{
    TyaProjectRunOptions options;
    const QStringList args = arguments.mid(1);
    // A reference into the result: a message put here ends the loop and reaches the caller in one
    // go.
    QString &error = options.Error;
    for (int i = 0; i < args.size() && error.isEmpty(); ++i) {
        const QString &arg = args[i];
        QString value;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.Help = true;
            // Arguments after --help are not looked at, but an error before it has already ended
            // the loop and leaves Help false.
            return options;
        } else if (arg == QLatin1String("--project")) {
            yTakeOptionValue(args, i, options.Project, error);
        } else if (arg == QLatin1String("--restart")) {
            options.Restart = true;
        } else if (arg == QLatin1String("--schedule")) {
            options.Schedule = true;
        } else if (arg == QLatin1String("--rules")) {
            yTakeOptionValue(args, i, options.RuleSet, error);
        } else if (arg == QLatin1String("--url")) {
            // One --url takes a whole row of addresses: "--url a b --restart" gives Urls a and b,
            // then --restart is read as an option. Two dashes end the row, so a word with a single
            // dash, such as -h, is still taken as an address. A second --url adds to the list.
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
        } else if (arg == QLatin1String("--log")) {
            yTakeOptionValue(args, i, options.LogFile, error);
        } else if (arg == QLatin1String("--app-dir")) {
            yTakeOptionValue(args, i, options.AppDir, error);
        } else {
            error = QStringLiteral("Unknown argument: %1").arg(arg);
        }
    }
    return options;
}

QString yProjectRunUsage()
{
    // The text starts with a line break because it is printed straight after the other usage
    // texts, or after an error line.
    return QStringLiteral(
        "\n       trawlex-run --project <file.trw|file.trwx> [--restart] [--schedule] [--rules <Rules.ini>]\n"
        "                   [--url <url>... | --urls-file <file>] [--output <folder>] [--log <file>]\n"
        "                   [--app-dir <folder>]\n"
        "  --project    a project saved by Trawlex (made when missing): its rule set, start URLs, output\n"
        "               folder, downloads and step lists; the parse goes on where it stood, the\n"
        "               downloads run, and the project is saved back when done or stopped (Ctrl+C)\n"
        "  --restart    parse from the start URLs again instead of going on\n"
        "  --schedule   keep running and start the project's work whenever its schedule comes due\n"
        "  --rules, --url, --urls-file, --output  change the project's rule set, start URLs or output\n"
        "               folder (saved with it); without a rule set the package whose Predefined text\n"
        "               occurs in the first start URL is used\n"
        "  --app-dir    folder of settings.ini, ProxyList.txt, SiteList.csv, Rules and logs.txt\n"
        "               (default: the folder of trawlex-run)\n"
        "\n       trawlex-run --list-rules [--rules-dir <folder>]\n"
        "  --list-rules the rule packages as the rule menu lists them (default folder: Rules beside\n"
        "               trawlex-run)\n"
        "\n       trawlex-run --url <url>... [--rules-dir <folder>] ...   (no --rules)\n"
        "               picks the rule package by its Predefined text, then runs as with --rules\n");
}

#include "TyaRunnerOptions.h"

#include <algorithm>

namespace {

using K = TyaOptionKind;
using O = TyaRunnerOptions;
constexpr unsigned kRuns = yrmRules | yrmDownload | yrmProject | yrmWorker;
constexpr unsigned kParses = yrmRules | yrmProject | yrmJobInit;
constexpr unsigned kCluster = yrmJobInit | yrmWorker | yrmJobStatus | yrmCollect;
constexpr unsigned kAll = kRuns | kCluster | yrmCheck | yrmList | yrmHelp | yrmVersion | yrmDiff;
constexpr qint64 kNoMax = 1'000'000'000'000'000LL;

const std::vector<TyaRunnerOptionSpec> kTable = {
    // The modes.
    {"--rules", "FILE", K::Text, 0, 0, kParses, yrmRules,
     "run the steps of the rule set FILE over the start URLs; a rerun goes on where the last one stood "
     "(with --project: the project's rule set from now on)", &O::RuleSet},
    {"--project", "FILE", K::Text, 0, 0, yrmProject, yrmProject,
     "run the project FILE (.trw or .trwx, made when missing): its parse goes on where it stood, its downloads "
     "run, and it is saved as it goes", &O::Project},
    {"--download", "URL...", K::List, 0, 0, yrmDownload, yrmDownload,
     "fetch these files (HTTP, HTTPS, FTP) into the output folder; an interrupted run resumes", &O::Downloads},
    {"--check-rules", "FILE", K::Text, 0, 0, yrmCheck, yrmCheck,
     "check the rule set FILE without fetching anything; exit 0 clean, 1 warnings, 2 errors", &O::CheckRules},
    {"--list-rules", "", K::Flag, 0, 0, yrmList, yrmList, "list the rule packages in the rule menu's order", {}},
    {"--diff", "DIR...", K::List, 0, 0, yrmDiff, yrmDiff,
     "compare the result files of two output folders, OLD NEW: the records added, removed and changed per file; "
     "exit 0 equal, 1 different", &O::Diff},
    {"--help", "", K::Flag, 0, 0, kAll, yrmHelp, "show this help", {}},
    {"--version", "", K::Flag, 0, 0, kAll, yrmVersion, "show the version", {}},

    // Every mode.
    {"--app-dir", "DIR", K::Text, 0, 0, kRuns | kCluster | yrmCheck | yrmList, 0,
     "folder of settings.ini, ProxyList.txt, SiteList.csv, Rules and logs.txt (default: the program's folder)", &O::AppDir},

    // Every run.
    {"--output", "DIR", K::Text, 0, 0, kRuns, 0,
     "folder for the CSV files and downloads (default: the current folder; with --project: the project's "
     "output folder from now on)", &O::OutputFolder},
    {"--log", "FILE", K::Text, 0, 0, kRuns, 0,
     "file for the engine's log lines (default: <output>/trawlex-run.log; - for standard error)", &O::LogFile},
    {"--parallel", "N", K::Number, 1, 1024, kRuns, 0, "files downloaded at once (default: 20, or the project's count)", &O::Parallel},
    {"--connections", "N", K::Number, 1, 1024, kRuns, 0,
     "connections per file (default: 12, or the project's count)", &O::Connections},
    {"--chunk", "BYTES", K::Number, 0, kNoMax, kRuns, 0,
     "bytes per request (default: the PerGetBytes setting, 102400; 0: one request per file)", &O::Chunk},
    {"--limit-rate", "RATE", K::Rate, 0, 0, kRuns, 0,
     "bytes per second of all downloads together, such as 500k or 2M (default: the SpeedLimit setting)", &O::LimitRate},
    {"--limit-rate-each", "RATE", K::Rate, 0, 0, kRuns, 0,
     "bytes per second of each download (default: the ItemSpeedLimit setting)", &O::LimitRateEach},
    {"--per-host", "N", K::Number, 1, 1024, kRuns, 0,
     "connections to one host at once, held for the pages read and for the downloads each (default: "
     "MaxPagesPerHost of the rule set, the PerHostConnections setting)", &O::PerHost},

    // Runs that parse.
    {"--url", "URL...", K::List, 0, 0, kParses, 0,
     "start URLs (repeatable); without --rules the package whose Predefined text occurs in the first one runs", &O::Urls},
    {"--urls-file", "FILE", K::Text, 0, 0, kParses, 0, "a file of start URLs, one a line (repeatable)", &O::UrlFiles},
    {"--rules-dir", "DIR", K::Text, 0, 0, kParses | yrmList, 0,
     "folder of the rule packages to list or to choose from by Predefined (default: Rules in the program's folder)", &O::RulesDir},
    {"--threads", "N", K::Number, 1, 256, kParses, 0, "pages read at once by every step (default: each step's ThreadCount)", &O::Threads},
    {"--restart", "", K::Flag, 0, 0, kParses, 0,
     "parse from the start URLs again instead of going on (the download list stays; finished files are kept)", &O::Restart},
    {"--no-downloads", "", K::Flag, 0, 0, kParses, 0, "list the files the rules find instead of downloading them", &O::NoDownloads},
    {"--trace", "[=STEP]", K::Optional, 0, 0, kParses, 0,
     "the engine's debug lines and, per page, how each rule item fared go to the log; =STEP: that step only", &O::TraceSteps},
    {"--header", "", K::Flag, 0, 0, kParses, 0, "new CSV files start with a row naming the fields", &O::Header},
    {"--jsonl", "", K::Flag, 0, 0, kParses, 0,
     "every step also writes its results as JSON Lines (<file>.jsonl beside its CSV file)", &O::JsonLines},
    // Results into a database.
    {"--db", "URL", K::Text, 0, 0, kParses | yrmWorker, 0,
     "every result written to a CSV file also goes to a table of that name in the database URL: "
     "sqlite:PATH or postgresql://[user@]host[:port]/dbname; a later "
     "run updates the rows it sees again (a worker: instead of the job's database); no password in the URL: "
     "the one kept by --db-password, else ~/.pgpass", &O::Database},
    {"--db-password", "", K::Flag, 0, 0, yrmRules | yrmProject, 0,
     "read the password of the --db PostgreSQL database from standard input (one line) and keep it for later "
     "runs and the window (in the desktop keyring, else in DatabaseLogins.csv, readable by you only)",
     &O::KeepDbPassword},
    {"--decode-entities", "", K::Flag, 0, 0, kParses, 0,
     "character references such as &mdash; in extracted values are decoded, as DecodeEntities=1 in "
     "a rule set does", &O::DecodeEntities},
    {"--render", "", K::Flag, 0, 0, kParses, 0,
     "every step loads its pages in the browser engine and runs their scripts, as Render=1 does", &O::RenderAll},
    {"--delay", "MS", K::Number, 0, 3600000, kParses, 0,
     "milliseconds at least between two requests to one host (plus up to half again)", &O::DelayMs},
    {"--robots", "", K::Flag, 0, 0, kParses, 0,
     "honour robots.txt (and its Crawl-delay); a refused page fails with a robots.txt message", &O::Robots},
    {"--retry-after", "", K::Flag, 0, 0, kParses, 0,
     "answers 429 and 503 are tried again after their Retry-After, or with growing waits", &O::RetryAfter},

    // Record, replay, compare.
    {"--warc", "FILE", K::Text, 0, 0, kParses, 0,
     "record every page request and response to the web archive FILE (WARC 1.1; FILE.warc.gz: gzip per record); "
     "an archive there is added to", &O::Warc},
    {"--warc-downloads", "", K::Flag, 0, 0, kParses, 0, "with --warc: record the downloaded files too", &O::WarcDownloads},
    {"--replay", "FILE", K::Text, 0, 0, kParses, 0,
     "answer every page from the web archive FILE, none from the network (a page not in it fails); files found "
     "are listed, not downloaded", &O::Replay},
    {"--compare-with", "DIR", K::Text, 0, 0, kParses, 0,
     "at the end compare the result files with those of the output folder DIR, as --diff does; exit 1 when "
     "they differ", &O::CompareWith},
    {"--diff-key", "KEY", K::Text, 0, 0, kParses | yrmDiff, 0,
     "url (the default): records are matched by the row's URL, the last field that is one; first: by their first "
     "field", &O::DiffKey},

    // One kind of run.
    {"--fresh", "", K::Flag, 0, 0, yrmRules, 0,
     "start over: forget where the last run stood and move its output files aside (trash, or "
     "<output>/previous-<date>/)", &O::Fresh},
    {"--schedule", "", K::Flag, 0, 0, yrmProject, 0,
     "keep running and start the project's work whenever its schedule comes due", &O::Schedule},

    // One job on several machines.
    {"--job-init", "", K::Flag, 0, 0, yrmJobInit, yrmJobInit,
     "load the job (--rules, start URLs and the options of rule runs) into Redis and exit; with --restart a job "
     "of that name is dropped first", {}},
    {"--job-status", "", K::Flag, 0, 0, yrmJobStatus, yrmJobStatus, "print the job's counts", {}},
    {"--collect", "DIR", K::Text, 0, 0, yrmCollect, yrmCollect,
     "write the job's results collected so far to the CSV and JSON Lines files in DIR (run again: what is new)",
     &O::CollectFolder},
    {"--cluster", "URL", K::Text, 0, 0, kCluster, 0,
     "the Redis server that holds the job, redis://HOST:PORT/DB; alone (without --job-init, --job-status, --collect) this process "
     "is a worker of the job and exits when it is done", &O::Cluster},
    {"--job", "NAME", K::Text, 0, 0, kCluster, 0, "the job's name in Redis", &O::Job},
};

const TyaRunnerOptionSpec *find(const QString &arg)
{
    for (const TyaRunnerOptionSpec &entry : kTable) {
        const QLatin1String name(entry.Name);
        if (arg == name || (entry.Kind == K::Optional && arg.startsWith(name + u'=')))
            return &entry;
    }
    return nullptr;
}

bool isOption(const QString &arg)
{
    return arg.startsWith(QLatin1String("--"));
}

// Puts one option's value where its table entry says.
void store(TyaRunnerOptions &o, const TyaRunnerOptionSpec &entry, const QStringList &values, qint64 number)
{
    std::visit(
        [&](auto field) {
            using T = decltype(field);
            if constexpr (std::is_same_v<T, QString O::*>)
                o.*field = values.value(0);
            else if constexpr (std::is_same_v<T, QStringList O::*>)
                o.*field << (values.isEmpty() ? QStringList{QStringLiteral("*")} : values);
            else if constexpr (std::is_same_v<T, int O::*>)
                o.*field = int(number);
            else if constexpr (std::is_same_v<T, qint64 O::*>)
                o.*field = number;
            else if constexpr (std::is_same_v<T, bool O::*>)
                o.*field = true;
        },
        entry.Field);
}

// The mode the options ask for: --help and --version win, a project run
// takes --rules as its rule set, and start URLs alone make a rule run.
TyaRunMode chooseMode(const TyaRunnerOptions &o, QString &error)
{
    if (o.IsGiven("--help"))
        return yrmHelp;
    if (o.IsGiven("--version"))
        return yrmVersion;
    QStringList selectors;
    for (const QString &name : o.Given) {
        const TyaRunnerOptionSpec *entry = find(name);
        const bool ruleSetOf = name == u"--rules" && (o.IsGiven("--project") || o.IsGiven("--job-init"));
        if (entry->Selects && !ruleSetOf && !selectors.contains(name))
            selectors << name;
    }
    if (selectors.size() > 1) {
        error = QStringLiteral("%1 and %2 do not go together").arg(selectors[0], selectors[1]);
        return yrmNone;
    }
    if (selectors.size() == 1)
        return TyaRunMode(find(selectors[0])->Selects);
    if (o.IsGiven("--cluster"))
        return yrmWorker;
    if (o.IsGiven("--url") || o.IsGiven("--urls-file"))
        return yrmRules;
    error = QStringLiteral("Nothing to do: give --rules, --download, --project, --check-rules, --list-rules or --diff");
    return yrmNone;
}

} // namespace

const std::vector<TyaRunnerOptionSpec> &yRunnerOptionTable()
{
    return kTable;
}

QString yRunModeName(TyaRunMode mode)
{
    switch (mode) {
    case yrmRules:
        return QStringLiteral("rule runs (--rules)");
    case yrmDownload:
        return QStringLiteral("download runs (--download)");
    case yrmProject:
        return QStringLiteral("project runs (--project)");
    case yrmCheck:
        return QStringLiteral("--check-rules");
    case yrmList:
        return QStringLiteral("--list-rules");
    case yrmHelp:
        return QStringLiteral("--help");
    case yrmVersion:
        return QStringLiteral("--version");
    case yrmDiff:
        return QStringLiteral("--diff");
    case yrmJobInit:
        return QStringLiteral("--job-init");
    case yrmWorker:
        return QStringLiteral("workers (--cluster)");
    case yrmJobStatus:
        return QStringLiteral("--job-status");
    case yrmCollect:
        return QStringLiteral("--collect");
    default:
        return QString();
    }
}

TyaRunnerOptions yParseRunnerOptions(const QStringList &arguments)
{
    TyaRunnerOptions o;
    const QStringList args = arguments.mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const TyaRunnerOptionSpec *entry = arg == u"-h" ? find(QStringLiteral("--help")) : find(arg);
        if (!entry) {
            o.Error = QStringLiteral("Unknown argument: %1").arg(arg);
            return o;
        }
        const QString name = QLatin1String(entry->Name);
        QStringList values;
        qint64 number = 0;
        switch (entry->Kind) {
        case K::Flag:
            break;
        case K::Optional:
            if (arg.size() > name.size())
                values << arg.mid(name.size() + 1);
            break;
        case K::Text:
        case K::List:
        case K::Number:
        case K::Rate:
            if (i + 1 >= args.size() || isOption(args[i + 1])) {
                o.Error = QStringLiteral("%1 needs %2").arg(name, QLatin1String(entry->Argument));
                return o;
            }
            values << args[++i];
            if (entry->Kind == K::List)
                while (i + 1 < args.size() && !isOption(args[i + 1]))
                    values << args[++i];
            break;
        }
        if (entry->Kind == K::Number) {
            bool ok = false;
            number = values[0].toLongLong(&ok);
            if (!ok || number < entry->Minimum || number > entry->Maximum) {
                o.Error = QStringLiteral("%1: \"%2\" is not a number from %3 to %4")
                              .arg(name, values[0])
                              .arg(entry->Minimum)
                              .arg(entry->Maximum);
                return o;
            }
        } else if (entry->Kind == K::Rate) {
            number = yParseRate(values[0]);
            if (number < 0) {
                o.Error = QStringLiteral("%1 needs a rate such as 500k or 2M, not \"%2\"").arg(name, values[0]);
                return o;
            }
        }
        store(o, *entry, values, number);
        if (!o.Given.contains(name))
            o.Given << name;
    }
    o.Mode = chooseMode(o, o.Error);
    if (o.Mode == yrmNone || o.Mode == yrmHelp || o.Mode == yrmVersion)
        return o;
    for (const QString &name : o.Given)
        if (!(find(name)->Modes & o.Mode)) {
            o.Error = QStringLiteral("%1 is not an option of %2").arg(name, yRunModeName(o.Mode));
            if (name == u"--threads" && o.Mode == yrmDownload)
                o.Error += QStringLiteral(" (it counts pages; connections per file: --connections)");
            return o;
        }
    if (!o.DiffKey.isEmpty() && o.DiffKey != u"url" && o.DiffKey != u"first") {
        o.Error = QStringLiteral("--diff-key is url or first, not \"%1\"").arg(o.DiffKey);
        return o;
    }
    if (o.Mode == yrmDiff && o.Diff.size() != 2) {
        o.Error = QStringLiteral("--diff needs two output folders: OLD NEW");
        return o;
    }
    if (o.IsGiven("--warc") && o.IsGiven("--replay")) {
        o.Error = QStringLiteral("--warc and --replay do not go together: a replay fetches nothing to record");
        return o;
    }
    if (o.WarcDownloads && !o.IsGiven("--warc")) {
        o.Error = QStringLiteral("--warc-downloads needs --warc");
        return o;
    }
    if ((o.Mode & kCluster) && (o.Cluster.isEmpty() || o.Job.isEmpty())) {
        o.Error = QStringLiteral("%1 needs --cluster and --job").arg(yRunModeName(o.Mode));
        return o;
    }
    if (o.Mode == yrmProject && o.Schedule && o.Restart)
        o.Error = QStringLiteral("--restart and --schedule do not go together: the schedule's action says how the "
                                 "parse starts");
    return o;
}

qint64 yParseRate(const QString &text)
{
    QString t = text.trimmed().toLower();
    // The b goes first so that the unit letter is last: 500KB becomes 500kb, then 500k, and gives
    // 500 * 1024 = 512000.
    if (t.endsWith(u'b'))
        t.chop(1);
    double unit = 1;
    if (t.endsWith(u'k'))
        unit = 1024;
    else if (t.endsWith(u'm'))
        unit = 1024.0 * 1024;
    else if (t.endsWith(u'g'))
        unit = 1024.0 * 1024 * 1024;
    // A unit above 1 means that a letter was found and has to go before the number is read.
    if (unit > 1)
        t.chop(1);
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Empty text fails the conversion and gives -1. The limit of 1e15 applies after the unit and
    // lies far below the largest qint64, about 9.2e18.
    if (!ok || value < 0 || value * unit > 1e15)
        return -1;
    // The cast drops the fraction: 0.1k is 102.4 and gives 102.
    return qint64(value * unit);
}

QString yRunnerUsage()
{
    // Groups by the exact set of modes an option serves, in table order.
    struct Group {
        unsigned Modes;
        QString Title;
    };
    auto title = [](unsigned modes) {
        if (modes & yrmHelp)
            return QStringLiteral("Modes:");
        QStringList names;
        for (const TyaRunMode mode : {yrmRules, yrmProject, yrmDownload, yrmCheck, yrmList, yrmDiff, yrmJobInit,
                                      yrmWorker, yrmJobStatus, yrmCollect})
            if (modes & mode)
                names << yRunModeName(mode);
        QString joined = names.join(QStringLiteral(", "));
        if (names.size() > 1)
            joined.replace(joined.lastIndexOf(QStringLiteral(", ")), 2, QStringLiteral(" and "));
        return QStringLiteral("Options of %1:").arg(joined);
    };
    auto groupOf = [](const TyaRunnerOptionSpec &entry) { return entry.Selects ? unsigned(yrmHelp) : entry.Modes; };
    std::vector<unsigned> order;
    int width = 0;
    for (const TyaRunnerOptionSpec &entry : kTable) {
        if (std::find(order.begin(), order.end(), groupOf(entry)) == order.end())
            order.push_back(groupOf(entry));
        const int shown = int(qstrlen(entry.Name) + (entry.Kind == K::Optional ? 0 : 1) + qstrlen(entry.Argument));
        width = qMax(width, shown);
    }
    QString text = QStringLiteral("Usage: trawlex-run MODE [OPTION]...\n");
    for (const unsigned group : order) {
        text += u'\n' + title(group) + u'\n';
        for (const TyaRunnerOptionSpec &entry : kTable) {
            if (groupOf(entry) != group)
                continue;
            QString left = QLatin1String(entry.Name);
            if (*entry.Argument)
                left += (entry.Kind == K::Optional ? QString() : QStringLiteral(" ")) + QLatin1String(entry.Argument);
            QString meaning = QLatin1String(entry.Meaning);
            if (entry.Kind == K::Number)
                meaning += entry.Maximum == kNoMax ? QStringLiteral(" [%1 or more]").arg(entry.Minimum)
                                                  : QStringLiteral(" [%1-%2]").arg(entry.Minimum).arg(entry.Maximum);
            text += QStringLiteral("  %1   %2\n").arg(left, -width).arg(meaning);
        }
    }
    text += QStringLiteral(
        "\nExit status: 0 done, 1 warnings (--check-rules) or failed downloads (--download) or a project that could "
        "not be saved or (--diff, --compare-with) results that differ, 2 a bad command line, rule set, project or output folder, 130 stopped (SIGINT, SIGTERM).\n");
    return text;
}

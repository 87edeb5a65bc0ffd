#pragma once
// The command line of trawlex-run: one table of options (name, argument,
// range, meaning and the modes that take it), one parser over it and the
// --help text made from it. An option means the same in every mode that
// takes it; one that its mode cannot use is refused with the mode's name.
// Parsing only: each mode's run lives in its own file.

#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

// What a command line asks for. A rule run (--rules, or start URLs alone),
// a download run (--download), a project run (--project), a rule check
// (--check-rules), the rule-package list (--list-rules), help, version, a
// comparison of two output folders (--diff).
enum TyaRunMode : unsigned {
    yrmNone = 0,
    yrmRules = 1,
    yrmDownload = 2,
    yrmProject = 4,
    yrmCheck = 8,
    yrmList = 16,
    yrmHelp = 32,
    yrmVersion = 64,
    yrmDiff = 128,
    // One job on several machines, shared through Redis.
    yrmJobInit = 256,    // --job-init: load the job and exit
    yrmWorker = 512,     // --cluster alone: take part in the job
    yrmJobStatus = 1024, // --job-status
    yrmCollect = 2048,   // --collect DIR
};

enum class TyaOptionKind {
    Flag,      // --robots
    Text,      // --output DIR
    List,      // --url URL...: one value or more, up to the next option
    Number,    // --threads N, from Minimum to Maximum
    Rate,      // --limit-rate RATE: 500k, 2M, 100000
    Optional,  // --trace or --trace=STEP
};

class TyaPageRenderer;

struct TyaRunnerOptions {
    TyaRunMode Mode = yrmNone;
    QStringList Given;          // the options on the command line, in order

    QString RuleSet;            // --rules
    QString CheckRules;         // --check-rules
    QString Project;            // --project
    QStringList Downloads;      // --download
    QStringList Urls;           // --url
    QStringList UrlFiles;       // --urls-file
    QString RulesDir;           // --rules-dir
    QString OutputFolder;       // --output
    QString LogFile;            // --log; "-": standard error
    QString AppDir;             // --app-dir
    int Threads = 0;            // --threads: pages at once per step; 0: each step's own
    int Connections = 0;        // --connections: per file; 0: the project's (12)
    int Parallel = 0;           // --parallel: files at once; 0: the project's (20)
    qint64 Chunk = -1;          // --chunk: bytes per request; -1: the setting
    qint64 LimitRate = -1;      // --limit-rate: bytes/s of all files; -1: the setting
    qint64 LimitRateEach = -1;  // --limit-rate-each: bytes/s of each file; -1: the setting
    int PerHost = -1;           // --per-host: connections to one host; -1: as configured
    int DelayMs = 0;            // --delay
    bool NoDownloads = false;   // --no-downloads
    bool Restart = false;       // --restart
    bool Fresh = false;         // --fresh
    bool Schedule = false;      // --schedule
    bool Header = false;        // --header
    bool JsonLines = false;     // --jsonl
    QString Database;           // --db: sqlite:PATH or postgresql://...
    bool KeepDbPassword = false;  // --db-password: read from standard input, kept
    bool DecodeEntities = false;  // --decode-entities
    bool RenderAll = false;       // --render: every step's pages in the browser engine
    // The browser engine for rendered steps, made by main when the run
    // renders (none: such steps read the static HTML).
    std::shared_ptr<TyaPageRenderer> Renderer;
    bool Robots = false;        // --robots
    bool RetryAfter = false;    // --retry-after
    QStringList TraceSteps;     // --trace ("*") or --trace=STEP, repeatable
    QString Cluster;            // --cluster redis://HOST:PORT/DB
    QString Job;                // --job
    QString CollectFolder;      // --collect

    // Record, replay, compare.
    QString Warc;               // --warc: the archive the run's pages are recorded to
    bool WarcDownloads = false; // --warc-downloads: downloaded files too
    QString Replay;             // --replay: the archive every page is answered from
    QStringList Diff;           // --diff OLD NEW
    QString CompareWith;        // --compare-with: the output folder of an earlier run
    QString DiffKey;            // --diff-key: "url" (default) or "first"

    QString Error;              // the command line is wrong (exit 2)

    bool IsGiven(const char *name) const { return Given.contains(QLatin1String(name)); }
};

struct TyaRunnerOptionSpec {
    const char *Name;      // "--threads"
    const char *Argument;  // "N", "FILE", "URL..."; "" for a flag
    TyaOptionKind Kind;
    qint64 Minimum;
    qint64 Maximum;
    unsigned Modes;        // the modes that take it (TyaRunMode bits)
    unsigned Selects;      // the mode it asks for, when it names one
    const char *Meaning;
    // Where the value goes: a text, texts added to (a flag's "*" for
    // --trace), a number, a switch; none for the mode-only options.
    std::variant<std::monostate, QString TyaRunnerOptions::*, QStringList TyaRunnerOptions::*, int TyaRunnerOptions::*,
                 qint64 TyaRunnerOptions::*, bool TyaRunnerOptions::*>
        Field;
};

// In --help order.
const std::vector<TyaRunnerOptionSpec> &yRunnerOptionTable();

TyaRunnerOptions yParseRunnerOptions(const QStringList &arguments);
// "rule runs (--rules)", "download runs (--download)", ...
QString yRunModeName(TyaRunMode mode);
// "500k", "2M", "1.5m", "100000" (k, m, g: 1024 powers) in bytes; -1 when
// the text is no rate.
qint64 yParseRate(const QString &text);
// The usage line, then one line per option, grouped by the modes that take
// them.
QString yRunnerUsage();

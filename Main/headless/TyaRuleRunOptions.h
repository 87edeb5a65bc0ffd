#pragma once
// The command line of a rule-set run: trawlex-run --rules <Rules.ini> ...
// Parsing only; TyaRuleRun does the run.

#include <QString>
#include <QStringList>

#include <memory>

class TyaPageRenderer;

struct TyaRuleRunOptions {
    QString RuleSet;            // --rules
    QString CheckRules;         // --check-rules <Rules.ini>: check only, fetch nothing
    QStringList Urls;           // --url <url>... (may be given more than once)
    QStringList UrlFiles;       // --urls-file <file> (one URL a line, or the list's text form)
    QString OutputFolder;       // --output, default the current folder
    int Threads = 0;            // --threads N: every step's ThreadCount (0: the rule set's)
    bool Downloads = true;      // --no-downloads: found files are listed, not fetched
    int Parallel = 20;          // --parallel N: files downloaded at once
    QString LogFile;            // --log FILE, default <output>/trawlex-run.log; "-": standard error
    QStringList TraceSteps;     // --trace (every step: "*") or --trace=STEP, repeatable
    bool Fresh = false;         // --fresh: the steps' previous output files are moved aside first
    bool Header = false;        // --header: new CSV files start with a row naming the fields
    bool JsonLines = false;     // --jsonl: every step also writes JSON Lines beside its CSV
    int PerHost = 0;            // --per-host N: pages of one host in flight at most
    int DelayMs = 0;            // --delay MS: between the requests to one host (with jitter)
    bool Robots = false;        // --robots: robots.txt is honoured
    bool RetryAfter = false;    // --retry-after: 429/503 wait for Retry-After or back off
    QString AppDir;             // --app-dir: folder of settings.ini, ProxyList.txt, SiteList.csv, logs.txt
    bool RenderAll = false;     // --render: every step's pages are rendered in the browser engine
    // The browser engine for Render= steps, made by main when the run
    // renders (none: such steps read the static HTML). Not owned.
    std::shared_ptr<TyaPageRenderer> Renderer;
    bool Help = false;
    QString Error;
};

// True when the arguments ask for a rule-set run (they name --rules).
bool yIsRuleRun(const QStringList &arguments);
TyaRuleRunOptions yParseRuleRunOptions(const QStringList &arguments);
QString yRuleRunUsage();

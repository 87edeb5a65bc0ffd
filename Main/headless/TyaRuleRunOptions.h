#pragma once
// The command line of a rule-set run: trawlex-run --rules <Rules.ini> ...
// Parsing only; TyaRuleRun does the run.

#include <QString>
#include <QStringList>

struct TyaRuleRunOptions {
    QString RuleSet;            // --rules
    QStringList Urls;           // --url <url>... (may be given more than once)
    QStringList UrlFiles;       // --urls-file <file> (one URL a line, or the list's text form)
    QString OutputFolder;       // --output, default the current folder
    int Threads = 0;            // --threads N: every step's ThreadCount (0: the rule set's)
    bool Downloads = true;      // --no-downloads: found files are listed, not fetched
    int Parallel = 20;          // --parallel N: files downloaded at once
    QString LogFile;            // --log FILE, default <output>/trawlex-run.log; "-": standard error
    bool Help = false;
    QString Error;
};

// True when the arguments ask for a rule-set run (they name --rules).
bool yIsRuleRun(const QStringList &arguments);
TyaRuleRunOptions yParseRuleRunOptions(const QStringList &arguments);
QString yRuleRunUsage();

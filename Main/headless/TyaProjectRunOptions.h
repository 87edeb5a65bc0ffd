#pragma once
// The command lines of project runs and of the rule-package list:
//   trawlex-run --project FILE [--restart] [--schedule] [--rules R] [--url U...]
//               [--urls-file F] [--output DIR] [--log FILE] [--app-dir DIR]
//   trawlex-run --list-rules [--rules-dir DIR]
// Parsing only; TyaProjectRun does the run.

#include <QString>
#include <QStringList>

struct TyaProjectRunOptions {
    QString Project;            // --project FILE (".trw" or ".trwx")
    bool Restart = false;       // --restart: parse from the start URLs again
    bool Schedule = false;      // --schedule: stay and run on the project's schedule
    QString RuleSet;            // --rules: the project's rule set from now on
    QStringList Urls;           // --url: the project's start URLs from now on
    QStringList UrlFiles;       // --urls-file
    QString OutputFolder;       // --output: the project's output folder from now on
    QString LogFile;            // --log, default <output>/trawlex-run.log; "-": standard error
    QString AppDir;             // --app-dir: settings.ini, ProxyList.txt, SiteList.csv, Rules, logs.txt
    bool Help = false;
    QString Error;
};

bool yIsProjectRun(const QStringList &arguments);
TyaProjectRunOptions yParseProjectRunOptions(const QStringList &arguments);
QString yProjectRunUsage();

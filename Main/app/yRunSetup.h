#pragma once
// What every run of a job sets up the same way, in the main window and in
// trawlex-run: the proxy list, the site logins, the output folder, the
// download settings, and whether a parse starts from the start URLs.

#include "core/run/yParseModes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TyaCustomCtrlsHelper;
class TyaDownloadController;
class TyaDownloadItem;
class TyaFileController;
class TyaSysSettings;
class TyaResultDatabase;

// The proxy list on or off by UseProxyList, filled from "ProxyList.txt"
// beside the executable when that file exists. Page fetches and downloads
// draw from it. Answers the number of proxies loaded.
int yApplyProxyList(const TyaSysSettings &settings);
QString yProxyListFile();

// "SiteList.csv" beside the executable into the controller's site list;
// tasks added afterwards take the credentials of their site. Answers the
// number of entries.
int yLoadSiteLogins(TyaDownloadController &controller);

// Where the passwords of the site logins, the proxy list and projects are
// kept, for a runner's start (one line).
QString yPasswordPlaceNote();

// The folder parses and downloads write into, from the program-wide
// OutputPath setting and the project's OutputPath: an absolute project
// folder as it is; otherwise the base (the executable's folder, the setting
// when absolute, else the executable's folder + the setting) + "/" + the
// project folder. "\" in stored paths is read as "/"; only a leading "/"
// makes a path absolute (a leading "\" is relative, as on Windows). Ends with
// "/" when the project folder is empty.
QString yCombineOutputPath(const QString &settingOutputPath, const QString &projectOutputPath);

// Hands the download controller its settings before downloads start: the
// output folder and the project's counts, time-out, save type and type
// check; user agent, chunk size, stall limit, restarts and UTF-8 names from
// the settings.
void yApplyDownloadInfo(TyaDownloadController &controller, const TyaFileController &project,
                        const TyaSysSettings &settings, const QString &outputFolder);

// Whether a parse hands the start URLs to the steps: in restart mode, when
// the rule set differs from the one the steps were built from, and also
// when the first step holds nothing to go on with (a new project would
// otherwise parse nothing).
bool yParseNeedsStartUrls(const TyaCustomCtrlsHelper *helper, const QString &ruleFile, TyaWorkingMode mode);

// What a schedule item does when it fires (FScheduleIndex).
enum TyaScheduleAction : int {
    ysaStartDownload = 0,
    ysaRestartParse = 1,
    ysaStartParse = 2,
};
// "Start Download", "Restart Parse", "Start Parse" (language texts); the
// number itself for anything else.
QString yScheduleActionText(int scheduleIndex);

// The database a run's results also go to: the one given (the runner's
// --db; a relative file against the current folder), else the project's
// Database, else the rule set's [Options] Database (a file of those lies in
// the output folder; one a rule set names must stay inside it or the
// package's folder, as its CSV files do). Null with error empty when the
// run has none; null with error set when it cannot be opened.
std::unique_ptr<TyaResultDatabase> yOpenRunDatabase(const QString &given, const TyaFileController &project,
                                                    const QString &outputFolder, QString *error);

// trawlex-run --db-password: the password of url's database (PostgreSQL),
// one line from standard input (not echoed on a terminal), kept for later
// runs and the window by TyaDbLogins. message says where, or why not.
bool yKeepDatabasePassword(const QString &url, QString *message);

// A finished download as a row of the database's "downloads" table: its
// file (a relative name lies in the output folder, below its category's
// folder), the file's size. Nothing when db is null or the item has not
// finished.
void yRecordDownload(TyaResultDatabase *db, const TyaDownloadItem &item, const QString &outputFolder);

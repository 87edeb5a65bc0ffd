#pragma once
// What the main window does when the user (or a schedule) starts and stops
// work: the rule menu, starting, restarting and stopping a parse, the parse
// check, turning found items into result lines and download tasks, starting
// and stopping downloads, the schedule actions and the companion programs.
// Holds the window's run state.

#include "Main/app/TyaResultHandler.h"
#include "Main/app/TyaRuleCatalog.h"
#include "Main/app/TyaPageLog.h"
#include "Main/forms/TyaDownloadRate.h"
#include "core/items/TyaStringList.h"
#include "core/run/yParseModes.h"
#include "shared/yObjectTypes.h"

#include <QActionGroup>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class TfrmMain;
class TyaCustomResultParser;
class TyaDownloadItem;
class TyaRemindItem;
class TyaResultDatabase;

class TyaRunCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaRunCommands(TfrmMain *window);
    ~TyaRunCommands() override;

    // -- the rule menu
    // The packages again and one radio item per package (first show, Refresh).
    void BuildRuleMenu();
    // Checks the item of FRuleFile (after a project was read).
    void CheckRuleMenuItem();
    const QString &RuleFile() const { return FRuleFile; }
    void SetRuleFile(const QString &ruleFile);
    TyaRuleCatalog &Catalog() { return FCatalog; }
    int RuleIndex() const { return FRuleIndex; }

    // -- parse
    // Mode ywmNormal (Start) or ywmRestart (Restart). False when nothing
    // started (no rule could be chosen).
    bool StartParse(TyaWorkingMode mode);
    void StopParse();
    // Every second and after every step change.
    void ParseCheck();
    // The controls helper's write notification.
    void HandleResults(TyaStringList *list);
    // The controls helper's log notification: a line in "logs.txt".
    void LogPage(TyaCustomResultParser *parser);
    bool Started() const { return FStarted; }
    // Parse notifications count: a parse was started and is not stopped or
    // ended (a late notification after Stop changes nothing).
    bool Live() const { return FStarted && !FTerminated; }
    bool Terminated() const { return FTerminated; }
    void SetTerminated() { FTerminated = true; }
    int Found() const { return FResults.Found; }
    TyaResultHandler &Results() { return FResults; }
    // Refreshes status panels 0 to 3 after a step change.
    void RefreshParsePanels();

    // -- downloads
    void ToggleDownloads(TyaDownloadMode mode);
    void StartDownloads(TyaDownloadMode mode);
    void StopDownloads();
    // The controller's "all finished".
    void DownloadsFinished();
    // A download item's state changed: a finished one becomes a row of the
    // results database's "downloads" table.
    void DownloadStateChanged(TyaDownloadItem *item);
    void StartSelected(bool reset);
    void StopSelected();
    void RedownloadSelected();
    // Panel 4 and the tray's tool tip, every second: finished of all
    // items, the speed of the running ones and the time they still need.
    void DownloadStatus();
    // The download limits in effect, for the status panel (or "").
    QString LimitSuffix() const;

    // -- schedule
    void ScheduleNotify(TyaRemindItem *item);

    // -- companion programs, help
    // Starts a program beside the executable; a notice when it is missing.
    bool StartCompanion(const QString &program, const QStringList &arguments = QStringList());
    void RuleEditor();
    void DownloadRules();
    void ProxyTest();
    void OpenHelp();
    void OpenHomePage();
    // The address Rulefetch gets: the setting RuleListUrl; "" when none.
    static QString RuleListUrl();

private:
    bool ChooseRuleForStartUrls();
    // False (and nothing started) when the output folder cannot be made.
    bool PrepareDownloads(bool userAsked);
    // The project's results database for a new parse or downloads (the one
    // already open while either runs); false with a notice when it cannot
    // be opened.
    bool OpenDatabase();
    // Writes what is left and closes it; a notice when anything failed.
    void CloseDatabase();
    // Closes it once neither a parse nor downloads run (the parse's steps
    // stop writing to it when the parse ends).
    void ReleaseDatabase();
    // False (and the work stopped, a notice) when the database failed.
    bool CheckDatabase();
    void DropRuleMenuDown();

    TfrmMain *FWindow;
    TyaRuleCatalog FCatalog;
    QPointer<QActionGroup> FRuleGroup;   // the rule menu's radio group
    TyaResultHandler FResults;
    TyaPageLog FPageLog;
    TyaDownloadRate FRate;
    QElapsedTimer FRateClock;
    TyaStringList FList;
    QString FRuleFile;
    int FRuleIndex = -1;
    bool FStarted = false;
    bool FTerminated = false;
    std::unique_ptr<TyaResultDatabase> FDatabase;
};

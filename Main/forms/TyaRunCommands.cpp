#include "TyaRunCommands.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/yRunSetup.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaFileCommands.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/yDownloadLimitText.h"
#include "Main/models/TyaDownloadListModel.h"
#include "core/download/TyaDownloadController.h"
#include "core/download/TyaFileDownload.h"
#include "core/output/TyaResultDatabase.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleItem.h"
#include "gui/yMessageBox.h"
#include "shared/TyaAppInfo.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"
#include "shared/yDebugOutput.h"
#include "shared/yLanguageText.h"
#include "shared/yVendorInfo.h"

#include <QAction>
#include <QTimer>
#include <QActionGroup>
#include <QDesktopServices>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace {

// The key is read as Latin-1 but the default as UTF-8, so a default may hold non-ASCII characters
// while a key must not.
QString text(const char *key, const char *def)
{
    return yGetLanguageText(QString::fromLatin1(key), QString::fromUtf8(def));
}

// Drops blank lines at the end only; blank lines between URLs stay as empty entries. "a\n\nb\n \n"
// gives "a", "", "b". An empty editor splits into one empty string, which the loop removes, so
// callers can rely on isEmpty() to mean that nothing was typed.
QStringList editorLines(const QPlainTextEdit *edit)
{
    QStringList lines = edit->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TyaRunCommands::TyaRunCommands(TfrmMain *window) : FWindow(window)
{
    // StartParse reads this setting again, so a change made in between counts from the next parse.
    FResults.CheckUnique = yGetSysSettings()->CheckUnique;
    FResults.Controller = window->DownloadController();
    // Asked through a callback rather than stored, so the group is the one current when a result
    // is handled. The callbacks hold the bare window pointer, so the window must outlive FResults.
    FResults.CurrentGroupId = [window] { return window->CurrentGroupId(); };
    FResults.OnResultLine = [window](const QString &line) { window->ResultsEdit()->appendPlainText(line); };
    FResults.OnFound = [](const QString &value) { yOutputDebugString(QStringLiteral("Found:") + value); };
}

TyaRunCommands::~TyaRunCommands()
{
    if (FDatabase)
        FDatabase->Finish();
}

bool TyaRunCommands::OpenDatabase()
{
    // Downloads that run on keep theirs: the parse writes into the same run.
    if (FDatabase && FDatabase->Error().isEmpty()) {
        FWindow->Controller()->CtrlsHelper()->ResultSink = FDatabase.get();
        return true;
    }
    CloseDatabase();
    QString error;
    FDatabase = yOpenRunDatabase(QString(), *FWindow->FileController(), FWindow->OutputFolder(), &error);
    FWindow->Controller()->CtrlsHelper()->ResultSink = FDatabase.get();
    if (!error.isEmpty()) {
        yNotice(FWindow, error, true);
        return false;
    }
    return true;
}

void TyaRunCommands::CloseDatabase()
{
    if (!FDatabase)
        return;
    // Steps write only while they parse, so nothing holds on to it after this.
    FWindow->Controller()->CtrlsHelper()->ResultSink = nullptr;
    const bool written = FDatabase->Finish();
    const QString error = FDatabase->Error();
    FDatabase.reset();
    if (!written)
        yNotice(FWindow, error, true);
}

void TyaRunCommands::ReleaseDatabase()
{
    if (!FDatabase)
        return;
    const TyaTaskStates states = FWindow->States();
    if (!states.testFlag(ytsParsing))
        FWindow->Controller()->CtrlsHelper()->ResultSink = nullptr;
    if (!states.testFlag(ytsParsing) && !states.testFlag(ytsDownloading))
        CloseDatabase();
}

void TyaRunCommands::DownloadStateChanged(TyaDownloadItem *item)
{
    yRecordDownload(FDatabase.get(), *item, FWindow->OutputFolder());
}

bool TyaRunCommands::CheckDatabase()
{
    if (!FDatabase || FDatabase->Error().isEmpty())
        return true;
    // The CSV files have every line; the database stops the work.
    if (FWindow->States().testFlag(ytsParsing))
        StopParse();
    if (FWindow->States().testFlag(ytsDownloading))
        StopDownloads();
    CloseDatabase();
    return false;
}

// -- the rule menu

void TyaRunCommands::BuildRuleMenu()
{
    FCatalog.Refresh();
    QMenu *menu = FWindow->Actions().RuleMenu;
    // clear() deletes the menu's own actions; the group of the last build goes too.
    menu->clear();
    delete FRuleGroup;
    auto *group = new QActionGroup(menu);
    FRuleGroup = group;
    group->setExclusive(true);
    for (int i = 0; i < FCatalog.Count(); ++i) {
        const TyaRuleEntry &entry = FCatalog.Entry(i);
        QString caption = entry.Caption;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(caption);
        action->setObjectName(QStringLiteral("rule%1").arg(i));
        action->setCheckable(true);
        action->setData(i);
        action->setToolTip(entry.RuleFile);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] {
            if (i < FCatalog.Count())
                SetRuleFile(FCatalog.Entry(i).RuleFile);
        });
    }
    if (FCatalog.IsEmpty()) {
        QAction *none = menu->addAction(text("rsNoRulePackages", "No rule packages installed"));
        none->setEnabled(false);
    }
    CheckRuleMenuItem();
}

// A rule file that is not in the catalog gives a negative index, and then every radio item is
// unchecked. setChecked() does not emit triggered(), so this cannot call back into SetRuleFile.
void TyaRunCommands::CheckRuleMenuItem()
{
    const int index = FCatalog.IndexOf(FRuleFile);
    for (QAction *action : FWindow->Actions().RuleMenu->actions())
        if (action->isCheckable())
            action->setChecked(action->data().toInt() == index && index >= 0);
}

// Changes the choice in memory and in the menu. The settings get it when StartParse runs.
void TyaRunCommands::SetRuleFile(const QString &ruleFile)
{
    FRuleFile = ruleFile;
    CheckRuleMenuItem();
}

// A rule already chosen wins, whatever the start URLs are. Otherwise the catalog picks one from
// the URLs, and that pick stays in FRuleFile for later starts too.
bool TyaRunCommands::ChooseRuleForStartUrls()
{
    if (!FRuleFile.isEmpty())
        return true;
    const int index = FCatalog.ChooseForStartUrls(editorLines(FWindow->StartUrlsEdit()));
    if (index < 0)
        return false;
    SetRuleFile(FCatalog.Entry(index).RuleFile);
    return true;
}

// popup() returns at once, so StartParse has already returned false while the user is still
// choosing; the parse must be started again afterwards. With the button hidden there is no place
// to anchor the menu and nothing opens.
void TyaRunCommands::DropRuleMenuDown()
{
    QToolButton *button = FWindow->Actions().RulesButton;
    QMenu *menu = FWindow->Actions().RuleMenu;
    if (button && button->isVisible())
        menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

// -- parse

bool TyaRunCommands::StartParse(TyaWorkingMode mode)
{
    if (!ChooseRuleForStartUrls()) {
        yNotice(FWindow, text("rsSelectRuleHint", "Please select a rule!"));
        DropRuleMenuDown();
        return false;
    }
    TyaSysSettings *settings = yGetSysSettings();
    FResults.CheckUnique = settings->CheckUnique;
    const TyaCustomCtrlsHelper *helper = FWindow->Controller()->CtrlsHelper();
    const bool fromStartUrls = mode == ywmRestart || yParseNeedsStartUrls(helper, FRuleFile, mode);
    const QStringList lines = editorLines(FWindow->StartUrlsEdit());
    if (fromStartUrls && lines.isEmpty()) {
        // Nothing to parse: say so instead of showing a parse that never runs.
        yNotice(FWindow, text("rsInputStartUrlsHint", "Please input the start URLs!"));
        return false;
    }
    if (!OpenDatabase())
        return false;
    if (mode == ywmRestart) {
        FResults.Restart();
        FWindow->ResultsEdit()->clear();
    }
    FStarted = true;
    FWindow->SetStates(FWindow->States() | ytsParsing);

    FWindow->LogEdit()->clear();
    FWindow->ResultsEdit()->clear();
    FWindow->ErrorEdit()->clear();
    // The step files go there too: said at once, the parse still runs.
    FWindow->CheckOutputFolder(true);
    FList.Clear();
    FWindow->SetPanel(0, text("rsParsingRules", "Parsing rules..."));
    FRuleIndex = FCatalog.IndexOf(FRuleFile);
    settings->RuleFile = FRuleFile;
    settings->Write();

    if (fromStartUrls) {
        FWindow->ClearDataTree();
        FList.LoadFromStrings(lines, false);
    } else if (FWindow->StartUrlsEdited()) {
        // Start keeps its meaning (the steps go on); say where the new start
        // URLs come in, once in a box, then in the Log pane.
        const QString hint = text("rsStartKeepsSteps",
                                  "Start goes on with the steps of the last run; the edited start URLs are used by "
                                  "Restart (Ctrl+F5), which begins the parse again from them.");
        FWindow->AddLogLine(hint);
        if (FWindow->TakeStartUrlsHint())
            QTimer::singleShot(0, FWindow, [window = FWindow, hint] { yNotice(window, hint); });
    }
    FWindow->ClearStartUrlsEdited();
    FTerminated = false;
    FWindow->Controller()->Start(FRuleFile, &FList, mode, FWindow->OutputFolder());
    return true;
}

void TyaRunCommands::StopParse()
{
    FTerminated = true;
    if (FWindow->States().testFlag(ytsParsing)) {
        FWindow->Files().SaveAsItGoes();
        FWindow->SetStates(FWindow->States() & ~TyaTaskStates(ytsParsing));
        FWindow->Controller()->Stop();
        ReleaseDatabase();
    }
    FWindow->UpdateControlStates();
    FWindow->SetPanel(0, text("rsStopHint", "Stop"));
}

void TyaRunCommands::ParseCheck()
{
    if (!FWindow->States().testFlag(ytsParsing))
        return;
    if (!CheckDatabase())
        return;
    TyaMainParserController *controller = FWindow->Controller();
    if (controller->GetDone()) {
        FTerminated = true;
        FWindow->SetStates(FWindow->States() & ~TyaTaskStates(ytsParsing));
        FWindow->SetPanel(0, text("rsParsingDone", "All Done."));
        FWindow->SetPanel(2, QString());
        TyaMainActions &actions = FWindow->Actions();
        // "Download After Parse" starts what the parse found once it ended.
        const bool start = actions.ParseAndDownload->isChecked() || actions.DownloadAfterParse->isChecked();
        if (start && !FWindow->States().testFlag(ytsDownloading))
            StartDownloads(ydmNormal);
        // Downloads that run on (or started just now) keep the database open.
        ReleaseDatabase();
        return;
    }
    FWindow->SetPanel(1, text("rsParsingState", "Parsing:") + QLatin1Char(' ') + controller->GetProgressStr());
    FWindow->SetPanel(2, text("rsRuleState", "Rule:") + QLatin1Char(' ') + controller->GetTotalProgressStr());
}

void TyaRunCommands::RefreshParsePanels()
{
    TyaMainParserController *controller = FWindow->Controller();
    if (controller->ParseStatus() == psParsing)
        FWindow->SetPanel(0, text("rsParsingRules", "Parsing rules...") + QLatin1Char(' ') + controller->GetCurRuleStr());
    else
        FWindow->SetPanel(0, text("rsReady", "Ready"));
    FWindow->SetPanel(1, text("rsParsingState", "Parsing:") + QLatin1Char(' ') + controller->GetProgressStr());
    FWindow->SetPanel(2, text("rsRuleState", "Rule:") + QLatin1Char(' ') + controller->GetTotalProgressStr());
    FWindow->SetPanel(3, text("rsFound", "Found:") + QLatin1Char(' ') + QString::number(FResults.Found));
}

void TyaRunCommands::HandleResults(TyaStringList *list)
{
    if (!list)
        return;
    const int added = FResults.HandleResults(*list);
    if (added > 0) {
        // The new rows are appended before downloads may start. Later batches find the downloading
        // flag set and do not start again.
        FWindow->AppendDownloads();
        if (FWindow->Actions().ParseAndDownload->isChecked() && !FWindow->States().testFlag(ytsDownloading))
            StartDownloads(ydmNormal);
        FWindow->UpdateControlStates();
    }
    // Written even when nothing was added.
    FWindow->SetPanel(3, text("rsFound", "Found:") + QLatin1Char(' ') + QString::number(FResults.Found));
}

void TyaRunCommands::LogPage(TyaCustomResultParser *parser)
{
    if (parser)
        FPageLog.LogParser(*parser);
}

// -- downloads

void TyaRunCommands::ToggleDownloads(TyaDownloadMode mode)
{
    if (FWindow->States().testFlag(ytsDownloading))
        StopDownloads();
    else if (PrepareDownloads(true))
        FWindow->DownloadController()->Start(mode);
}

bool TyaRunCommands::PrepareDownloads(bool userAsked)
{
    if (FWindow->States().testFlag(ytsDownloading))
        return true;
    // Every download would fail into a folder that cannot be made. Said each
    // time the user asks, once for the starts a parse makes.
    if (!FWindow->CheckOutputFolder(userAsked))
        return false;
    // Finished downloads go to the project's database as the runner's do.
    if (!FDatabase && !OpenDatabase())
        return false;
    if (!FWindow->States().testFlag(ytsParsing))
        FWindow->Controller()->CtrlsHelper()->ResultSink = nullptr;
    FRuleIndex = FCatalog.IndexOf(FRuleFile);
    FWindow->SetStates(FWindow->States() | ytsDownloading);
    FRate.Reset();
    FRateClock.invalidate();
    yApplyDownloadInfo(*FWindow->DownloadController(), *FWindow->FileController(), *yGetSysSettings(),
                       FWindow->OutputFolder());
    return true;
}

void TyaRunCommands::StartDownloads(TyaDownloadMode mode)
{
    if (PrepareDownloads(false))
        FWindow->DownloadController()->Start(mode);
}

void TyaRunCommands::StopDownloads()
{
    if (FWindow->States().testFlag(ytsDownloading)) {
        // The counts as they stand, without a speed that no longer holds.
        FRate.Reset();
        FRateClock.invalidate();
        DownloadStatus();
        FWindow->SetStates(FWindow->States() & ~TyaTaskStates(ytsDownloading));
        FWindow->DownloadController()->Stop();
        FWindow->RepaintDownloads();
        FWindow->SetTrayStatus(QString());
        ReleaseDatabase();
    }
    FWindow->UpdateControlStates();
}

void TyaRunCommands::DownloadsFinished()
{
    // The counts once more, as they stand at the end; no speed any more.
    FRate.Reset();
    FRateClock.invalidate();
    DownloadStatus();
    FWindow->SetTrayStatus(QString());
    FWindow->SetStates(FWindow->States() & ~TyaTaskStates(ytsDownloading));
    FWindow->RepaintDownloads();
    ReleaseDatabase();
}

static QVector<TyaDownloadItem *> selectedItems(TfrmMain *window)
{
    QVector<TyaDownloadItem *> items;
    const QModelIndexList rows = window->DownloadView()->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows)
        if (TyaDownloadItem *item = window->DownloadModel()->ItemAt(row.row()))
            items.append(item);
    return items;
}

void TyaRunCommands::StartSelected(bool reset)
{
    if (!PrepareDownloads(true))
        return;
    TyaDownloadController *controller = FWindow->DownloadController();
    int handled = 0;
    for (TyaDownloadItem *item : selectedItems(FWindow)) {
        // A running item keeps its transfer: queueing it again would start
        // a second one into the same part file.
        if (item->State() == ypsStarting)
            continue;
        item->SetState(ypsPending);
        item->FReset = reset;
        controller->AddPendingItem(item);
        ++handled;
    }
    if (handled > 0)
        controller->Start(ydmSingle);
    FWindow->RepaintDownloads();
}

void TyaRunCommands::StopSelected()
{
    TyaDownloadController *controller = FWindow->DownloadController();
    for (TyaDownloadItem *item : selectedItems(FWindow)) {
        controller->Helper().StopItem(item, true);
        item->SetState(ypsNone);
    }
    FWindow->RepaintDownloads();
}

void TyaRunCommands::RedownloadSelected()
{
    StopSelected();
    StartSelected(true);
}

void TyaRunCommands::DownloadStatus()
{
    if (!FWindow->States().testFlag(ytsDownloading) || !CheckDatabase())
        return;
    // Finished of all items, as the list shows them: the helper's end count
    // starts again with every start of the downloads.
    TyaDownloadController *controller = FWindow->DownloadController();
    const int total = controller->DownloadItemCount();
    int finished = 0;
    for (int i = 0; i < total; ++i) {
        TyaDownloadItem *item = controller->Item(i);
        const TyaPersistentState state = item->State();
        if (state == ypsFinished) {
            ++finished;
        } else if (state == ypsStarting) {
            if (const TyaFileDownload *client = controller->Helper().FindClient(item))
                FRate.Sample(item, client->DownloadedBytes(), client->TotalBytes());
        }
    }
    FRate.EndTick(FRateClock.isValid() ? FRateClock.restart() : 0);
    if (!FRateClock.isValid())
        FRateClock.start();
    QString status = text("rsDownloadProgressState", "Download: %1 of %2 finished").arg(finished).arg(total);
    const QString rate = FRate.Text();
    if (!rate.isEmpty())
        status += QStringLiteral(" \u00b7 ") + rate;
    FWindow->SetPanel(4, status + LimitSuffix());
    FWindow->SetTrayStatus(status);
}

QString TyaRunCommands::LimitSuffix() const
{
    const TyaDownloadControllerInfo &info = FWindow->DownloadController()->DownloadInfo();
    const QString limits = yDownloadLimitText(info.FSpeedLimit, info.FItemSpeedLimit, info.FPerHostConnections);
    return limits.isEmpty() ? QString() : QStringLiteral("   ") + limits;
}

// -- schedule

void TyaRunCommands::ScheduleNotify(TyaRemindItem *item)
{
    const auto *schedule = dynamic_cast<TyaScheduleItem *>(item);
    if (!schedule)
        return;
    const TyaTaskStates states = FWindow->States();
    switch (schedule->FScheduleIndex) {
    case ysaStartDownload:
        if (!states.testFlag(ytsDownloading))
            StartDownloads(ydmNormal);
        break;
    case ysaRestartParse:
        if (!states.testFlag(ytsParsing))
            StartParse(ywmRestart);
        break;
    case ysaStartParse:
        if (!states.testFlag(ytsParsing))
            StartParse(ywmNormal);
        break;
    default:
        break;
    }
}

// -- companion programs

bool TyaRunCommands::StartCompanion(const QString &program, const QStringList &arguments)
{
    const QString path = yProgramFile(program);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        yNotice(FWindow, text("rsProgramNotInstalled", "%1 is not installed beside Trawlex yet.").arg(program), true);
        return false;
    }
    if (!QProcess::startDetached(path, arguments, info.absolutePath())) {
        yNotice(FWindow, text("rsProgramNotStarted", "%1 could not be started.").arg(program), true);
        return false;
    }
    return true;
}

void TyaRunCommands::RuleEditor()
{
    StartCompanion(QStringLiteral("ruleforge"));
}

QString TyaRunCommands::RuleListUrl()
{
    const QString url = TyaIniFile::open(TyaSysSettings::GetIniFileName())
                            ->readString(u"Default", u"RuleListUrl")
                            .trimmed();
    return url.isEmpty() ? kVendorHomePage + QStringLiteral("rules/list.xml") : url;
}

void TyaRunCommands::DownloadRules()
{
    const QString url = RuleListUrl();
    if (url.isEmpty())
        return;
    StartCompanion(QStringLiteral("rulefetch"), {url});
}

void TyaRunCommands::ProxyTest()
{
    StartCompanion(QStringLiteral("proxsift"));
}

void TyaRunCommands::OpenHelp()
{
    const QString url = yGetAppInfo()->SupportURL();
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void TyaRunCommands::OpenHomePage()
{
    const QString url = yGetAppInfo()->HomePage();
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

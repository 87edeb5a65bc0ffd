#include "TyaProjectRun.h"

#include "TyaStopSignal.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/TyaPageLog.h"
#include "Main/app/TyaProjectAutoSave.h"
#include "Main/app/TyaProjectLock.h"
#include "Main/app/TyaResultHandler.h"
#include "Main/app/TyaRuleCatalog.h"
#include "Main/app/yRunSetup.h"

#include "core/base/TyaWorkerPool.h"
#include "core/base/yNoFollowOpen.h"
#include "core/base/yOleDate.h"
#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/schedule/TyaScheduleController.h"
#include "core/schedule/yRemindDue.h"
#include "core/text/yTrimText.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"
#include "shared/yDebugOutput.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString timeText(double value)
{
    return QTime::fromMSecsSinceStartOfDay(int(yTimeOfDayMs(value))).toString(QStringLiteral("HH:mm:ss"));
}

// "Daily at 06:00:00", "Cycle every 00:10:00", ...
QString describeSchedule(const TyaScheduleItem &item)
{
    const QStringList names = yGetScheduleController()->GetRemindTypes();
    const QString type = names.value(item.FRemindType);
    const QDate date = item.FRemindDate >= 0 ? QDate(1899, 12, 30).addDays(yOleParts(item.FRemindDate).Day) : QDate();
    const QString at = item.FRemindOnStart ? QStringLiteral("at start") : QStringLiteral("at ") + timeText(item.FRemindTime);
    QString text;
    switch (item.FRemindType) {
    case yrtOnce:
        text = QStringLiteral("%1 on %2 %3").arg(type, date.toString(Qt::ISODate), at);
        break;
    case yrtHourly:
        text = QStringLiteral("%1 at minute %2").arg(type, timeText(item.FRemindTime).mid(3));
        break;
    case yrtWeekly:
        text = QStringLiteral("%1 on %2 %3").arg(type, QLocale::c().dayName(date.dayOfWeek()), at);
        break;
    case yrtMonthly:
        text = QStringLiteral("%1 on day %2 %3").arg(type).arg(date.day()).arg(at);
        break;
    case yrtYearly:
        text = QStringLiteral("%1 on %2 %3").arg(type, date.toString(QStringLiteral("d MMMM")), at);
        break;
    case yrtCycle:
        text = QStringLiteral("%1 every %2").arg(type, timeText(item.FRemindTime));
        break;
    default:
        text = QStringLiteral("%1 %2").arg(type, at);
        break;
    }
    return text + QStringLiteral(": ") + yScheduleActionText(item.FScheduleIndex);
}

class ProjectRun
{
public:
    explicit ProjectRun(const TyaProjectRunOptions &options) : FOptions(options) {}
    ~ProjectRun();
    int Exec();

private:
    bool Prepare();
    bool LoadProject();
    bool ChooseRule();
    void Wire();
    bool StartParse(TyaWorkingMode mode);
    void StartDownloads();
    void ParseDone();
    void CheckEnd();
    void JobDone();
    bool Save();
    void Stop();
    void Fire(TyaScheduleItem *item);
    void Progress(bool force);
    void Summary();
    void Error(const QString &text);
    void Say(const QString &text);

    const TyaProjectRunOptions &FOptions;
    // Held until the last save is done.
    TyaProjectLock FLock;
    TyaSysSettings *FSettings = nullptr;
    TyaMainParserController FParser;
    TyaDownloadController FDownloads;
    TyaFileController FProject;
    std::unique_ptr<TyaProjectAutoSave> FAutoSave;
    TyaResultHandler FResults;
    TyaPageLog FPageLog;
    QStringList FStartLines;
    QStringList FResultLines;
    TyaStringList FList;
    QString FOutput;
    QString FProjectFile;
    bool FParsing = false;
    bool FDownloading = false;
    bool FStopping = false;
    bool FEndPending = false;
    bool FSaveFailed = false;
    int FPagesRead = 0;
    int FPagesFailed = 0;
    QStringList FFailedUrls;  // the pages that failed, for the summary
    QString FLastProgress;
    FILE *FErr = stderr;
    QTimer FProgressTimer;
    QElapsedTimer FClock;
};

ProjectRun::~ProjectRun()
{
    TyaScheduleController *schedule = yGetScheduleController();
    schedule->Stop();
    schedule->OnRemindNotify = nullptr;
    FParser.CtrlsHelper()->OnWrite = nullptr;
    FParser.CtrlsHelper()->OnLog = nullptr;
    FParser.CtrlsHelper()->OnSave = nullptr;
    FParser.OnComplete = nullptr;
    FParser.OnItemStateChanged = nullptr;
    FDownloads.OnAllFinished = nullptr;
}

void ProjectRun::Error(const QString &text)
{
    std::fprintf(FErr, "trawlex-run: %s\n", qPrintable(text));
    std::fflush(FErr);
}

void ProjectRun::Say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

bool ProjectRun::Prepare()
{
    if (!FOptions.AppDir.isEmpty()) {
        if (!QFileInfo(FOptions.AppDir).isDir()) {
            Error(QStringLiteral("no such folder: %1").arg(FOptions.AppDir));
            return false;
        }
        ySetAppDir(FOptions.AppDir);
    }
    if (FOptions.Schedule && FOptions.Restart) {
        Error(QStringLiteral("--restart and --schedule do not go together: the schedule's action says how the parse starts"));
        return false;
    }
    FSettings = yGetSysSettings();
    FSettings->Read();
    FPageLog = TyaPageLog();
    const int proxies = yApplyProxyList(*FSettings);
    const int logins = yLoadSiteLogins(FDownloads);
    if (FSettings->UseProxyList)
        Say(QStringLiteral("Proxy list on: %1 proxies from %2").arg(proxies).arg(QDir::toNativeSeparators(yProxyListFile())));
    if (logins > 0)
        Say(QStringLiteral("Site logins: %1").arg(logins));
    Say(yPasswordPlaceNote());

    if (!LoadProject() || !ChooseRule())
        return false;

    FOutput = yCombineOutputPath(FSettings->OutputPath, FProject.OutputPath);
    if (!QDir().mkpath(FOutput) || !QFileInfo(FOutput).isWritable()) {
        Error(QStringLiteral("cannot create the output folder %1").arg(FOutput));
        return false;
    }
    if (FOptions.LogFile != QLatin1String("-")) {
        const QString log = FOptions.LogFile.isEmpty() ? QDir(FOutput).filePath(QStringLiteral("trawlex-run.log"))
                                                       : QFileInfo(FOptions.LogFile).absoluteFilePath();
        bool ok = false;
        FErr = yRedirectTrace(log, ok);
        if (!ok) {
            Error(QStringLiteral("cannot write the log file %1: %2").arg(log, yOpenErrorReason(log, errno)));
            return false;
        }
    }
    return true;
}

bool ProjectRun::LoadProject()
{
    FProjectFile = QFileInfo(FOptions.Project).absoluteFilePath();
    FProject.StartUrls = TyaProjectLines::Of(&FStartLines);
    FProject.ResultList = TyaProjectLines::Of(&FResultLines);
    FProject.Attach(FParser, FDownloads);
    FProject.SetFileName(FProjectFile);

    QString ruleSet;
    if (!FOptions.RuleSet.isEmpty()) {
        if (!QFileInfo(FOptions.RuleSet).isFile()) {
            Error(QStringLiteral("rule set not found: %1").arg(FOptions.RuleSet));
            return false;
        }
        ruleSet = QFileInfo(FOptions.RuleSet).absoluteFilePath();
    }
    const bool exists = QFileInfo::exists(FProjectFile);
    const bool defines = !FOptions.RuleSet.isEmpty() || !FOptions.Urls.isEmpty() || !FOptions.UrlFiles.isEmpty();
    if (!exists && !defines) {
        Error(QStringLiteral("project not found: %1 (give --url and maybe --rules to make it)").arg(FProjectFile));
        return false;
    }
    if (exists && !QFileInfo(FProjectFile).isFile()) {
        Error(QStringLiteral("not a project file: %1").arg(FProjectFile));
        return false;
    }
    QString inUse;
    if (!FLock.Lock(FProjectFile, &inUse)) {
        Error(inUse);
        return false;
    }
    if (exists) {
        // A project without a rule file keeps the one given.
        FProject.RuleFile = ruleSet;
        if (!FProject.Read()) {
            Error(FProject.LastError);
            return false;
        }
        Say(QStringLiteral("Project %1: %2 start URL(s), %3 download(s), %4 result line(s)")
                .arg(QDir::toNativeSeparators(FProjectFile))
                .arg(FStartLines.size())
                .arg(FDownloads.DownloadItemCount())
                .arg(FResultLines.size()));
    } else {
        Say(QStringLiteral("New project %1").arg(QDir::toNativeSeparators(FProjectFile)));
        if (!FSettings->FixedOutputPath)
            FProject.SetDefaultOutputPath();
    }
    if (!ruleSet.isEmpty())
        FProject.RuleFile = ruleSet;
    if (!FOptions.Urls.isEmpty() || !FOptions.UrlFiles.isEmpty()) {
        TyaStringList lines;
        for (const QString &file : FOptions.UrlFiles) {
            if (!QFileInfo(file).isFile()) {
                Error(QStringLiteral("cannot read the URL file %1").arg(file));
                return false;
            }
            lines.LoadFromFile(file, true);
        }
        for (const QString &url : FOptions.Urls)
            lines.LoadFromText(url, true);
        FStartLines.clear();
        for (const auto &item : lines)
            FStartLines << item->Text;
    }
    if (!FOptions.OutputFolder.isEmpty())
        FProject.OutputPath = QDir(FOptions.OutputFolder).absolutePath();
    return true;
}

bool ProjectRun::ChooseRule()
{
    if (FProject.RuleFile.isEmpty()) {
        TyaRuleCatalog catalog;
        catalog.Refresh();
        const int index = catalog.ChooseForStartUrls(FStartLines);
        if (index < 0) {
            Error(QStringLiteral("the project has no rule set and no rule package in %1 has a Predefined text that "
                                 "occurs in its first start URL; give --rules <Rules.ini>")
                      .arg(QDir::toNativeSeparators(TyaRuleCatalog::DefaultFolder())));
            return false;
        }
        FProject.RuleFile = catalog.Entry(index).RuleFile;
        Say(QStringLiteral("Rule package %1 (Predefined \"%2\")").arg(catalog.Entry(index).Caption,
                                                                      catalog.Entry(index).Predefined));
    }
    if (!QFileInfo(FProject.RuleFile).isFile()) {
        Error(QStringLiteral("rule set not found: %1").arg(FProject.RuleFile));
        return false;
    }
    return true;
}

void ProjectRun::Wire()
{
    TyaCustomCtrlsHelper *helper = FParser.CtrlsHelper();
    helper->OnWrite = [this](TyaStringList *list) { FResults.HandleResults(*list); };
    helper->OnLog = [this](TyaCustomResultParser *parser) { FPageLog.LogParser(*parser); };
    helper->Notices().OnNotice = [this](const QString &line) { Say(line); };
    FAutoSave = std::make_unique<TyaProjectAutoSave>(FProject);
    FAutoSave->SetIntervalMs(FSettings->AutoSaveInterval * 1000);
    FAutoSave->MaySave = [this] { return FSettings->AutoSaveFile; };
    FAutoSave->Active = [this] { return FParsing || FDownloading; };
    FAutoSave->OnError = [this](const QString &error) { Error(QStringLiteral("cannot save the project: %1").arg(error)); };
    helper->OnSave = [this] { FAutoSave->SaveNow(); };
    FParser.OnItemStateChanged = [this](TyaCustomParserController *, TyaStringItem *item) {
        if (item->ItemState() == ypsFinished)
            ++FPagesRead;
        else if (item->ItemState() == ypsFailed) {
            ++FPagesFailed;
            FFailedUrls << item->Text;
        }
    };
    FParser.OnComplete = [this](TyaCustomParserController *, TyaStringItem *) {
        if (FParsing && FParser.GetDone())
            ParseDone();
    };

    FResults.Controller = &FDownloads;
    FResults.CheckUnique = FSettings->CheckUnique;
    FResults.CurrentGroupId = [this] {
        // The category the main window would show after opening the project.
        const TyaDownloadGroup *group = FProject.Groups().FindById(FProject.Groups().FocusedGroupId);
        return group ? group->GroupId : -1;
    };
    FResults.OnResultLine = [this](const QString &line) { FResultLines << line; };
    FResults.OnDownloadAdded = [this](TyaDownloadItem *) {
        if (FSettings->ParseAndDownload && !FDownloading)
            StartDownloads();
    };
    FDownloads.OnAllFinished = [this](TyaDownloadController *) {
        FDownloading = false;
        CheckEnd();
    };
}

bool ProjectRun::StartParse(TyaWorkingMode mode)
{
    if (FParsing)
        return true;
    if (mode == ywmRestart) {
        FResults.Restart();
        FResultLines.clear();
    }
    FList.Clear();
    if (yParseNeedsStartUrls(FParser.CtrlsHelper(), FProject.RuleFile, mode)) {
        QStringList lines;
        for (const QString &line : FStartLines)
            if (!yTrimText(line).isEmpty())
                lines << line;
        if (lines.isEmpty()) {
            Error(QStringLiteral("the project has no start URLs; give --url <url>"));
            return false;
        }
        FList.LoadFromStrings(lines, false);
        Say(QStringLiteral("%1 parse of %2 start URL(s) with %3")
                .arg(mode == ywmRestart ? QStringLiteral("Restarting the") : QStringLiteral("Starting a"))
                .arg(lines.size())
                .arg(QDir::toNativeSeparators(FProject.RuleFile)));
    } else {
        Say(QStringLiteral("Going on with the parse where it stood (%1)").arg(QDir::toNativeSeparators(FProject.RuleFile)));
    }
    FParsing = true;
    FParser.Start(FProject.RuleFile, &FList, mode, FOutput);
    return true;
}

void ProjectRun::StartDownloads()
{
    if (FDownloading)
        return;
    yApplyDownloadInfo(FDownloads, FProject, *FSettings, FOutput);
    TyaDownloadControllerInfo &info = FDownloads.DownloadInfo();
    if (info.FDownloadThreadCount < 1) {
        // Nothing would ever start and the run would never end.
        Say(QStringLiteral("The project downloads %1 files at once; using 20").arg(info.FDownloadThreadCount));
        info.FDownloadThreadCount = 20;
    }
    if (info.FPerThreadCount < 1)
        info.FPerThreadCount = 12;
    FDownloading = true;
    FDownloads.Start(ydmNormal);
}

void ProjectRun::ParseDone()
{
    FParsing = false;
    Progress(true);
    Say(QStringLiteral("Parse done: %1 page(s) read, %2 failed, %3 found").arg(FPagesRead).arg(FPagesFailed).arg(FResults.Found));
    const QString fromLinks = FParser.CtrlsHelper()->Notices().FailedFromLinks(FFailedUrls);
    if (!fromLinks.isEmpty())
        Say(fromLinks + u'.');
    // The job goes on with its downloads whatever "Parse And Download" says.
    if (!FDownloading)
        StartDownloads();
    CheckEnd();
}

void ProjectRun::CheckEnd()
{
    if (FParsing || FDownloading || FStopping || FEndPending)
        return;
    FEndPending = true;
    // Leave the notification that got us here first.
    QTimer::singleShot(0, [this] {
        FEndPending = false;
        if (!FParsing && !FDownloading && !FStopping)
            JobDone();
    });
}

void ProjectRun::JobDone()
{
    Save();
    Summary();
    if (!FOptions.Schedule) {
        QCoreApplication::exit(FSaveFailed ? 1 : 0);
        return;
    }
    Say(QStringLiteral("%1 Waiting for the schedule").arg(stamp()));
}

bool ProjectRun::Save()
{
    if (FAutoSave)
        FAutoSave->Wait();
    if (!FProject.Write()) {
        Error(QStringLiteral("cannot save the project: %1").arg(FProject.LastError));
        FSaveFailed = true;
        return false;
    }
    return true;
}

void ProjectRun::Stop()
{
    if (FStopping)
        return;
    FStopping = true;
    if (FParsing) {
        FParsing = false;
        FParser.Stop();
    }
    if (FDownloading) {
        FDownloading = false;
        FDownloads.Stop();
    }
    Save();
    Summary();
    Say(QStringLiteral("Stopped; the project is saved and goes on from here next time."));
    QCoreApplication::exit(130);
}

void ProjectRun::Fire(TyaScheduleItem *item)
{
    Say(QStringLiteral("%1 Schedule fired: %2").arg(stamp(), yScheduleActionText(item->FScheduleIndex)));
    switch (item->FScheduleIndex) {
    case ysaStartDownload:
        if (!FDownloading)
            StartDownloads();
        break;
    case ysaRestartParse:
        if (!FParsing)
            StartParse(ywmRestart);
        break;
    case ysaStartParse:
        if (!FParsing)
            StartParse(ywmNormal);
        break;
    default:
        Say(QStringLiteral("Unknown schedule action %1: nothing to do").arg(item->FScheduleIndex));
        break;
    }
}

void ProjectRun::Progress(bool force)
{
    const TyaCustomCtrlsHelper *helper = FParser.CtrlsHelper();
    QString line;
    if (FParsing) {
        if (const TyaCustomParserController *step = helper->CurController())
            line = QStringLiteral("step %1/%2 %3 %4/%5 pages, ")
                       .arg(helper->CurIndex() + 1)
                       .arg(helper->Count())
                       .arg(step->RuleDisplayName())
                       .arg(step->ParserHelper()->DoneCount())
                       .arg(step->ParserHelper()->ItemCount());
    }
    line += QStringLiteral("read %1, failed %2, found %3").arg(FPagesRead).arg(FPagesFailed).arg(FResults.Found);
    const TyaDownloadItems &items = FDownloads.Helper().Items();
    if (items.Count() > 0)
        line += QStringLiteral(", downloads %1/%2").arg(items.DownloadedCount()).arg(items.Count());
    if (!force && line == FLastProgress)
        return;
    FLastProgress = line;
    Say(line);
}

void ProjectRun::Summary()
{
    const TyaDownloadItems &items = FDownloads.Helper().Items();
    int failed = 0;
    for (int i = 0; i < items.Count(); ++i)
        failed += items.Item(i)->FState == ypsFailed || items.Item(i)->FState == ypsStopped;
    Say(QStringLiteral("%1: %2 page(s) read (%3 failed), %4 found, %5 result line(s), %6 of %7 download(s) finished%8; "
                       "saved to %9")
            .arg(QString::number(FClock.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s"))
            .arg(FPagesRead)
            .arg(FPagesFailed)
            .arg(FResults.Found)
            .arg(FResultLines.size())
            .arg(items.DownloadedCount())
            .arg(items.Count())
            .arg(failed ? QStringLiteral(" (%1 failed)").arg(failed) : QString())
            .arg(QDir::toNativeSeparators(FProjectFile)));
}

int ProjectRun::Exec()
{
    FClock.start();
    if (!Prepare())
        return 2;
    Wire();
    TyaStopSignal signal([this] { Stop(); });
    FProgressTimer.setInterval(2000);
    QObject::connect(&FProgressTimer, &QTimer::timeout, [this] { Progress(false); });
    FProgressTimer.start();
    Say(QStringLiteral("Output folder %1").arg(QDir::toNativeSeparators(FOutput)));

    if (FOptions.Schedule) {
        TyaScheduleController *schedule = yGetScheduleController();
        TyaScheduleItem *item = schedule->GetDefaultSchedule();
        if (item->FRemindType == yrtNever) {
            Error(QStringLiteral("the project has no schedule (set one in Trawlex: Tools, Schedule)"));
            return 2;
        }
        // Saved now, so the project file exists while the service waits.
        if (!Save())
            return 1;
        schedule->OnRemindNotify = [this](TyaRemindItem *fired) { Fire(static_cast<TyaScheduleItem *>(fired)); };
        Say(QStringLiteral("%1 Waiting for the schedule: %2").arg(stamp(), describeSchedule(*item)));
        schedule->Start();
    } else if (!StartParse(FOptions.Restart ? ywmRestart : ywmNormal)) {
        return 2;
    }
    return QCoreApplication::exec();
}

} // namespace

int yRunProject(const TyaProjectRunOptions &options)
{
    int code;
    {
        ProjectRun run(options);
        code = run.Exec();
    }
    // Pages still being read and transfers of stopped downloads end by
    // themselves; wait for them before the process goes.
    TyaParserThread::WaitForAll(5000);
    TyaWorkerPool::Instance().Shutdown(5000);
    return code;
}

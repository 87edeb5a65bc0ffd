/*
 * Carries one project or rule run from its options to the process exit code. yRunProject opens the
 * archive and builds a ProjectRun, whose Exec loads the project, opens the database, wires the
 * callbacks and starts the parse or waits for the schedule. After that the event loop drives it:
 * parser and download callbacks count pages and ask for saves, and ParseDone and CheckEnd lead to
 * JobDone. A save keeps a fixed order, database rows first and then the project with the sizes of
 * its step files, so that a rerun can cut off the lines of pages it reads again.
 */
#include "TyaProjectRun.h"

#include "TyaRunArchive.h"
#include "yRunnerDiff.h"

#include "yRunnerRuleCheck.h"
#include "TyaStopSignal.h"
#include "yRunnerDownloads.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/TyaPageLog.h"
#include "Main/app/TyaProjectAutoSave.h"
#include "Main/app/TyaProjectLock.h"
#include "Main/app/TyaResultHandler.h"
#include "Main/app/TyaRuleCatalog.h"
#include "shared/yAtomicFile.h"
#include "Main/app/yRunSetup.h"

#include "core/base/TyaWorkerPool.h"
#include "core/base/yNoFollowOpen.h"
#include "core/base/yOleDate.h"
#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/output/TyaOutputState.h"
#include "core/output/TyaResultDatabase.h"
#include "core/download/yLocalFile.h"
#include "core/pagekinds/yStepOutputFiles.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/schedule/TyaScheduleController.h"
#include "core/schedule/yRemindDue.h"
#include "core/net/TyaTransferRequest.h"
#include "core/text/yTrimText.h"
#include "shared/TyaIniFile.h"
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

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// yTimeOfDayMs gives the milliseconds since midnight, which QTime turns into a clock time:
// 21600000 comes out as 06:00:00. Cycle schedules use the same text for a length of time.
QString timeText(double value)
{
    return QTime::fromMSecsSinceStartOfDay(int(yTimeOfDayMs(value))).toString(QStringLiteral("HH:mm:ss"));
}

// "Daily at 06:00:00", "Cycle every 00:10:00", ...
QString describeSchedule(const TyaScheduleItem &item)
{
    // Looked up with value(), so a type outside the list gives an empty name instead of an
    // assertion.
    const QStringList names = yGetScheduleController()->GetRemindTypes();
    const QString type = names.value(item.FRemindType);
    // Day 0 of an OLE date is 30 December 1899, so day 2 is 1 January 1900. A negative date means
    // none is set and leaves the QDate invalid.
    const QDate date = item.FRemindDate >= 0 ? QDate(1899, 12, 30).addDays(yOleParts(item.FRemindDate).Day) : QDate();
    const QString at = item.FRemindOnStart ? QStringLiteral("at start") : QStringLiteral("at ") + timeText(item.FRemindTime);
    QString text;
    switch (item.FRemindType) {
    case yrtOnce:
        text = QStringLiteral("%1 on %2 %3").arg(type, date.toString(Qt::ISODate), at);
        break;
    case yrtHourly:
        // An hourly schedule has no use for the hour: mid(3) cuts it off, so 00:15:30 is shown as
        // "15:30".
        text = QStringLiteral("%1 at minute %2").arg(type, timeText(item.FRemindTime).mid(3));
        break;
    case yrtWeekly:
        // The C locale keeps the day name English, like the rest of the text, whatever the
        // machine's locale is.
        text = QStringLiteral("%1 on %2 %3").arg(type, QLocale::c().dayName(date.dayOfWeek()), at);
        break;
    case yrtMonthly:
        text = QStringLiteral("%1 on day %2 %3").arg(type).arg(date.day()).arg(at);
        break;
    case yrtYearly:
        text = QStringLiteral("%1 on %2 %3").arg(type, date.toString(QStringLiteral("d MMMM")), at);
        break;
    case yrtCycle:
        // Here the time is the period between two firings, not a time of day.
        text = QStringLiteral("%1 every %2").arg(type, timeText(item.FRemindTime));
        break;
    default:
        text = QStringLiteral("%1 %2").arg(type, at);
        break;
    }
    return text + QStringLiteral(": ") + yScheduleActionText(item.FScheduleIndex);
}

// The start lines of --urls-file (first) and --url; false with the error.
bool readStartLines(const TyaRunnerOptions &options, QStringList &out, QString &error)
{
    TyaStringList lines;
    for (const QString &file : options.UrlFiles) {
        if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) {
            error = QStringLiteral("cannot read the URL file %1").arg(file);
            return false;
        }
        lines.LoadFromFile(file, true);
    }
    for (const QString &url : options.Urls)
        lines.LoadFromText(url, true);
    // The caller's list is touched only once every file has proved readable, so a failure leaves
    // its old lines in place.
    out.clear();
    for (const auto &item : lines)
        out << item->Text;
    return true;
}

// Whether the state a rule run left in its output folder is of the same
// rule set and start URLs.
bool stateIsOf(const QString &stateFile, const QString &ruleSet, const QStringList &startLines)
{
    pugi::xml_document doc;
    // A state that cannot be parsed counts as another run's, so the caller starts over instead of
    // failing.
    if (!doc.load_file(QFile::encodeName(stateFile).constData()))
        return false;
    const pugi::xml_node root = doc.child("root");
    // Compared as text with the absolute path the caller passes: the same rule set reached by
    // another path counts as a different one. A missing attribute reads as an empty string and
    // does not match either.
    if (QString::fromUtf8(root.child("options").child("rulefile").attribute("text").value()) != ruleSet)
        return false;
    QStringList lines;
    for (const pugi::xml_node &item : root.child("starturls").children())
        lines << QString::fromUtf8(item.attribute("text").value());
    // Lines must match in text and order; the same two URLs given the other way round make it a
    // different run.
    return lines == startLines;
}

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// The state of one run, used from the event loop. Many callbacks hold a plain pointer to this
// object, so it must stay where it is until the loop has ended, and its destructor has to unhook
// them. The order of the fields matters too: they are destroyed from last to first, so the
// database goes before the parser and the lock goes after the project.
class ProjectRun
{
public:
    // The options and the archive are kept by reference, so both must outlive the object;
    // yRunProject declares them outside its block.
    ProjectRun(const TyaRunnerOptions &options, TyaRunArchive &archive)
        : FOptions(options), FRuleRun(options.Mode == yrmRules), FArchive(archive)
    {
    }
    ~ProjectRun();
    int Exec();
    QString OutputFolder() const { return FOutput; }

private:
    bool Prepare();
    bool LoadProject();
    bool LoadRuleRunState();
    bool ChooseRule();
    bool CheckRuleSet();
    void Wire();
    bool StartParse(TyaWorkingMode mode);
    void StartDownloads();
    void ParseDone();
    void CheckEnd();
    void JobDone();
    bool Save();
    bool SaveState();
    void TrimStepFiles();
    // The lines of step files past the sizes they had at a save (pages read
    // after it, read again now) taken back; files listed as absent removed.
    void TrimTo(const QHash<QString, qint64> &saved, const QString &base);
    // A project run's step files and their sizes (0: absent), by name
    // relative to the output folder; written beside the project after each
    // save and trusted only while the project file is still that save's.
    QHash<QString, qint64> StepFileSizes() const;
    QString SizesFile() const;
    void WriteSizes(const QHash<QString, qint64> &sizes);
    void TrimProjectStepFiles();
    void Changed();
    void Stop(int code = 130);
    bool OpenDatabase();
    bool CheckDatabase();
    bool FinishDatabase();
    void Fire(TyaScheduleItem *item);
    void Progress(bool force);
    void Summary();
    void RuleRunSummary(bool stopped);
    void Error(const QString &text);
    void Say(const QString &text);

    const TyaRunnerOptions &FOptions;
    // A rule run: its project is the hidden state in its output folder.
    const bool FRuleRun;
    TyaRunArchive &FArchive;
    // Held until the last save is done.
    TyaProjectLock FLock;
    // Set by Prepare, which has to come before every use of it.
    TyaSysSettings *FSettings = nullptr;
    TyaMainParserController FParser;
    TyaDownloadController FDownloads;
    TyaFileController FProject;
    // Made in Wire; null until then, which Save allows for.
    std::unique_ptr<TyaProjectAutoSave> FAutoSave;
    TyaResultHandler FResults;
    TyaPageLog FPageLog;
    // FProject is given the addresses of this list and the next: its Read fills them and its Write
    // takes the lines from them.
    QStringList FStartLines;
    QStringList FResultLines;
    // The parser gets the address of this list, so it is a field and not a local of StartParse.
    TyaStringList FList;
    QString FOutput;
    QString FProjectFile;
    // True from StartParse until ParseDone or Stop. This flag and FDownloading decide in CheckEnd
    // whether the job is over.
    bool FParsing = false;
    bool FDownloading = false;
    bool FStopping = false;
    // A deferred end check is queued; it keeps several notifications in one pass from queuing
    // JobDone twice.
    bool FEndPending = false;
    // Stays set once a save has failed, even if a later one succeeds, and turns an exit code of 0
    // into 1.
    bool FSaveFailed = false;
    int FPagesRead = 0;
    int FPagesFailed = 0;
    QStringList FFailedUrls;   // the pages that failed, for the summary
    QStringList FFailedPages;  // "step: url: message"
    QStringList FNotFetched;   // files found with --no-downloads
    bool FDirty = false;       // changed since the last save
    QTimer FAutoSaveTimer;     // every AutoSaveInterval seconds while changed
    QTimer FSoonTimer;         // the save soon after a change
    QHash<QString, qint64> FSizesOfSave;  // step files when the save in flight was copied
    // The last progress text, so that an unchanged one is not printed again.
    QString FLastProgress;
    bool FTerminal = false;       // standard output is a terminal
    bool FProgressShown = false;  // the terminal's line holds progress
    // Where Error writes: standard error until Prepare replaces it with the stream yRedirectTrace
    // answers.
    FILE *FErr = stderr;
    QTimer FProgressTimer;
    QElapsedTimer FClock;
    std::unique_ptr<TyaResultDatabase> FDatabase;
    // Set when the failure has been reported, so that it is told once and Stop is not entered
    // again for it.
    bool FDatabaseFailed = false;  // exit status 3
};

// Takes back the callbacks that point into this object. The schedule controller is shared and
// lives on, and the parser and the downloads could otherwise still call into fields already
// destroyed.
ProjectRun::~ProjectRun()
{
    TyaScheduleController *schedule = yGetScheduleController();
    schedule->Stop();
    schedule->OnRemindNotify = nullptr;
    FParser.CtrlsHelper()->OnWrite = nullptr;
    // The database is declared after the parser and so is destroyed before it; the parser must not
    // keep a pointer to it.
    FParser.CtrlsHelper()->ResultSink = nullptr;
    FParser.CtrlsHelper()->OnLog = nullptr;
    FParser.CtrlsHelper()->OnSave = nullptr;
    FParser.OnComplete = nullptr;
    FParser.OnItemStateChanged = nullptr;
    FParser.OnParseRuleChanged = nullptr;
    FDownloads.OnAllFinished = nullptr;
    FDownloads.OnTaskStateChanged = nullptr;
    FDownloads.OnTaskFileSizeChanged = nullptr;
}

void ProjectRun::Error(const QString &text)
{
    std::fprintf(FErr, "trawlex-run: %s\n", qPrintable(text));
    std::fflush(FErr);
}

void ProjectRun::Say(const QString &text)
{
    // Below the progress line, which then starts afresh.
    if (FProgressShown) {
        std::fputc('\n', stdout);
        FProgressShown = false;
    }
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Everything that can fail before the first request: settings, project or state, rule set, output
// folder and log, in that order because each needs the ones before it. A false makes Exec answer
// 2, with the reason already told.
bool ProjectRun::Prepare()
{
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

    // A rule run chooses and checks its rule set inside LoadRuleRunState, since it must know the
    // rules before it can tell whether the saved state is its own. A project run needs the loaded
    // project first, as that may name the rule set.
    if (FRuleRun ? !LoadRuleRunState() : (!LoadProject() || !ChooseRule() || !CheckRuleSet()))
        return false;

    FOutput = yCombineOutputPath(FSettings->OutputPath, FProject.OutputPath);
    if (!QDir().mkpath(FOutput) || !QFileInfo(FOutput).isWritable()) {
        Error(QStringLiteral("cannot create the output folder %1").arg(FOutput));
        return false;
    }
    // Pages read after the project's last save are read again: their lines
    // go, or they would come twice.
    if (!FRuleRun)
        TrimProjectStepFiles();
    // "-" leaves the log on standard error. Without the option it goes to trawlex-run.log in the
    // output folder, which is why the folder has to exist by now.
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

// Fills FProject from the file or starts a new one, then lays the command line over it. Rule set,
// start URLs and output folder given as options win over what the file says.
bool ProjectRun::LoadProject()
{
    FProjectFile = QFileInfo(FOptions.Project).absoluteFilePath();
    FProject.StartUrls = TyaProjectLines::Of(&FStartLines);
    FProject.ResultList = TyaProjectLines::Of(&FResultLines);
    // Attached before Read, so that what the file holds reaches this parser and this download
    // controller.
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
    // A missing project file is an error unless the options say what a new project should hold; a
    // mistyped name alone does not make an empty project.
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
    // Locked before it is read: otherwise another holder of the lock could save between this Read
    // and this run's first save, which would then overwrite that work.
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
    // Set again after Read, which may have put the project's own rule file in place of the one
    // given.
    if (!ruleSet.isEmpty())
        FProject.RuleFile = ruleSet;
    // The URLs given replace those of the project; they are not added to them.
    if (!FOptions.Urls.isEmpty() || !FOptions.UrlFiles.isEmpty()) {
        QString error;
        if (!readStartLines(FOptions, FStartLines, error)) {
            Error(error);
            return false;
        }
    }
    if (!FOptions.OutputFolder.isEmpty())
        FProject.OutputPath = QDir(FOptions.OutputFolder).absolutePath();
    return true;
}

// Keeps a rule file that is already set; otherwise takes the package the catalog matches to the
// start URLs. The start lines must therefore be loaded first.
bool ProjectRun::ChooseRule()
{
    if (FProject.RuleFile.isEmpty()) {
        TyaRuleCatalog catalog;
        catalog.Refresh(FOptions.RulesDir);
        const int index = catalog.ChooseForStartUrls(FStartLines);
        const QString folder = FOptions.RulesDir.isEmpty() ? TyaRuleCatalog::DefaultFolder() : FOptions.RulesDir;
        if (index < 0) {
            Error(QStringLiteral("%1 no rule package in %2 has a Predefined text that occurs in the first start URL; "
                                 "give --rules <Rules.ini> (trawlex-run --list-rules shows the packages)")
                      .arg(FRuleRun ? QStringLiteral("the run names no rule set and") : QStringLiteral("the project has no rule set and"),
                           QDir::toNativeSeparators(folder)));
            return false;
        }
        FProject.RuleFile = catalog.Entry(index).RuleFile;
        Say(QStringLiteral("Rule package %1 (Predefined \"%2\")").arg(catalog.Entry(index).Caption,
                                                                      catalog.Entry(index).Predefined));
    }
    // Also checked for a name that came from a saved project, whose rule file may have been moved
    // or deleted since.
    if (!QFileInfo(FProject.RuleFile).isFile()) {
        Error(QStringLiteral("rule set not found: %1").arg(FProject.RuleFile));
        return false;
    }
    return true;
}

// Tells every error and warning, but only the result of yPrepareRuleSet decides: a run with
// warnings goes on.
bool ProjectRun::CheckRuleSet()
{
    QStringList errors, warnings;
    const bool ok = yPrepareRuleSet(FProject.RuleFile, FOptions.TraceSteps, errors, warnings);
    for (const QString &error : errors)
        Error(error);
    // What the rule check finds is told once, before the first request.
    for (const QString &warning : warnings)
        Say(warning);
    return ok;
}

// Prepares a run without a project file of its own: it keeps its state in a hidden file in the
// output folder. That state is taken up only if it belongs to the same rule set and start URLs;
// otherwise the run starts over.
bool ProjectRun::LoadRuleRunState()
{
    const QString output =
        QDir(FOptions.OutputFolder.isEmpty() ? QDir::currentPath() : FOptions.OutputFolder).absolutePath();
    if (!QDir().mkpath(output) || !QFileInfo(output).isWritable()) {
        Error(QStringLiteral("cannot create the output folder %1").arg(output));
        return false;
    }
    FProjectFile = output + QStringLiteral("/.trawlex-run.trwx");
    FProject.StartUrls = TyaProjectLines::Of(&FStartLines);
    FProject.ResultList = TyaProjectLines::Of(&FResultLines);
    FProject.Attach(FParser, FDownloads);
    FProject.SetFileName(FProjectFile);
    if (!FOptions.RuleSet.isEmpty()) {
        if (!QFileInfo(FOptions.RuleSet).isFile()) {
            Error(QStringLiteral("rule set not found: %1").arg(FOptions.RuleSet));
            return false;
        }
        FProject.RuleFile = QFileInfo(FOptions.RuleSet).absoluteFilePath();
    }
    QString error;
    QStringList starts;
    if (!readStartLines(FOptions, starts, error)) {
        Error(error);
        return false;
    }
    // Blank lines go before the list is stored and compared, so an extra empty line in a URL file
    // does not make the saved state look like another run's.
    starts.erase(std::remove_if(starts.begin(), starts.end(), [](const QString &line) { return yTrimText(line).isEmpty(); }),
                 starts.end());
    if (starts.isEmpty()) {
        Error(QStringLiteral("no start URLs: give --url <url> or --urls-file <file>"));
        return false;
    }
    FStartLines = starts;
    if (!ChooseRule() || !CheckRuleSet())
        return false;
    const QString ruleSet = FProject.RuleFile;
    if (FOptions.Fresh) {
        // A desktop session has a trash the user knows; a server gets a
        // dated folder beside the new files.
        const bool desktop = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        QStringList errors;
        for (const QString &line : yMoveAsideOutputFiles(yStepOutputFiles(ruleSet, output), output, desktop, errors))
            Say(QStringLiteral("Moved aside: %1").arg(line));
        for (const QString &problem : errors)
            Error(problem);
        // The state file is still there at this point, so a failed move leaves the earlier run
        // able to go on without --fresh.
        if (!errors.isEmpty())
            return false;
        QFile::remove(FProjectFile);
    }
    QString inUse;
    // Taken before the state is read or its leftovers are removed, since a run that holds the lock
    // may be writing both.
    if (!FLock.Lock(FProjectFile, &inUse)) {
        Error(inUse);
        return false;
    }
    // What a save cut short by a kill left beside the state.
    yRemoveAtomicLeftovers(FProjectFile);
    if (QFileInfo::exists(FProjectFile)) {
        // On a mismatch the old state is not read at all; the next save of this run replaces it.
        if (stateIsOf(FProjectFile, ruleSet, starts)) {
            if (!FProject.Read()) {
                Error(QStringLiteral("the state of the last run cannot be read (%1); --fresh starts over")
                          .arg(FProject.LastError));
                return false;
            }
            // Read loaded the rule file and start lines from the state; the values of this
            // command, which stateIsOf found equal, are put back.
            FProject.RuleFile = ruleSet;
            FStartLines = starts;
            // Must happen before the parse starts and appends to these files.
            TrimStepFiles();
            Say(QStringLiteral("The last run in %1 did not end: going on where it stood (--fresh starts over)")
                    .arg(QDir::toNativeSeparators(output)));
        } else {
            Say(QStringLiteral("The last run in %1 did not end, with other rules or start URLs: starting over")
                    .arg(QDir::toNativeSeparators(output)));
        }
    }
    // Set after a possible Read, so that the folder of this command wins over the one in the
    // state.
    FProject.OutputPath = output;
    return true;
}

// The step files lose what was written after the state was saved: those
// pages are read again, so their lines would come twice.
void ProjectRun::TrimStepFiles()
{
    pugi::xml_document doc;
    if (!doc.load_file(QFile::encodeName(FProjectFile).constData()))
        return;
    const pugi::xml_node files = doc.child("root").child("outputfiles");
    // Without the element the sizes at the save are unknown, so nothing is cut; an empty table
    // would make TrimTo remove every step file.
    if (!files)
        return;
    QHash<QString, qint64> saved;
    for (const pugi::xml_node &file : files.children("file"))
        saved.insert(QString::fromUtf8(file.attribute("name").value()), file.attribute("size").as_llong());
    TrimTo(saved, QFileInfo(FProjectFile).absolutePath());
}

// Needs FProject.RuleFile, which says what the step files are. A file saved at 1200 bytes and now
// 1500 long is cut to 1200; one that was absent at the save is removed.
void ProjectRun::TrimTo(const QHash<QString, qint64> &saved, const QString &base)
{
    const QDir folder(base);
    for (const QString &path : yStepOutputFiles(FProject.RuleFile, folder.absolutePath())) {
        QFile file(path);
        // A file missing from the table did not exist at the save, hence the default of 0.
        const qint64 size = saved.value(folder.relativeFilePath(path), 0);
        // A file that is no longer than it was is left alone; resize would fill a shorter one up
        // instead of restoring its lines.
        if (!file.exists() || file.size() <= size)
            continue;
        const bool ok = size == 0 ? file.remove() : file.resize(size);
        if (ok)
            Say(QStringLiteral("%1: lines written after the last save taken back").arg(folder.relativeFilePath(path)));
        else
            Error(QStringLiteral("cannot take back the lines written after the last save to %1").arg(path));
    }
}

// Absent files are listed with 0, which TrimTo treats like a missing entry: if such a file exists
// at the next start, it is removed.
QHash<QString, qint64> ProjectRun::StepFileSizes() const
{
    QHash<QString, qint64> sizes;
    const QDir folder(FOutput);
    for (const QString &path : yStepOutputFiles(FProject.RuleFile, FOutput)) {
        const QFileInfo info(path);
        sizes.insert(folder.relativeFilePath(path), info.isFile() ? info.size() : 0);
    }
    return sizes;
}

// A hidden file beside the project: /data/news.trwx has its sizes in /data/.news.trwx.outputs.
QString ProjectRun::SizesFile() const
{
    const QFileInfo project(FProjectFile);
    return project.absolutePath() + QStringLiteral("/.") + project.fileName() + QStringLiteral(".outputs");
}

namespace {

// Which save of the project file this is: a later save (by this runner or
// the window) makes a new file.
QByteArray projectIdentity(const QString &file)
{
    struct stat st {};
    // An empty answer means there is no such file; WriteSizes then writes nothing.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    // Inode, size and modification time to the nanosecond. The text is only compared for equality,
    // so the nanoseconds need no leading zeros.
    return QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_size)) + ' '
           + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

} // namespace

// Call it only after the project file has been written, because it records the identity of the
// file as it is now. The sizes must have been taken before that save.
void ProjectRun::WriteSizes(const QHash<QString, qint64> &sizes)
{
    const QByteArray identity = projectIdentity(FProjectFile);
    if (identity.isEmpty() || FOutput.isEmpty())
        return;
    // Two header lines, project identity and output folder, then one line per file with its size,
    // a tab and its name, such as "1200", tab, "pages.csv".
    QByteArray text = "project " + identity + '\n' + "output " + QFile::encodeName(FOutput) + '\n';
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        text += QByteArray::number(it.value()) + '\t' + it.key().toUtf8() + '\n';
    // A failure is not reported: the sizes file left from before names an older save, so the next
    // start does not use it and cuts nothing.
    yWriteFileAtomic(SizesFile(), text);
}

// The counterpart of WriteSizes for a project run, called before the parse starts. Whenever it
// cannot be sure that the sizes belong to this project file and folder, it leaves the step files
// as they are.
void ProjectRun::TrimProjectStepFiles()
{
    QFile file(SizesFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // With no project file the identity is empty, and that matches no header WriteSizes has
    // written, so sizes left by a deleted project are not applied to a new one.
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // Trusted only for the very save it was written after, into the same
    // output folder.
    if (lines.size() < 2 || lines[0] != "project " + projectIdentity(FProjectFile)
        || lines[1] != "output " + QFile::encodeName(FOutput))
        return;
    QHash<QString, qint64> saved;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Split at the first tab, so a name may hold further ones. The empty piece after the last
        // newline has no tab and is skipped.
        const qsizetype tab = lines[i].indexOf('\t');
        if (tab > 0)
            saved.insert(QString::fromUtf8(lines[i].mid(tab + 1)), lines[i].left(tab).toLongLong());
    }
    // With an empty table TrimTo would take every step file as absent at the save and remove it.
    if (!saved.isEmpty())
        TrimTo(saved, FOutput);
}

// Connects parser, results, downloads, autosave and database. It runs after OpenDatabase, whose
// result it hands on, and before anything starts, so that no notification is missed.
void ProjectRun::Wire()
{
    TyaCustomCtrlsHelper *helper = FParser.CtrlsHelper();
    helper->ThreadCountOverride = FOptions.Threads;
    helper->TraceSteps = FOptions.TraceSteps;
    // The option only switches decoding on; without it the helper keeps the value it has.
    if (FOptions.DecodeEntities)
        helper->DecodeEntities = true;
    helper->Renderer = FOptions.Renderer;
    helper->RenderAll = FOptions.RenderAll;
    helper->PolitenessFlags = {std::max(FOptions.PerHost, 0), FOptions.DelayMs, FOptions.Robots, FOptions.RetryAfter};
    helper->Output().Options = {FOptions.JsonLines, FOptions.Header};
    helper->OnWrite = [this](TyaStringList *list) {
        FResults.HandleResults(*list);
        Changed();
    };
    helper->OnLog = [this](TyaCustomResultParser *parser) { FPageLog.LogParser(*parser); };
    helper->ResultSink = FDatabase.get();
    helper->Notices().OnNotice = [this](const QString &line) { Say(line); };
    FAutoSave = std::make_unique<TyaProjectAutoSave>(FProject);
    FAutoSave->SetIntervalMs(FSettings->AutoSaveInterval * 1000);
    // A rule run is kept out, since its state needs the step file sizes that SaveState adds. With
    // a database the rows are flushed first: a page must not be saved as read while its rows could
    // still be lost.
    FAutoSave->MaySave = [this] {
        return !FRuleRun && FSettings->AutoSaveFile && (!FDatabase || FDatabase->Flush());
    };
    FAutoSave->Active = [this] { return FParsing || FDownloading; };
    FAutoSave->OnError = [this](const QString &error) { Error(QStringLiteral("cannot save the project: %1").arg(error)); };
    // Sizes are taken before the project is copied and written out after the save, when the new
    // file's identity exists. Lines added in between lie past these sizes and are cut off if the
    // run goes on from this save.
    FAutoSave->BeforeSave = [this] { FSizesOfSave = StepFileSizes(); };
    FAutoSave->OnSaved = [this] { WriteSizes(FSizesOfSave); };
    // At each step's end.
    helper->OnSave = [this] {
        if (FRuleRun)
            Save();
        else if (!FDatabase || FDatabase->Flush())
            FAutoSave->SaveNow();
    };
    // Pages that finished or failed are counted; any other change of state still marks the project
    // as changed.
    FParser.OnItemStateChanged = [this](TyaCustomParserController *step, TyaStringItem *item) {
        if (item->ItemState() == ypsFinished) {
            ++FPagesRead;
        } else if (item->ItemState() == ypsFailed) {
            ++FPagesFailed;
            FFailedUrls << item->Text;
            FFailedPages << QStringLiteral("%1: %2: %3").arg(step->RuleDisplayName(), yTrimText(item->Text), item->LastError);
        }
        Changed();
    };
    FParser.OnParseRuleChanged = [this](TyaMainParserController *) { Progress(false); };
    // Completion may be reported while the parser still has work, so GetDone decides. After Stop,
    // FParsing is false and a late report does nothing.
    FParser.OnComplete = [this](TyaCustomParserController *, TyaStringItem *) {
        if (FParsing && FParser.GetDone())
            ParseDone();
    };

    // With --no-downloads the results get no controller, and the files found are collected for the
    // summary instead.
    FResults.Controller = FOptions.NoDownloads ? nullptr : &FDownloads;
    if (FOptions.NoDownloads)
        FResults.OnFound = [this](const QString &value) {
            yOutputDebugString(QStringLiteral("Found:") + value);
            FNotFetched << value;
        };
    FResults.CheckUnique = FSettings->CheckUnique;
    FResults.CurrentGroupId = [this] {
        // The category the main window would show after opening the project.
        const TyaDownloadGroup *group = FProject.Groups().FindById(FProject.Groups().FocusedGroupId);
        return group ? group->GroupId : -1;
    };
    FResults.OnResultLine = [this](const QString &line) { FResultLines << line; };
    // With "Parse And Download" on, the first file found starts the downloads during the parse;
    // otherwise they wait for ParseDone.
    FResults.OnDownloadAdded = [this](TyaDownloadItem *) {
        if (FSettings->ParseAndDownload && !FDownloading)
            StartDownloads();
    };
    FDownloads.OnAllFinished = [this](TyaDownloadController *) {
        FDownloading = false;
        CheckEnd();
    };
    FDownloads.OnTaskStateChanged = [this](TyaDownloadItem *item) {
        if (item->FState == ypsFinished)
            FArchive.DownloadFinished(*item);
        yRecordDownload(FDatabase.get(), *item, FOutput);
        Changed();
    };
    // The name is chosen right after the size is known: a kill right after
    // must resume that file, not start a second copy.
    FDownloads.OnTaskFileSizeChanged = [this](TyaDownloadItem *) { Changed(); };

    // Saved as it goes: a kill loses at most this much work.
    const int interval = TyaIniFile::open(TyaSysSettings::GetIniFileName())->readInteger(u"Default", u"AutoSaveInterval", 30);
    // Kept between one second and one hour: a setting of 0 would have the timer fire without
    // pause. Changed also needs this interval to be above its 200 ms minimum.
    FAutoSaveTimer.setInterval(std::clamp(interval, 1, 3600) * 1000);
    // The AutoSaveFile setting governs the timed saves of a project; a rule run saves its state
    // regardless of it.
    QObject::connect(&FAutoSaveTimer, &QTimer::timeout, [this] {
        if (FDirty && (FRuleRun || FSettings->AutoSaveFile))
            Save();
    });
    FSoonTimer.setSingleShot(true);
    QObject::connect(&FSoonTimer, &QTimer::timeout, [this] {
        if (FDirty && (FRuleRun || FSettings->AutoSaveFile))
            Save();
    });
}

// Saved soon after a change, the sooner the smaller the project (a save
// costs in proportion to it, so a big one is saved less often: the time
// spent saving stays a small part of the run), and at least every
// AutoSaveInterval seconds.
void ProjectRun::Changed()
{
    FDirty = true;
    // The pending save covers this change as well. Restarting the timer here would let a steady
    // flow of changes put the save off again and again.
    if (FSoonTimer.isActive())
        return;
    qsizetype items = FDownloads.DownloadItemCount();
    const TyaCustomCtrlsHelper *helper = FParser.CtrlsHelper();
    // MadeController answers null for a step that has no controller yet, and such a step adds
    // nothing to the count.
    for (int i = 0; i < helper->Count(); ++i)
        if (const TyaCustomParserController *step = helper->MadeController(i))
            items += step->GetList()->Count();
    // 20 ms for each full 50 items, within the limits: 400 items give 160 and are raised to 200
    // ms, 5000 give 2000 ms, and 100000 would give 40000 but stop at the autosave interval, 30000
    // ms by default.
    FSoonTimer.start(int(std::clamp<qsizetype>(20 * (items / 50), 200, FAutoSaveTimer.interval())));
}


// Starts the parse or goes on with it. It answers true when one is running already, and false only
// when start URLs are needed and there are none; Exec then ends with 2, while a scheduled firing
// just passes.
bool ProjectRun::StartParse(TyaWorkingMode mode)
{
    if (FParsing)
        return true;
    // A restart drops the result lines of earlier runs; going on keeps them.
    if (mode == ywmRestart) {
        FResults.Restart();
        FResultLines.clear();
    }
    FList.Clear();
    // A parse that can go on from saved pages needs no start list, so FList stays empty for it.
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
    // Set before Start, so that a notification sent from within it finds the run marked as
    // parsing.
    FParsing = true;
    FParser.Start(FProject.RuleFile, &FList, mode, FOutput);
    return true;
}

void ProjectRun::StartDownloads()
{
    if (FDownloading)
        return;
    // Returns before FDownloading is set; otherwise CheckEnd would wait for downloads that were
    // not started.
    if (FOptions.NoDownloads)
        return;
    // Applied at each start, not once in Wire, so every round of downloads uses the current
    // project and settings.
    yApplyRunnerDownloadInfo(FDownloads, FProject, *FSettings, FOutput, FOptions);
    TyaDownloadControllerInfo &info = FDownloads.DownloadInfo();
    if (info.FDownloadThreadCount < 1) {
        // Nothing would ever start and the run would never end.
        Say(QStringLiteral("The project downloads %1 files at once; using 20").arg(info.FDownloadThreadCount));
        info.FDownloadThreadCount = 20;
    }
    if (info.FPerThreadCount < 1)
        info.FPerThreadCount = 12;
    // From here the job cannot end until OnAllFinished or Stop clears the flag.
    FDownloading = true;
    FDownloads.Start(ydmNormal);
}

void ProjectRun::ParseDone()
{
    // Cleared first, because CheckEnd at the end of this method would otherwise still see a parse
    // under way.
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

// Called when the parse and when the downloads end; whichever ends last gets through to JobDone.
void ProjectRun::CheckEnd()
{
    if (FParsing || FDownloading || FStopping || FEndPending)
        return;
    FEndPending = true;
    // Leave the notification that got us here first.
    QTimer::singleShot(0, [this] {
        // The state is tested again, since a scheduled action or a stop may have come between the
        // request and this call.
        FEndPending = false;
        if (!FParsing && !FDownloading && !FStopping)
            JobDone();
    });
}

// Ends the process with its exit code, or goes back to waiting when a schedule is set. A database
// that cannot be finished gives 3, ahead of the 1 for a failed save.
void ProjectRun::JobDone()
{
    if (FRuleRun) {
        // Nothing left to go on with: the next run starts over. With failed
        // pages or downloads the state stays, and a rerun tries them again.
        const TyaDownloadItems &items = FDownloads.Helper().Items();
        // One failed page or one unfinished download is enough to keep the state: with 10 files, 9
        // of them finished, the next run picks up the tenth.
        bool complete = FPagesFailed == 0;
        for (int i = 0; i < items.Count() && complete; ++i)
            complete = items.Item(i)->FState == ypsFinished;
        if (complete)
            QFile::remove(FProjectFile);
        else
            Save();
        RuleRunSummary(false);
        if (!FinishDatabase()) {
            QCoreApplication::exit(3);
            return;
        }
        QCoreApplication::exit(FSaveFailed ? 1 : 0);
        return;
    }
    Save();
    Summary();
    if (!FOptions.Schedule) {
        if (!FinishDatabase()) {
            QCoreApplication::exit(3);
            return;
        }
        QCoreApplication::exit(FSaveFailed ? 1 : 0);
        return;
    }
    // No exit here: the loop keeps running, and the database stays open for the rows of the next
    // firing.
    Say(QStringLiteral("%1 Waiting for the schedule").arg(stamp()));
}

bool ProjectRun::Save()
{
    // Cleared at the start, so that a change reported during the save asks for another one.
    FDirty = false;
    FSoonTimer.stop();
    // The saved state says which pages are read; the database must have
    // their rows by then, or a rerun would not read them again.
    if (FDatabase && !FDatabase->Flush()) {
        // Reports the error and stops the run with 3. Nothing is written, so the older saved state
        // still lists these pages as unread.
        CheckDatabase();
        return false;
    }
    bool saved = true;
    if (FRuleRun) {
        saved = SaveState();
    } else {
        // An autosave in flight writes the same file; its end is awaited so that the older copy
        // cannot land on top of this one.
        if (FAutoSave)
            FAutoSave->Wait();
        // Taken before Write, but stored only if it succeeds, as they describe the file it makes.
        const QHash<QString, qint64> sizes = StepFileSizes();
        if (!FProject.Write()) {
            Error(QStringLiteral("cannot save the project: %1").arg(FProject.LastError));
            FSaveFailed = true;
            saved = false;
        } else {
            WriteSizes(sizes);
        }
    }
    return saved;
}

// The rule run's project with the sizes of the step files, so that a rerun
// takes back the lines of pages it reads again.
bool ProjectRun::SaveState()
{
    QByteArray xml = FProject.WriteToXml(false);
    // File names go into XML attributes, where "a&b.csv" has to be written as "a&amp;b.csv" or the
    // state could not be parsed again.
    auto escaped = [](const QString &text) {
        return text.toHtmlEscaped().replace(u'"', QStringLiteral("&quot;")).toUtf8();
    };
    QByteArray files = "\t<outputfiles>\n";
    const QDir folder(FOutput);
    for (const QString &path : yStepOutputFiles(FProject.RuleFile, FOutput)) {
        const QFileInfo info(path);
        if (info.isFile())
            files += "\t\t<file name=\"" + escaped(folder.relativeFilePath(path)) + "\" size=\""
                     + QByteArray::number(info.size()) + "\" />\n";
    }
    files += "\t</outputfiles>\n";
    // The sizes become the last child of the root element, where TrimStepFiles looks for them.
    // Without a closing tag nothing is written and the earlier state stays on disk.
    const qsizetype end = xml.lastIndexOf("</root>");
    if (end < 0) {
        Error(QStringLiteral("cannot save the run's state %1").arg(FProjectFile));
        FSaveFailed = true;
        return false;
    }
    xml.insert(end, files);
    QString error;
    // Mode 0600: start URLs and downloads may carry passwords.
    if (!yWriteFileAtomic(FProjectFile, xml, &error, TyaFileAccess::OwnerOnly)) {
        Error(QStringLiteral("cannot save the run's state: %1").arg(error));
        FSaveFailed = true;
        return false;
    }
    return true;
}

// Ends the run early, for a signal (130, the shell's 128 plus SIGINT's 2) or a failed database
// (3). A second call does nothing, so an impatient second Ctrl+C does not disturb the save.
void ProjectRun::Stop(int code)
{
    if (FStopping)
        return;
    // Also holds off CheckEnd, so the notifications that stopping causes do not lead to JobDone.
    FStopping = true;
    if (FParsing) {
        // Cleared before the parser is stopped, so that a completion reported from there does not
        // run ParseDone.
        FParsing = false;
        FParser.Stop();
    }
    if (FDownloading) {
        FDownloading = false;
        FDownloads.Stop();
    }
    // Saved after both sides have been told to stop, so that the file holds the state they were
    // left in.
    Save();
    if (FRuleRun) {
        RuleRunSummary(true);
        Say(QStringLiteral("Stopped; run the same command again to go on from here."));
    } else {
        Summary();
        Say(QStringLiteral("Stopped; the project is saved and goes on from here next time."));
    }
    // A database failure outweighs the reason for the stop: an interrupted run then exits with 3,
    // not 130.
    if (!FinishDatabase())
        code = 3;
    QCoreApplication::exit(code);
}

// A null database with no error means that none was asked for; the run goes on without one.
bool ProjectRun::OpenDatabase()
{
    QString error;
    FDatabase = yOpenRunDatabase(FOptions.Database, FProject, FOutput, &error);
    if (!error.isEmpty()) {
        Error(error);
        return false;
    }
    if (FDatabase)
        Say(QStringLiteral("Results also go to the database %1 (run %2)").arg(FDatabase->MaskedUrl(), FDatabase->RunId()));
    return true;
}

// A database that fails stops the run; the CSV files have every line.
bool ProjectRun::CheckDatabase()
{
    // Stop saves, and that save comes back here if its flush fails too. The flag, set before Stop
    // is called, ends the circle.
    if (!FDatabase || FDatabaseFailed)
        return true;
    const QString error = FDatabase->Error();
    if (error.isEmpty())
        return true;
    FDatabaseFailed = true;
    Error(error);
    Stop(3);
    return false;
}

// Closes the database at the very end and tells the number of rows. It answers true without one,
// and does not repeat an error that CheckDatabase has already told.
bool ProjectRun::FinishDatabase()
{
    if (!FDatabase)
        return true;
    const bool ok = FDatabase->Finish();
    if (ok) {
        Say(QStringLiteral("Database %1: %2 rows written").arg(FDatabase->MaskedUrl()).arg(FDatabase->RowsWritten()));
    } else if (!FDatabaseFailed) {
        FDatabaseFailed = true;
        Error(FDatabase->Error());
    }
    return ok;
}

// Carries out a scheduled action. If the same kind of work is still running, the firing is
// dropped, not queued, so a cycle shorter than the job skips rounds.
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

// Builds a line such as "step 2/3 News 4/10 pages, read 12, failed 1, found 7" and prints it if it
// changed. With force it is printed anyway, which ParseDone uses for the last count.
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
    if (!FTerminal) {
        Say(line);
        return;
    }
    // A terminal gets one line that is drawn again.
    std::fprintf(stdout, "\r%-100s", qPrintable(line.left(100)));
    // The line has no newline, so it would stay in the buffer without the flush.
    std::fflush(stdout);
    // Tells Say to move to a new line first, or its message would be written over the progress.
    FProgressShown = true;
}

// The totals of a project run. The result lines and downloads are those of the whole project, so
// they include what earlier runs left in it.
void ProjectRun::Summary()
{
    const TyaDownloadItems &items = FDownloads.Helper().Items();
    int failed = 0;
    // Each comparison adds 0 or 1. Files still waiting after a stop are not counted as failed.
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

// The rule run's summary: pages, finds, files, and the lines this run
// wrote to each step file; failed pages and downloads in the same stream.
void ProjectRun::RuleRunSummary(bool stopped)
{
    // The file is rewritten from the full list. A run that goes on has the earlier lines in that
    // list through its state, so appending would write them twice.
    if (!FResultLines.isEmpty()) {
        // Replaced whole, never written through a link in its place.
        yWriteFileAtomic(FOutput + QStringLiteral("/results.txt"), (FResultLines.join(u'\n') + u'\n').toUtf8());
    }
    const TyaDownloadItems &items = FDownloads.Helper().Items();
    QString text = (stopped ? QStringLiteral("Stopped after %1: ") : QStringLiteral("Run complete in %1: ")).arg(seconds(FClock.elapsed()));
    // "Pages read" includes the failed ones here: 12 finished and 3 failed are shown as "15 pages
    // read (3 failed)".
    text += QStringLiteral("%1 steps, %2 pages read (%3 failed), %4 found")
                .arg(FParser.CtrlsHelper()->Count())
                .arg(FPagesRead + FPagesFailed)
                .arg(FPagesFailed)
                .arg(FResults.Found);
    if (!FOptions.NoDownloads)
        text += QStringLiteral(", %1 of %2 files downloaded").arg(items.DownloadedCount()).arg(items.Count());
    const QHash<QString, qint64> appended = FParser.CtrlsHelper()->Output().Files.LineCounts();
    QStringList written = appended.keys();
    // A hash gives its keys in no fixed order; sorting keeps the listing the same from run to run.
    written.sort();
    qint64 totalLines = 0;
    for (const qint64 lines : appended)
        totalLines += lines;
    text += QStringLiteral("; %1 lines written to %2 files").arg(totalLines).arg(written.size());
    Say(text + u'.');
    if (!written.isEmpty() || !FResultLines.isEmpty()) {
        Say(QStringLiteral("Files written in %1:").arg(FOutput));
        for (const QString &file : written)
            Say(QStringLiteral("  %1 %2 lines written").arg(QDir(FOutput).relativeFilePath(file), -32).arg(appended.value(file)));
        if (!FResultLines.isEmpty())
            Say(QStringLiteral("  %1 %2 lines").arg(QStringLiteral("results.txt"), -32).arg(FResultLines.size()));
    }
    if (!FNotFetched.isEmpty()) {
        Say(QStringLiteral("Files found (not downloaded):"));
        for (const QString &url : FNotFetched)
            Say(QStringLiteral("  ") + url);
    }
    if (!FFailedPages.isEmpty()) {
        Say(QStringLiteral("Failed pages:"));
        // Long lists are cut: of 25 failed pages 20 are shown, followed by "... and 5 more".
        for (const QString &line : FFailedPages.mid(0, 20))
            Say(QStringLiteral("  ") + line);
        if (FFailedPages.size() > 20)
            Say(QStringLiteral("  ... and %1 more (see the log)").arg(FFailedPages.size() - 20));
    }
    QStringList failures;
    for (int i = 0; i < items.Count(); ++i) {
        const TyaDownloadItem *item = items.Item(i);
        // A download still pending when the run was stopped has not failed, so it is left out.
        if (yIsEndState(item->FState) && item->FState != ypsFinished)
            failures << QStringLiteral("  ") + TyaTransferRequest::UrlForLog(item->FUrl) + QStringLiteral(": ")
                            + (item->FErrorMsg.isEmpty() ? QStringLiteral("not finished") : item->FErrorMsg);
    }
    if (!failures.isEmpty())
        Say(QStringLiteral("Failed downloads:\n") + failures.join(u'\n'));
    std::fflush(FErr);
}

// Answers 2 when the run cannot be set up, 3 when the database cannot be opened and 1 when the
// first save before a scheduled wait fails; otherwise the code given to QCoreApplication::exit by
// JobDone or Stop.
int ProjectRun::Exec()
{
    FClock.start();
    if (!Prepare())
        return 2;
    if (!OpenDatabase())
        return 3;
    Wire();
    // Lives on the stack until the event loop returns, so signals lead to an orderly Stop for the
    // whole run.
    TyaStopSignal signal([this] { Stop(); });
    FTerminal = ::isatty(STDOUT_FILENO);
    // A terminal redraws one line and can be refreshed often; in a log or a pipe each change is a
    // line of its own, hence the slower pace.
    FProgressTimer.setInterval(FTerminal ? 250 : 2000);
    QObject::connect(&FProgressTimer, &QTimer::timeout, [this] {
        Progress(false);
        // Polled here as well, so that a database failing between two saves stops the run within
        // one tick.
        CheckDatabase();
    });
    FProgressTimer.start();
    FAutoSaveTimer.start();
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
        // Set before the controller starts, so that a schedule due at once is not lost. The
        // destructor clears it again.
        schedule->OnRemindNotify = [this](TyaRemindItem *fired) { Fire(static_cast<TyaScheduleItem *>(fired)); };
        Say(QStringLiteral("%1 Waiting for the schedule: %2").arg(stamp(), describeSchedule(*item)));
        schedule->Start();
    } else if (!StartParse(FOptions.Restart ? ywmRestart : ywmNormal)) {
        return 2;
    }
    return QCoreApplication::exec();
}

} // namespace

int yRunProject(const TyaRunnerOptions &options)
{
    // The archive outlives every parser thread that may still fetch.
    TyaRunArchive archive;
    QString error;
    if (!archive.Open(options, error)) {
        std::fprintf(stderr, "trawlex-run: %s\n", qPrintable(error));
        return 2;
    }
    if (!archive.Warning().isEmpty())
        std::fprintf(stderr, "trawlex-run: %s\n", qPrintable(archive.Warning()));
    // A replay goes to no network: the files found are listed instead.
    TyaRunnerOptions effective = options;
    // Set on a copy of the options; the copy must outlive the run, which keeps a reference to it.
    if (archive.Replaying())
        effective.NoDownloads = true;
    int code;
    QString output;
    {
        ProjectRun run(effective, archive);
        // The block destroys the run before the waiting below: its callbacks are unhooked and its
        // lock is given up while threads may still be finishing.
        code = run.Exec();
        output = run.OutputFolder();
    }
    // Pages still being read and transfers of stopped downloads end by
    // themselves; wait for them before the process goes.
    TyaParserThread::WaitForAll(5000);
    TyaWorkerPool::Instance().Shutdown(5000);
    // Compared only after a successful run, and after the wait for the threads. The result of the
    // comparison then becomes the exit code.
    if (code == 0 && !options.CompareWith.isEmpty())
        code = yCompareOutputs(options.CompareWith, output, options.DiffKey);
    return code;
}

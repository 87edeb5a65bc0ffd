/*
 * Runs a rule set from the command line without a window, or only checks it. Prepare validates the
 * options and collects the start URLs; Exec then wires the parser's callbacks, starts it and
 * enters the Qt event loop. Step output comes back through HandleResults, which lists values or
 * hands them to the downloader. The run ends either when the parse is done and the downloads are
 * idle, or on a signal; both ways set FEnding first, so Finish prints the summary and leaves the
 * loop once. The exit code travels from there through Exec to yRunRules, which waits for worker
 * threads last.
 */
#include "TyaRuleRun.h"

#include "TyaFoundFiles.h"

#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/base/TyaWorkerPool.h"
#include "core/rules/yRuleFile.h"
#include "core/pagekinds/yRuleCheck.h"
#include "Main/app/TyaPageLog.h"
#include "Main/app/TyaRuleCatalog.h"
#include "Main/app/yRunSetup.h"
#include "core/pagekinds/yStepOutputFiles.h"
#include "core/output/yRuleOutput.h"
#include "core/text/yTextProc.h"
#include "core/text/yTrimText.h"
#include "shared/TyaIniFile.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"
#include "shared/yDebugOutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The rule check, and what only the program can tell: whether the
// package's Predefined text can ever pick it from the rule menu.
std::vector<TyaRuleProblem> checkRuleSet(const QString &ruleSet)
{
    // The rule file's own problems come first; at most one about Predefined is added after them.
    std::vector<TyaRuleProblem> problems = yCheckRuleSet(ruleSet);
    const QString predefined = TyaIniFile::open(ruleSet)->readString(u"Options", u"Predefined").trimmed();
    if (predefined.isEmpty())
        return problems;
    TyaRuleCatalog catalog;
    catalog.Refresh();
    const int self = catalog.IndexOf(ruleSet);
    TyaRuleProblem problem;
    problem.File = QFileInfo(ruleSet).fileName();
    problem.Section = QStringLiteral("Options");
    if (self < 0) {
        problem.Text = QStringLiteral("Predefined=%1 picks nothing: the package is not in the rule menu (%2)")
                           .arg(predefined, TyaRuleCatalog::DefaultFolder());
        problems.push_back(problem);
        return problems;
    }
    // The Predefined text itself is tried as a start URL. If this package is entry 5 and entry 2
    // has a Predefined that occurs in the same text, the choice is 2 and the problem names that
    // entry. A negative answer adds nothing.
    const int chosen = catalog.ChooseForStartUrls({predefined});
    if (chosen != self && chosen >= 0) {
        problem.Text = QStringLiteral("Predefined=%1 never picks this package: %2 comes first in the rule menu and "
                                      "its Predefined \"%3\" occurs in the same addresses")
                           .arg(predefined, catalog.Entry(chosen).Caption, catalog.Entry(chosen).Predefined);
        problems.push_back(problem);
    }
    return problems;
}

// Carries signals from the handler to the event loop: the handler writes to end 1, the notifier in
// Exec reads end 0.
int gSignalPipe[2] = {-1, -1};
// The terminal's standard error, when the engine's log goes to a file.
FILE *gErr = stderr;

void onSignal(int)
{
    // A signal handler may call only async-signal-safe functions, and write is one; the stopping
    // itself is left to the event loop.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

void printError(const QString &text)
{
    // Goes through gErr, not stderr, so the message still reaches the terminal after redirectTrace
    // has turned standard error into the log.
    std::fprintf(gErr, "trawlex-run: %s\n", qPrintable(text));
    std::fflush(gErr);
}

// Sends the engine's trace lines (written to standard error) to a file, so
// the terminal shows the progress line only.
bool redirectTrace(const QString &file)
{
    // Opened for appending, so the log of an earlier run is kept and this run's lines follow it.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The terminal's descriptor has to be duplicated before dup2 replaces it, or there would be no
    // way back to it for printError.
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::dup2(fd, STDERR_FILENO) < 0) {
        ::close(fd);
        if (saved >= 0)
            ::close(saved);
        return false;
    }
    ::close(fd);
    ::fcntl(saved, F_SETFD, FD_CLOEXEC);
    gErr = ::fdopen(saved, "w");
    if (!gErr)
        gErr = stderr;
    return true;
}

QString seconds(qint64 ms)
{
    // One decimal: 12345 ms is shown as "12.3 s".
    return QString::number(ms / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// The state of one run. Parser, downloader, timer and signal notifier all call back into this
// object, so it must outlive the event loop; yRunRules keeps it on the stack around Exec.
class RuleRun
{
public:
    explicit RuleRun(const TyaRuleRunOptions &options) : FOptions(options) {}
    int Exec();

private:
    bool Prepare();
    void HandleResults(TyaStringList *list);
    void ItemStateChanged(TyaCustomParserController *step, TyaStringItem *item);
    void Progress(bool final);
    void CheckEnd();
    void Finish(int code, bool stopped);
    void PrintSummary(bool stopped);

    // A reference, not a copy: the caller's options must live as long as the run.
    const TyaRuleRunOptions &FOptions;
    QString FRuleSet;
    QString FOutput;
    TyaStringList FStart;
    TyaMainParserController FMain;
    std::unique_ptr<TyaFoundFiles> FFiles;
    TyaPageLog FPageLog;
    // Kept for the whole run and not per step, so a value found by two steps counts once.
    QSet<QString> FResultSet;     // values seen, folded (CheckUnique)
    QStringList FResults;         // listed results (output index 1 and 2)
    QStringList FNotFetched;      // files found with --no-downloads
    QStringList FFailedPages;
    int FPagesRead = 0;
    int FFound = 0;
    bool FCheckUnique = true;
    bool FParseDone = false;
    // Set as soon as an ending is decided, by CheckEnd or by a signal; whichever comes second does
    // nothing.
    bool FEnding = false;
    bool FTerminal = false;
    int FLastStep = -2;
    // Far enough in the past that the first call of Progress prints whatever the clock says.
    qint64 FLastPrinted = -100000;
    QElapsedTimer FClock;
    QTimer FProgressTimer;
};

// Checks everything that can be refused before the first request. Each failure prints its reason
// and answers false, which Exec turns into exit code 2. The program folder is set first, before
// the rule set, catalog and settings are read.
bool RuleRun::Prepare()
{
    if (!FOptions.AppDir.isEmpty()) {
        if (!QFileInfo(FOptions.AppDir).isDir()) {
            printError(QStringLiteral("no such folder: %1").arg(FOptions.AppDir));
            return false;
        }
        ySetAppDir(FOptions.AppDir);
    }
    const QFileInfo rules(FOptions.RuleSet);
    if (!rules.isFile()) {
        printError(QStringLiteral("rule set not found: %1").arg(FOptions.RuleSet));
        return false;
    }
    // Made absolute once, so later uses do not depend on the current folder.
    FRuleSet = rules.absoluteFilePath();
    const auto ini = TyaIniFile::open(FRuleSet);
    if (ini->keyNames(u"Rules").isEmpty()) {
        printError(QStringLiteral("the rule set %1 lists no steps (section [Rules])").arg(FRuleSet));
        return false;
    }
    const QStringList steps = ini->keyNames(u"Rules");
    // A misspelt step name is refused here with the list of real ones, instead of a run that
    // traces nothing. Case does not matter, and "*" passes without a lookup.
    for (const QString &step : FOptions.TraceSteps)
        if (step != QLatin1String("*") && !steps.contains(step, Qt::CaseInsensitive)) {
            printError(QStringLiteral("--trace: the rule set has no step \"%1\" (steps: %2)").arg(step, steps.join(QStringLiteral(", "))));
            return false;
        }
    if (const QStringList missing = yMissingStepRuleFiles(FRuleSet); !missing.isEmpty()) {
        // All missing files are named before giving up, so they can be put right in one go.
        for (const QString &problem : missing)
            printError(problem);
        return false;
    }
    // What the rule check finds is told once, before the first request.
    for (const TyaRuleProblem &problem : checkRuleSet(FRuleSet))
        if (problem.Level == TyaRuleProblem::Warning)
            std::fprintf(stdout, "%s\n", qPrintable(problem.Line()));

    for (const QString &file : FOptions.UrlFiles) {
        if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) {
            printError(QStringLiteral("cannot read the URL file %1").arg(file));
            return false;
        }
        FStart.LoadFromFile(file, true);
    }
    for (const QString &url : FOptions.Urls)
        FStart.LoadFromText(url, true);
    // Blank lines are dropped from the end backwards, because a deletion moves only the entries
    // behind it and those have been looked at already.
    for (int i = FStart.Count() - 1; i >= 0; --i)
        if (yTrimText(FStart[i]->Text).isEmpty())
            FStart.Delete(i);
    if (FStart.IsEmpty()) {
        printError(QStringLiteral("no start URLs: give --url <url> or --urls-file <file>"));
        return false;
    }

    // Without an output folder the current one is used; mkpath also succeeds when the folder
    // exists, so writability is asked separately.
    FOutput = QDir(FOptions.OutputFolder.isEmpty() ? QDir::currentPath() : FOptions.OutputFolder).absolutePath();
    if (!QDir().mkpath(FOutput) || !QFileInfo(FOutput).isWritable()) {
        printError(QStringLiteral("cannot create the output folder %1").arg(FOutput));
        return false;
    }
    if (FOptions.Fresh) {
        // A desktop session has a trash the user knows; a server gets a
        // dated folder beside the new files.
        const bool desktop = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        QStringList errors;
        const QStringList moved =
            yMoveAsideOutputFiles(yStepOutputFiles(FRuleSet, FOutput), FOutput, desktop, errors);
        for (const QString &line : moved)
            std::fprintf(stdout, "Moved aside: %s\n", qPrintable(line));
        // Files already moved are reported above even when others failed; one failure is enough to
        // end the run before it starts.
        if (!errors.isEmpty()) {
            for (const QString &error : errors)
                printError(error);
            return false;
        }
    }
    // A single "-" leaves standard error as it is. Otherwise a given name is resolved against the
    // current folder, while the default log lies in the output folder.
    if (FOptions.LogFile != QLatin1String("-")) {
        const QString log = FOptions.LogFile.isEmpty() ? FOutput + QStringLiteral("/trawlex-run.log")
                                                       : QFileInfo(FOptions.LogFile).absoluteFilePath();
        if (!redirectTrace(log)) {
            printError(QStringLiteral("cannot write the log file %1").arg(log));
            return false;
        }
    }
    return true;
}

// What the main window does with a step's output: a value is listed or, for
// output index 0, becomes a download task.
void RuleRun::HandleResults(TyaStringList *list)
{
    // Counts the tasks of this one list only, for the CountEx limit below.
    int tasks = 0;
    for (const auto &item : *list) {
        const QString value = Dequote(yTrimText(item->Text));
        if (value.isEmpty())
            continue;
        if (FCheckUnique) {
            const QString key = value.toCaseFolded();
            if (FResultSet.contains(key))
                continue;
            FResultSet.insert(key);
        }
        // The output index decides: 1 lists the value, 2 lists it with its source page, 0 makes a
        // download. Other indexes are ignored and not counted as found, though their values have
        // already entered the set above.
        switch (item->SignIndex) {
        case 1:
            ++FFound;
            FResults << value;
            break;
        case 2:
            ++FFound;
            FResults << value + QStringLiteral(" | ") + item->Source;
            break;
        case 0:
            ++FFound;
            yOutputDebugString(QStringLiteral("Found:") + value);
            // With -1 there is no limit. With CountEx 2, a third accepted value still counts as
            // found and is logged, but makes no task.
            if (list->CountEx != -1 && tasks >= list->CountEx)
                break;
            // There is no downloader with downloads switched off; the value is kept for the
            // summary and uses up the limit just as a task would.
            if (!FFiles) {
                FNotFetched << value;
                ++tasks;
                break;
            }
            {
                TyaFoundFile file;
                file.Url = value;
                file.FileName = item->Title;
                file.Referer = item->Source;
                file.SaveTo = item->SignType == 1 ? QString() : item->Suppers;
                file.CheckExists = FCheckUnique;
                // Only a file the downloader takes counts against the limit; a refused one leaves
                // room for the next value.
                if (FFiles->Add(file))
                    ++tasks;
            }
            break;
        default:
            break;
        }
    }
}

void RuleRun::ItemStateChanged(TyaCustomParserController *step, TyaStringItem *item)
{
    if (item->ItemState() == ypsFinished) {
        ++FPagesRead;
    } else if (item->ItemState() == ypsFailed) {
        // A failed page counts as read too, so the summary's "10 pages read (3 failed)" means 7
        // succeeded.
        ++FPagesRead;
        FFailedPages << QStringLiteral("%1: %2: %3").arg(step->RuleDisplayName(), yTrimText(item->Text), item->LastError);
    }
}

void RuleRun::Progress(bool final)
{
    const TyaCustomCtrlsHelper *helper = FMain.CtrlsHelper();
    const TyaCustomParserController *step = helper->CurController();
    QString line;
    // There is no current step before the first one starts and after the last one ends; FParseDone
    // tells the two apart.
    if (step) {
        const TyaParserHelper *pool = step->ParserHelper();
        line = QStringLiteral("step %1/%2 %3  %4/%5 pages")
                   .arg(helper->CurIndex() + 1)
                   .arg(helper->Count())
                   .arg(step->RuleDisplayName())
                   .arg(pool->DoneCount())
                   .arg(pool->ItemCount());
    } else {
        line = FParseDone ? QStringLiteral("parse done") : QStringLiteral("starting");
    }
    line += QStringLiteral("  read %1  found %2  failed %3").arg(FPagesRead).arg(FFound).arg(FFailedPages.size());
    if (FFiles && FFiles->Count() > 0)
        line += QStringLiteral("  downloads %1/%2").arg(FFiles->Finished()).arg(FFiles->Count());
    const qint64 now = FClock.elapsed();
    if (FTerminal) {
        // The carriage return rewrites the same line; padding to 100 characters wipes what a
        // longer line left behind.
        std::fprintf(stdout, "\r%-100s", qPrintable(line.left(100)));
        if (final)
            std::fputc('\n', stdout);
        std::fflush(stdout);
    } else {
        const int stepIndex = helper->CurIndex();
        // In a pipe or file each line stays, so one is printed only on a step change, at the end,
        // or after 2 seconds. Within one step, a line at 1000 ms is followed by the next at 3000
        // ms or later, though the timer ticks every 500.
        if (final || stepIndex != FLastStep || now - FLastPrinted >= 2000) {
            FLastStep = stepIndex;
            FLastPrinted = now;
            std::fprintf(stdout, "%s\n", qPrintable(line));
            std::fflush(stdout);
        }
    }
}

void RuleRun::CheckEnd()
{
    // Called both when the parse completes and when the downloader falls idle, since either may
    // come last. An idle downloader alone is not enough: a running step can still find files.
    if (FEnding || !FParseDone || (FFiles && !FFiles->Idle()))
        return;
    FEnding = true;
    // Leave the notification that got us here before ending the loop.
    QTimer::singleShot(0, [this] { Finish(0, false); });
}

void RuleRun::Finish(int code, bool stopped)
{
    // Stopped first, so no progress line can follow the final one or land in the summary.
    FProgressTimer.stop();
    Progress(true);
    PrintSummary(stopped);
    // Makes the exec call in Exec return this code: 0 for a run that came to its end, 130 for a
    // stopped one.
    QCoreApplication::exit(code);
}

void RuleRun::PrintSummary(bool stopped)
{
    // Written at the end and also after a stop, in one piece, replacing an earlier results.txt. A
    // run that listed nothing leaves the old file alone.
    if (!FResults.isEmpty()) {
        const QString file = FOutput + QStringLiteral("/results.txt");
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            out.write((FResults.join(u'\n') + u'\n').toUtf8());
    }
    const TyaCustomCtrlsHelper *helper = FMain.CtrlsHelper();
    QString text = stopped ? QStringLiteral("Stopped after %1: ") : QStringLiteral("Run complete in %1: ");
    text = text.arg(seconds(FClock.elapsed()));
    text += QStringLiteral("%1 steps, %2 pages read (%3 failed), %4 found")
                .arg(helper->Count())
                .arg(FPagesRead)
                .arg(FFailedPages.size())
                .arg(FFound);
    if (FFiles)
        text += QStringLiteral(", %1 of %2 files downloaded").arg(FFiles->Finished()).arg(FFiles->Count());
    // What the steps wrote: the lines this run added to each file.
    const QHash<QString, qint64> appended = yAppendedLineCounts();
    QStringList written = appended.keys();
    // The keys of a hash come in no fixed order; sorting gives the same listing for the same
    // files.
    written.sort();
    qint64 totalLines = 0;
    for (const qint64 lines : appended)
        totalLines += lines;
    text += QStringLiteral("; %1 lines written to %2 files").arg(totalLines).arg(written.size());
    std::fprintf(stdout, "%s.\n", qPrintable(text));
    if (!written.isEmpty() || !FResults.isEmpty()) {
        std::fprintf(stdout, "Files written in %s:\n", qPrintable(FOutput));
        for (const QString &file : written)
            std::fprintf(stdout, "  %-32s %lld lines written\n", qPrintable(QDir(FOutput).relativeFilePath(file)),
                         qlonglong(appended.value(file)));
        if (!FResults.isEmpty())
            std::fprintf(stdout, "  %-32s %lld lines\n", "results.txt", qlonglong(FResults.size()));
    }
    if (!FNotFetched.isEmpty()) {
        std::fprintf(stdout, "Files found (not downloaded):\n");
        for (const QString &url : FNotFetched)
            std::fprintf(stdout, "  %s\n", qPrintable(url));
    }
    // Failures in the same stream as the files written, so one capture has both.
    if (!FFailedPages.isEmpty()) {
        std::fprintf(stdout, "Failed pages:\n");
        // Only the first 20 are printed: with 25 failures, the last line says that 5 more are left
        // out.
        for (const QString &line : FFailedPages.mid(0, 20))
            std::fprintf(stdout, "  %s\n", qPrintable(line));
        if (FFailedPages.size() > 20)
            std::fprintf(stdout, "  ... and %lld more (see the log)\n", qlonglong(FFailedPages.size() - 20));
    }
    if (FFiles && FFiles->Failed() > 0) {
        std::fprintf(stdout, "Failed downloads:\n");
        for (const QString &line : FFiles->Failures())
            std::fprintf(stdout, "  %s\n", qPrintable(line));
    }
    std::fflush(stdout);
    std::fflush(gErr);
}

int RuleRun::Exec()
{
    if (!Prepare())
        return 2;
    // Set before the parser starts, so the choice of JSON lines and header holds from the first
    // line written.
    ySetOutputOptions({FOptions.JsonLines, FOptions.Header});
    TyaSysSettings *settings = yGetSysSettings();
    settings->Read();
    FCheckUnique = settings->CheckUnique;
    // The proxy list, site logins and page log as the main program uses them.
    FPageLog = TyaPageLog();  // now that the program folder is known
    const int proxies = yApplyProxyList(*settings);
    if (settings->UseProxyList)
        std::fprintf(stdout, "Proxy list on: %d proxies from %s\n", proxies, qPrintable(yProxyListFile()));
    // Decides between one line rewritten in place and separate lines, and also the timer's pace
    // below.
    FTerminal = ::isatty(STDOUT_FILENO);
    FClock.start();

    if (FOptions.Downloads) {
        FFiles = std::make_unique<TyaFoundFiles>(FOutput, FOptions.Parallel);
        // Has to be set even though OnComplete checks too: when the last download outlives the
        // parse, this call ends the run.
        FFiles->OnIdle = [this] { CheckEnd(); };
        if (const int logins = yLoadSiteLogins(FFiles->Controller()); logins > 0)
            std::fprintf(stdout, "Site logins: %d\n", logins);
    }
    TyaCustomCtrlsHelper *helper = FMain.CtrlsHelper();
    helper->ThreadCountOverride = FOptions.Threads;
    helper->TraceSteps = FOptions.TraceSteps;
    helper->Renderer = FOptions.Renderer;
    helper->RenderAll = FOptions.RenderAll;
    helper->PolitenessFlags = {FOptions.PerHost, FOptions.DelayMs, FOptions.Robots, FOptions.RetryAfter};
    // The helper gets its options and callbacks before Start, so the first page is already read
    // under them.
    helper->OnWrite = [this](TyaStringList *list) { HandleResults(list); };
    helper->OnLog = [this](TyaCustomResultParser *parser) { FPageLog.LogParser(*parser); };
    FMain.OnItemStateChanged = [this](TyaCustomParserController *step, TyaStringItem *item) {
        ItemStateChanged(step, item);
    };
    FMain.OnComplete = [this](TyaCustomParserController *, TyaStringItem *) {
        // Completion may be reported for more than the end of the whole parse; only a parser that
        // says it is done counts, and only once.
        if (FMain.GetDone() && !FParseDone) {
            FParseDone = true;
            CheckEnd();
        }
    };
    FMain.OnParseRuleChanged = [this](TyaMainParserController *) {
        // A rewritten terminal line is refreshed soon enough by the timer; in a file this call
        // records the step change at once.
        if (!FTerminal)
            Progress(false);
    };

    // SIGINT/SIGTERM: the run stops cleanly; its files stay as written.
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    QSocketNotifier notifier(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [this] {
        char buffer[16];
        // Emptied completely, so several signals in quick succession make one stop and the
        // notifier does not fire again for old bytes.
        while (::read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        if (FEnding)
            return;
        // Set before the two Stop calls, so a completion or idle report they cause cannot make
        // CheckEnd schedule a second Finish.
        FEnding = true;
        FMain.Stop();
        if (FFiles)
            FFiles->Stop();
        Finish(130, true);
    });

    FProgressTimer.setInterval(FTerminal ? 250 : 500);
    QObject::connect(&FProgressTimer, &QTimer::timeout, [this] { Progress(false); });
    FProgressTimer.start();
    std::fprintf(stdout, "Running %s over %lld start URL(s) into %s\n", qPrintable(FRuleSet),
                 qlonglong(FStart.Count()), qPrintable(FOutput));
    std::fflush(stdout);
    // The start list is passed by address and belongs to this object, which stays alive until the
    // loop has ended.
    FMain.Start(FRuleSet, &FStart, ywmRestart, FOutput);
    Progress(false);
    return QCoreApplication::exec();
}

} // namespace

int yRunRules(const TyaRuleRunOptions &options)
{
    // A check prints its problems and answers the status as exit code; no run is made and no page
    // is read.
    if (!options.CheckRules.isEmpty()) {
        const auto problems = checkRuleSet(QFileInfo(options.CheckRules).absoluteFilePath());
        for (const TyaRuleProblem &problem : problems)
            std::fprintf(stdout, "%s\n", qPrintable(problem.Line()));
        const int status = yRuleCheckStatus(problems);
        std::fprintf(stdout, "%s\n", status == 0 ? "No problems found." : status == 1 ? "Warnings only." : "Errors found.");
        return status;
    }
    int code;
    {
        // The inner block destroys the run, with its parser and downloader, before the waits
        // below; code is declared outside to survive it.
        RuleRun run(options);
        code = run.Exec();
    }
    // The steps are gone and their hand-overs abandoned: pages still being
    // read end by themselves; so do the transfers of stopped downloads.
    TyaParserThread::WaitForAll(5000);
    TyaWorkerPool::Instance().Shutdown(5000);
    return code;
}

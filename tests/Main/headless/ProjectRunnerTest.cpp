// trawlex-run --project as a child process over the demo shop: a job run,
// stopped by SIGINT and run again goes on where it stood and ends with its
// results and downloads in the saved project; --schedule runs the project
// when its schedule fires; --list-rules and the choice by Predefined.

#include "Main/app/TyaFileController.h"

#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"

#include "DamagedProjects.h"
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "RunnerProcess.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QUrl>
#include <QSet>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

// Drives trawlex-run --project as a child process against a demo site served from this process,
// then opens the saved project with the core controllers to see what the run left behind.
// RunnerHome builds the program folder the child works from, run() and finish() wait for the child
// while the site keeps answering, and Saved reads or writes the project file. One test interrupts
// a job and resumes it, one prepares a project whose schedule fires, and one covers package choice
// and refusals. The password below goes into the site list and must not turn up in what the runner
// prints or logs.
const QString kLoginPassword = QStringLiteral("s3cret-login");

// A program folder for the runner: settings, a site login for 127.0.0.1 and
// the demo package under Rules/, picked by Predefined "127.0.0.1", whose
// first step writes the page log.
struct RunnerHome {
    TempDir dir;
    // Full path of the copied Rules.ini, which a saved project is expected to name as its rule
    // file.
    QString rules;

    // site: the host and port downloads come from.
    explicit RunnerHome(const QString &site = QStringLiteral("127.0.0.1"))
    {
        dir.writeText("settings.ini", "[Default]\nCheckUnique=1\nAutoSaveFile=1\n");
        // The first field has to match the address of the downloads, port included, for the login
        // to be applied; the user name is looked for later in the saved download items.
        dir.writeText("SiteList.csv", "\"" + site + "\",\"-1\",\"trawler\",\"" + kLoginPassword + "\",\"0\"\r\n");
        QString text = readText(kDemoRules);
        // The copy lies in another folder than the step files it refers to, so %CurrentDir% is
        // fixed to the original folder before the text is written.
        text.replace("%CurrentDir%", QFileInfo(kDemoRules).absolutePath(), Qt::CaseInsensitive);
        // The new key goes directly below its section header. replace() changes nothing and
        // reports nothing when the header is not found in exactly this form.
        text.replace("[Options]\n", "[Options]\nPredefined=127.0.0.1\n");
        text.replace("[Categories]\n", "[Categories]\nOutputLog=1\n");
        rules = dir.writeText("Rules/Demo/Rules.ini", text);
    }
    // Callers append names such as "Rules" directly, so they rely on the path ending in a slash.
    QString path() const { return dir.path(); }
};

// A project read back as the main window would hold it.
struct Saved {
    QStringList starts, results;
    TyaDownloadController downloads;
    TyaMainParserController parser;
    TyaScheduleController schedule;
    // Declared last and therefore destroyed first, while the lists and controllers connected to it
    // in the constructor still exist.
    TyaFileController project;

    // Connects the parts and sets the file name but loads nothing. A test calls Read() to fill the
    // members, or fills them itself and calls Write().
    explicit Saved(const QString &file)
    {
        project.StartUrls = TyaProjectLines::Of(&starts);
        project.ResultList = TyaProjectLines::Of(&results);
        project.Attach(parser, downloads);
        project.ScheduleController = &schedule;
        project.SetFileName(file);
    }
    // The index counts from 0, so the product pages, the last of the demo's four steps, are step
    // 3.
    TyaStringList *step(int index) { return parser.CtrlsHelper()->Controller(index)->GetList(); }
    int count(int stepIndex, TyaPersistentState state)
    {
        int n = 0;
        for (const auto &item : *step(stepIndex))
            n += item->ItemState() == state;
        return n;
    }
};

QByteArray readBytes(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Returns the nine permission bits, or -1 when stat fails, which equals no real mode.
int fileMode(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

TEST(ProjectRunner, AStoppedJobGoesOnWhereItStoodAndEndsSavedWithItsDownloads)
{
    SiteServer site(kDemoSite);
    // Slower product pages leave time for the signal to arrive while many of them are still open.
    site.slowDown("/item/", 60);
    ASSERT_TRUE(site.start());
    // authority() keeps the port, which the login entry needs because the server's address has
    // one.
    RunnerHome home(QUrl(site.url("/")).authority());
    TempDir work;
    const QString file = work.file("shop.trwx");
    const QString out = work.file("out");
    // A plain text file used as a second start page. It has no categories, so it is the page
    // expected in the page log.
    const QString emptyPage = site.url("/files/cups-0020-manual.txt");

    QProcess first;
    first.start(runner(), {"--project", file, "--url", site.url("/index.html"), emptyPage, "--app-dir", home.path(),
                           "--output", out});
    ASSERT_TRUE(first.waitForStarted(5000));
    // 40 of the 200 product pages have been asked for at this point, so there is finished work to
    // keep and open work to resume.
    ASSERT_TRUE(waitFor([&] { return site.paths().filter("/item/").size() >= 40; }, 60000));
    ::kill(pid_t(first.processId()), SIGINT);
    const Outcome stopped = finish(first, 20000);
    // 130 is 128 plus 2, the number of SIGINT. finish() gives -1 for a child killed by a signal,
    // so 130 also shows that the runner ended by itself.
    ASSERT_EQ(stopped.code, 130) << stopped.out.toStdString() << stopped.err.toStdString();
    EXPECT_TRUE(stopped.out.contains("Rule package Demo Shop")) << stopped.out.toStdString();
    EXPECT_TRUE(stopped.out.contains("Stopped")) << stopped.out.toStdString();
    // Read and write for the owner, nothing for group or others.
    EXPECT_EQ(fileMode(file), 0600);

    {
        Saved saved(file);
        ASSERT_TRUE(saved.project.Read()) << saved.project.LastError.toStdString();
        EXPECT_EQ(saved.project.RuleFile, QFileInfo(home.rules).absoluteFilePath());
        EXPECT_EQ(saved.project.OutputPath, out);
        EXPECT_EQ(saved.starts, (QStringList{site.url("/index.html"), emptyPage}));
        ASSERT_EQ(saved.parser.CtrlsHelper()->Count(), 4);
        // Both start pages were done before the stop.
        EXPECT_EQ(saved.count(0, ypsFinished), 2);
        const int done = saved.count(3, ypsFinished);
        EXPECT_GT(done, 0);
        EXPECT_LT(done, 200) << "stopped in the middle of the product pages";
    }
    const int itemRequestsBefore = int(site.paths().filter("/item/").size());

    // Neither start addresses nor an output folder are passed: both have to come from the saved
    // project.
    const Outcome second = run({"--project", file, "--app-dir", home.path()});
    ASSERT_EQ(second.code, 0) << second.out.toStdString() << second.err.toStdString();
    EXPECT_TRUE(second.out.contains("Going on with the parse")) << second.out.toStdString();
    EXPECT_EQ(site.count("/index.html"), 1) << "pages read before the stop are not read again";
    const QStringList itemPaths = site.paths().filter("/item/");
    // The set drops repeated requests, so this checks that each of the 200 pages was asked for at
    // least once over both runs.
    EXPECT_EQ(QSet<QString>(itemPaths.begin(), itemPaths.end()).size(), 200);
    EXPECT_LE(itemPaths.size(), 200 + 12) << "only the pages in flight at the stop are read twice";
    // Starting over would ask for all 200 again. With 40 requests before the stop and the limit of
    // 212 in total, the second run makes at most 172.
    EXPECT_LT(itemPaths.size() - itemRequestsBefore, 200);

    Saved saved(file);
    ASSERT_TRUE(saved.project.Read());
    EXPECT_EQ(saved.count(3, ypsFinished), 200);
    // Asserted, because the loop below indexes eight items.
    ASSERT_EQ(saved.downloads.DownloadItemCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const TyaDownloadItem *item = saved.downloads.Item(i);
        EXPECT_EQ(item->FState, ypsFinished) << item->FUrl.toStdString();
        EXPECT_EQ(item->FUserName, "trawler") << "the site login was applied";
        const QString name = QFileInfo(item->FUrl).fileName();
        EXPECT_EQ(readText(out + "/" + name), readText(kDemoSite + "/files/" + name)) << name.toStdString();
    }
    // A lower bound, since a page in flight at the stop may be read twice and could add its line
    // again.
    EXPECT_GE(readLines(out + "/products.csv").size(), 200);

    // The page without categories is in the page log; no password anywhere.
    const QString pageLog = readText(home.path() + "logs.txt");
    // One line over both runs: the resumed run does not log the page a second time.
    EXPECT_EQ(pageLog.count("\r\n"), 1) << pageLog.toStdString();
    EXPECT_TRUE(pageLog.contains("|" + emptyPage)) << pageLog.toStdString();
    for (const QString &text : {stopped.out, stopped.err, second.out, second.err, readText(out + "/trawlex-run.log")})
        EXPECT_FALSE(text.contains(kLoginPassword));
}

// A project run is saved as it goes, not only at a step's end: a SIGKILL
// in the middle of the product pages loses at most the last moments, and
// the rerun goes on from there.
TEST(ProjectRunner, AKilledProjectRunLosesOnlyTheLastMoments)
{
    SiteServer site(kDemoSite);
    site.slowDown("/item/", 40);
    ASSERT_TRUE(site.start());
    RunnerHome home(QUrl(site.url("/")).authority());
    home.dir.writeText("settings.ini", "[Default]\nCheckUnique=1\nAutoSaveFile=1\nAutoSaveInterval=1\n");
    TempDir work;
    const QString file = work.file("shop.trw");
    QProcess first;
    first.start(runner(), {"--project", file, "--url", site.url("/index.html"), "--app-dir", home.path(), "--output",
                           work.file("out"), "--no-downloads"});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return site.paths().filter("/item/").size() >= 100; }, 60000));
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return first.state() == QProcess::NotRunning; }, 10000));
    {
        Saved saved(file);
        ASSERT_TRUE(saved.project.Read()) << saved.project.LastError.toStdString();
        EXPECT_GT(saved.count(3, ypsFinished), 40) << "saved while the product pages were read";
    }
    const Outcome second = run({"--project", file, "--app-dir", home.path(), "--no-downloads"});
    ASSERT_EQ(second.code, 0) << second.out.toStdString() << second.err.toStdString();
    const QStringList itemPaths = site.paths().filter("/item/");
    EXPECT_EQ(QSet<QString>(itemPaths.begin(), itemPaths.end()).size(), 200);
    EXPECT_LT(itemPaths.size(), 200 + 60) << "only the pages read since the last save are read again";
    Saved saved(file);
    ASSERT_TRUE(saved.project.Read());
    EXPECT_EQ(saved.count(3, ypsFinished), 200);
}

TEST(ProjectRunner, ScheduleModeRunsTheProjectWhenItsScheduleFires)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RunnerHome home;
    TempDir work;
    const QString file = work.file("shop.trw");
    {
        // The same helper now writes the project. Its scope ends before the runner opens the file.
        Saved job(file);
        job.starts = {site.url("/index.html")};
        job.project.RuleFile = home.rules;
        job.project.OutputPath = work.file("out");
        TyaScheduleItem *schedule = job.schedule.GetDefaultSchedule();
        schedule->FRemindType = yrtOnce;
        schedule->FRemindOnStart = true;
        // The date is a count of days from 30 December 1899, as in Delphi's TDateTime: 1 January
        // 1900 would be 2. The value has no fraction, so it carries no time of day.
        schedule->FRemindDate = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        schedule->FScheduleIndex = 2;  // Start Parse
        ASSERT_TRUE(job.project.Write());
    }
    QProcess service;
    service.start(runner(), {"--project", file, "--schedule", "--app-dir", home.path()});
    ASSERT_TRUE(service.waitForStarted(5000));
    QString seen;
    ASSERT_TRUE(waitFor(
        [&] {
            // Each read empties the process buffer, so the text is collected. The second waiting
            // line shows that the runner went back to waiting after the run.
            seen += QString::fromUtf8(service.readAllStandardOutput());
            return seen.count("Waiting for the schedule") >= 2;
        },
        90000))
        << seen.toStdString();
    EXPECT_TRUE(seen.contains("Schedule fired: Start Parse")) << seen.toStdString();
    ::kill(pid_t(service.processId()), SIGINT);
    // The service does not end after a run, so it is stopped by signal and reports 130 like an
    // interrupted job.
    EXPECT_EQ(finish(service, 20000).code, 130);

    Saved saved(file);
    ASSERT_TRUE(saved.project.Read());
    EXPECT_EQ(saved.count(3, ypsFinished), 200);
    EXPECT_EQ(saved.downloads.DownloadItemCount(), 8);
}

TEST(ProjectRunner, ListsRulePackagesAndChoosesOneByPredefined)
{
    RunnerHome home;
    // Visible=0 must keep this package out of the list.
    home.dir.writeText("Rules/Hidden/Rules.ini", "[Options]\nVisible=0\n[Rules]\nA=a.ini\n");
    home.dir.writeText("Rules/Zeta/Rules.ini", "[Options]\nRuleIndex=0\nDisplayName=Zeta Pages\n[Rules]\nA=a.ini\n");
    const Outcome listed = run({"--list-rules", "--rules-dir", home.path() + "Rules"});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    // One heading line and two packages. Zeta, with RuleIndex=0, has to come before Demo although
    // its folder name sorts after it.
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    EXPECT_TRUE(lines[1].contains("1  Zeta Pages")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("2  Demo Shop") && lines[2].contains("(Predefined: 127.0.0.1)")) << lines[2].toStdString();

    // Nothing listens on port 1: the chosen package runs and its page fails.
    TempDir out;
    const Outcome chosen = run({"--url", "http://127.0.0.1:1/", "--rules-dir", home.path() + "Rules", "--output",
                                out.path(), "--no-downloads"});
    // A page that cannot be fetched does not make the run fail.
    EXPECT_EQ(chosen.code, 0) << chosen.err.toStdString();
    EXPECT_TRUE(chosen.out.contains("Rule package Demo Shop (Predefined \"127.0.0.1\")")) << chosen.out.toStdString();

    struct Case {
        QStringList args;
        const char *message;
    };
    // Each case must end with code 2 and its own message. none.trw has no start address and must
    // already exist, while new.trw comes with one and so gets as far as the choice of a package.
    const Case cases[] = {
        {{"--url", "http://other.example/", "--rules-dir", home.path() + "Rules"}, "no rule package in"},
        {{"--project", out.file("none.trw"), "--app-dir", home.path()}, "project not found"},
        {{"--project", out.file("new.trw"), "--url", "http://other.example/", "--app-dir", home.path()},
         "no rule package in"},
        {{"--project", out.file("x.trw"), "--schedule", "--restart", "--app-dir", home.path()}, "do not go together"},
        {{"--project", out.file("x.trw"), "--frobnicate"}, "Unknown argument"},
        {{"--project", home.path(), "--app-dir", home.path()}, "not a project file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_TRUE(o.err.contains(QLatin1String(c.message))) << o.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out.file("new.trw"))) << "a refused run saves nothing";
}

// A damaged binary project is refused with exit 2 and the reader's words,
// and the runner leaves the file exactly as it was.
TEST(ProjectRunner, ADamagedBinaryProjectIsRefusedAndNotSavedOver)
{
    RunnerHome home;
    TempDir work;
    const QString file = work.file("shop.trw");
    QByteArray valid;
    {
        Saved job(file);
        job.starts = {"http://127.0.0.1:1/index.html", "http://127.0.0.1:1/other.html"};
        job.results = {"a line", "another line"};
        job.project.RuleFile = home.rules;
        job.parser.CtrlsHelper()->SetRuleFile(home.rules);
        job.downloads.AddTask("http://127.0.0.1:1/f.zip", {}, ypsNone, {}, {}, false);
        job.project.Groups().AddGroup()->DisplayName = "Mine";
        job.step(0)->Add("http://127.0.0.1:1/index.html")->ChangeItemState(ypsFinished);
        job.step(1)->Add("http://127.0.0.1:1/list.html");
        ASSERT_TRUE(job.project.Write());
        valid = readBytes(file);
    }
    for (const damaged::DamagedProject &c : damaged::damagedProjects(valid)) {
        SCOPED_TRACE(c.name.toStdString());
        QFile::remove(file);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        const Outcome o = run({"--project", file, "--app-dir", home.path(), "--output", work.file("out")});
        EXPECT_EQ(o.code, 2) << o.out.toStdString();
        EXPECT_TRUE(o.err.contains("Invalid file format!")) << o.err.toStdString();
        EXPECT_EQ(readBytes(file), c.bytes);
    }
}

// A project crawl SIGKILLed in every step (the list pages, the paged lists,
// the product pages) and run again after each kill until it completes ends
// with every line of every output file once, whatever the kind of project file:
// a page saved as read has its lines written and the items it found for
// the next step saved with it.
TEST(ProjectRunner, KilledAtAnyMomentAndRunAgainEveryResultLineIsThere)
{
    SiteServer site(kDemoSite);
    site.slowDown("/category/", 120);
    site.slowDown("/item/", 40);
    ASSERT_TRUE(site.start());
    RunnerHome home(QUrl(site.url("/")).authority());
    // Saved every second while it runs, besides each step's end.
    home.dir.writeText("settings.ini", "[Default]\nCheckUnique=1\nAutoSaveFile=1\nAutoSaveInterval=1\n");
    const QMap<QString, int> expected{
        {"categories.csv", 4}, {"pages.csv", 20}, {"product-links.csv", 200}, {"products.csv", 200}};
    for (const char *kind : {"shop.trw", "shop.trwx"}) {
        SCOPED_TRACE(kind);
        TempDir work;
        const QString file = work.file(kind);
        const QString out = work.file("out");
        const QStringList define{"--url", site.url("/index.html"), "--output", out};
        const int base = site.requestCount();
        // Requests of the whole job (225 pages) after which a run is killed.
        int kills = 0;
        for (const int at : {6, 22, 40, 90, 170}) {
            QProcess process;
            process.start(runner(), QStringList{"--project", file, "--app-dir", home.path()} + (kills ? QStringList() : define));
            ASSERT_TRUE(process.waitForStarted(5000));
            const bool reached = waitFor([&] { return site.requestCount() - base >= at || process.state() == QProcess::NotRunning; }, 60000);
            if (!reached || process.state() == QProcess::NotRunning) {
                finish(process, 5000);
                break;
            }
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished(5000);
            ++kills;
        }
        EXPECT_GE(kills, 4);
        Outcome last;
        for (int runs = 0; runs < 6 && last.code != 0; ++runs)
            last = run({"--project", file, "--app-dir", home.path()});
        ASSERT_EQ(last.code, 0) << last.out.toStdString() << last.err.toStdString();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QStringList lines = readLines(out + "/" + it.key());
            const QSet<QString> distinct(lines.begin(), lines.end());
            EXPECT_EQ(distinct.size(), it.value()) << it.key().toStdString() << " after " << kills << " kills";
            // Pages read since the last save before a kill are read again;
            // the lines they wrote then were taken back.
            EXPECT_EQ(lines.size(), it.value()) << it.key().toStdString() << " after " << kills << " kills";
            std::printf("%s %s: %d lines, %d distinct, %d kills\n", kind, qPrintable(it.key()), int(lines.size()),
                        int(distinct.size()), kills);
        }
    }
}

// One runner per project: a second one is refused (exit 2) naming the
// process that holds it; a holder killed leaves nothing that stops the next.
TEST(ProjectRunner, ASecondRunnerOnAProjectInUseIsRefusedNamingTheHolder)
{
    SiteServer site(kDemoSite);
    site.slowDown("/item/", 200);
    ASSERT_TRUE(site.start());
    RunnerHome home(QUrl(site.url("/")).authority());
    TempDir work;
    const QString file = work.file("shop.trw");
    QProcess first;
    first.start(runner(), {"--project", file, "--url", site.url("/index.html"), "--app-dir", home.path(), "--output",
                           work.file("out")});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return site.paths().filter("/item/").size() >= 6; }, 60000));

    const Outcome second = run({"--project", file, "--app-dir", home.path()});
    EXPECT_EQ(second.code, 2) << second.out.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("is in use by process %1 (trawlex-run)").arg(first.processId())))
        << second.err.toStdString();
    EXPECT_FALSE(second.out.contains("Going on")) << "the second one did not run";

    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(5000);
    site.slowDown("/item/", 0);
    const Outcome third = run({"--project", file, "--app-dir", home.path()});
    EXPECT_EQ(third.code, 0) << third.out.toStdString() << third.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file + ".lock")) << "the lock file goes with its lock";
}

// trawlex-run --rules as a child process: a whole run of the demo package
// over the demo shop, its refusals, and a clean stop on SIGINT.

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"
#include "TestPorts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

// Runs trawlex-run with --rules or --check-rules as a child process and compares its exit code,
// printed summary and written files with known totals of the demo site. Most tests go through
// run(), which keeps this process's event loop going because the site is served from here; the
// SIGINT test handles its own process so that it can send a signal midway. The trace test makes
// three runs on one package and one output folder, each building on the files of the one before,
// so their order matters.
QString runner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run");
}

// code stays -1 when the child did not start, crashed or ran out of time.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Returns the child's exit code and output once it has ended. A child still running after ms
// milliseconds is killed and its output is dropped, so a timeout shows as code -1 with empty text.
Outcome run(const QStringList &args, int ms = 60000)
{
    QProcess process;
    process.start(runner(), args);
    Outcome o;
    if (!process.waitForStarted(5000))
        return o;
    // The demo site is served by this process: keep its loop turning.
    waitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    // The result of waitFor is not used; the process state decides whether the time ran out.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return o;
    }
    // exitCode() means nothing after a crash, so such an end is reported as -1.
    o.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err = QString::fromUtf8(process.readAllStandardError());
    return o;
}

} // namespace

TEST(RuleRunner, RunsTheDemoPackageAndDownloadsWhatItFinds)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TempDir out;
    // The "run" folder does not exist yet, so the runner has to create it.
    const Outcome o = run({"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", out.path() + "run"});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("Run complete")) << o.out.toStdString();
    // 200 of the 225 pages are product pages, one for each line expected in products.csv; the
    // other 25 are the pages leading to them.
    EXPECT_TRUE(o.out.contains("225 pages read (0 failed), 8 found, 8 of 8 files downloaded")) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains("step 4/4 Products")) << o.out.toStdString();
    EXPECT_EQ(readLines(out.path() + "run/products.csv").size(), 200);
    EXPECT_EQ(readText(out.path() + "run/kettles-0020-manual.txt"),
              readText(kDemoSite + "/files/kettles-0020-manual.txt"));
    // The engine's trace goes to the log, not the terminal.
    EXPECT_FALSE(o.err.contains("Starting..."));
    EXPECT_TRUE(readText(out.path() + "run/trawlex-run.log").contains("Starting..."));
}

TEST(RuleRunner, RefusesWhatItCannotRun)
{
    TempDir dir;
    // Has options but no [Rules] section, so there is no step to run.
    const QString noSteps = dir.writeText("empty/Rules.ini", "[Options]\nDisplayName=Empty\n");
    const QString aFile = dir.writeText("file", "x");
    // A typo in [Rules]: the step and the path it looked for are named.
    dir.writeText("typo/Real.ini", "[Start]\nValue=1\n");
    // "First" points to a file that exists, "Second" to a misspelled name. Both use a backslash,
    // which the runner has to accept as a path separator.
    const QString typo = dir.writeText("typo/Rules.ini", "[Rules]\nFirst=%CurrentDir%\\Real.ini\nSecond=%CurrentDir%\\Raal.ini\n");
    struct Case {
        QStringList args;
        const char *message;
    };
    // Each case has one thing wrong and must be refused with code 2. The addresses on port 1 need
    // no server, because the refusal comes before the run.
    const Case cases[] = {
        {{"--rules", dir.path() + "missing/Rules.ini", "--url", "http://127.0.0.1:1/"}, "rule set not found"},
        {{"--rules", kDemoRules, "--output", dir.path() + "out"}, "no start URLs"},
        {{"--rules", kDemoRules, "--urls-file", dir.path() + "none.txt"}, "cannot read the URL file"},
        {{"--rules", kDemoRules, "--url", "http://127.0.0.1:1/", "--output", aFile + "/out"},
         "cannot create the output folder"},
        {{"--rules", noSteps, "--url", "http://127.0.0.1:1/"}, "lists no steps"},
        {{"--rules", typo, "--url", "http://127.0.0.1:1/"}, "step \"Second\": rule file not found: "},
        {{"--rules", kDemoRules, "--threads", "many"}, "--threads"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_TRUE(o.err.contains(QLatin1String(c.message))) << o.err.toStdString();
        // The intact step must not be blamed along with the broken one. This matters for the typo
        // case; the other messages have no step of that name.
        EXPECT_FALSE(o.err.contains("\"First\"")) << o.err.toStdString();
    }
}

TEST(RuleRunner, SigintStopsTheRunCleanly)
{
    SiteServer site(kDemoSite);
    // Slowed product pages keep the run going long enough to be interrupted partway.
    site.slowDown("/item/", 40);
    ASSERT_TRUE(site.start());
    TempDir out;
    QProcess process;
    process.start(runner(), {"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", out.path() + "run",
                             "--no-downloads"});
    ASSERT_TRUE(process.waitForStarted(5000));
    // Waits for 20 of the 200 lines, so the signal arrives while results are being written.
    ASSERT_TRUE(waitFor([&] { return readLines(out.path() + "run/products.csv").size() >= 20; }, 30000));
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    // A normal exit with 130, which is 128 plus SIGINT's number 2, shows that the runner handled
    // the signal and was not killed by it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    const QString stdoutText = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(stdoutText.contains("Stopped after")) << stdoutText.toStdString();
    // Counted after the process has ended, as the reference for the comparison after the pause.
    const qsizetype written = readLines(out.path() + "run/products.csv").size();
    EXPECT_LT(written, 200);
    // Nothing is written after the stop.
    spin(300);
    EXPECT_EQ(readLines(out.path() + "run/products.csv").size(), written);
}

TEST(RuleRunner, ChecksRulesWithoutFetching)
{
    TempDir dir;
    dir.writeText("ok/Step.ini", "[Start]\nValue=1\n[ItemStart]\nElementName=a\n");
    const QString ok = dir.writeText("ok/Rules.ini", "[Rules]\nStep=%CurrentDir%\\Step.ini\n");
    // Two letters of the section name are swapped. The file is still valid INI, so this has to be
    // found by comparing the name with those the engine knows.
    dir.writeText("warn/Step.ini", "[Start]\nValue=1\n[ItemStrat]\nElementName=a\n");
    const QString warn = dir.writeText("warn/Rules.ini", "[Rules]\nStep=%CurrentDir%\\Step.ini\n");
    // No Missing.ini is written, so the step has no rule file.
    const QString error = dir.writeText("error/Rules.ini", "[Rules]\nStep=%CurrentDir%\\Missing.ini\n");
    dir.writeText("elsewhere/Step.ini", "[Start]\nValue=1\n[ItemStart]\nElementName=a\n");
    // The steps are fine, but the package lies outside the rule menu, where its Predefined cannot
    // pick it.
    const QString elsewhere = dir.writeText("elsewhere/Rules.ini", "[Options]\nPredefined=shop.example\n"
                                                                   "[Rules]\nStep=%CurrentDir%\\Step.ini\n");
    // The exit code grades the result: 0 for no problems, 1 for warnings, 2 for errors. The
    // findings are expected on stdout, not stderr.
    struct Case {
        QString rules;
        int code;
        const char *text;
    } cases[] = {
        {ok, 0, "No problems found."},
        {kDemoRules, 0, "No problems found."},
        {warn, 1, "warning: Step.ini [ItemStrat]: not a rule item the engine asks for \u2014 did you mean ItemStart?"},
        {error, 2, "error: Rules.ini [Rules]: step \"Step\": rule file not found"},
        {elsewhere, 1, "warning: Rules.ini [Options]: Predefined=shop.example picks nothing: the package is not in the "
                       "rule menu"},
    };
    for (const Case &c : cases) {
        const Outcome o = run({"--check-rules", c.rules});
        EXPECT_EQ(o.code, c.code) << o.out.toStdString();
        // fromUtf8 is needed because one expected text contains a dash outside Latin-1.
        EXPECT_TRUE(o.out.contains(QString::fromUtf8(c.text))) << o.out.toStdString();
    }
}

// --trace tells, per page, which rule item never fired and which of its
// conditions failed with the value the page had; --jsonl, --header and
// --fresh shape the files; the summary counts the lines written.
TEST(RuleRunner, TraceNamesTheFailingConditionAndFilesAreExact)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TempDir dir;
    // PrevText asks for "Catalogue", but the closest link has "top" before it, so the rule takes
    // nothing and the trace has a failed condition to report.
    dir.writeText("pkg/Links.ini", "[Start]\nValue=1\n"
                                   "[ItemStart]\nElementName=a\nAttriName=href\nPrevText=Catalogue\n"
                                   "[ItemTextStart]\nValue=1\n[TextGetEnd]\nValue=1\n");
    const QString rules = dir.writeText("pkg/Rules.ini", "[Rules]\nLinks=%CurrentDir%\\Links.ini\n"
                                                         "[Links]\nRuleType=3\nUseHead=0\nUseCookie=0\nSaveFile=links.csv\n");
    const QString out = dir.path() + "out";
    // The first six entries are the common arguments. The later runs take them with mid(0, 6),
    // which drops --trace, so new options belong after them.
    const QStringList args = {"--rules", rules, "--url", site.url("/index.html"), "--output", out, "--trace"};
    Outcome o = run(args);
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    const QString log = readText(out + "/trawlex-run.log");
    EXPECT_TRUE(log.contains(QStringLiteral("ItemStart: never fired in ")) &&
                log.contains(QStringLiteral("closest at token 6 \"/index.html\" <a>: ElementName=a \u2713, "
                                            "AttriName=href \u2713, PrevText=Catalogue \u2717 (was: top)")))
        << log.toStdString();
    // The leading semicolon ties the number to its start, so "10 lines" would not pass for "0
    // lines".
    EXPECT_TRUE(o.out.contains("; 0 lines written to 0 files.")) << o.out.toStdString();

    // Fixed rule: every link after the list's first is taken; exact files.
    dir.writeText("pkg/Links.ini", "[Start]\nElementName=ul\n[ItemStart]\nElementName=a\nAttriName=href\n"
                                   "[ItemTextStart]\nValue=1\n[TextGetEnd]\nValue=1\n");
    // The step file was overwritten under the same name, so the same arguments now run the
    // corrected rule.
    o = run(QStringList(args.mid(0, 6)) << "--header" << "--jsonl");
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    // Four links in two formats: 4 lines in links.csv and 4 in links.jsonl make 8.
    EXPECT_TRUE(o.out.contains("; 8 lines written to 2 files.")) << o.out.toStdString();
    // The header is not counted: the summary says 4 while the file holds 5 lines.
    EXPECT_TRUE(o.out.contains(QRegularExpression("links.csv +4 lines written"))) << o.out.toStdString();
    EXPECT_EQ(readLines(out + "/links.csv").value(0), u"\"Text\",\"Title\",\"Suppers\""_qs);
    // The JSON lines file gets no header, so its lines equal the links found.
    EXPECT_EQ(readLines(out + "/links.jsonl").size(), 4);

    // Again with --fresh: the old files are moved aside, the new ones hold this run only.
    qunsetenv("DISPLAY"); // no desktop: the dated folder, not the trash
    // The child inherits this process's environment, so the variables are removed here. They stay
    // unset for later tests in the same process.
    qunsetenv("WAYLAND_DISPLAY");
    o = run(QStringList(args.mid(0, 6)) << "--fresh");
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("Moved aside: ")) << o.out.toStdString();
    // Four lines and not five, because this run is made without --header. Had it appended to the
    // old file, there would be nine.
    EXPECT_EQ(readLines(out + "/links.csv").size(), 4);
    // The old file was moved away, and without --jsonl no new one is written.
    EXPECT_FALSE(QFileInfo::exists(out + "/links.jsonl"));
    const QStringList backups = QDir(out).entryList({"previous-*"}, QDir::Dirs);
    // Asserted, because front() below needs an entry.
    ASSERT_EQ(backups.size(), 1);
    // The header and four links of the previous run, unchanged.
    EXPECT_EQ(readLines(out + "/" + backups.front() + "/links.csv").size(), 5);
}

// The program folder's proxy list, site logins and page log apply to a rule
// run as they do to the main program's runs.
TEST(RuleRunner, UsesTheProxyListSiteLoginsAndPageLogOfItsFolder)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TempDir home;
    QString text = readText(kDemoRules);
    // The package is copied into the temporary program folder while its step files stay where they
    // are, so %CurrentDir% is replaced by their absolute folder.
    text.replace("%CurrentDir%", QFileInfo(kDemoRules).absolutePath(), Qt::CaseInsensitive);
    text.replace("[Categories]\n", "[Categories]\nOutputLog=1\n");
    const QString rules = home.writeText("Rules/Demo/Rules.ini", text);
    // The login is entered for host and port together, as they appear in the site's addresses.
    home.writeText("SiteList.csv", "\"" + QUrl(site.url("/")).authority() + "\",\"-1\",\"trawler\",\"pw\",\"0\"\r\n");
    // The port was free when picked and no proxy is started on it, so connections through this
    // list fail.
    home.writeText("ProxyList.txt", QStringLiteral("127.0.0.1:%1\n").arg(freeLoopbackPort()));
    const QString emptyPage = site.url("/files/cups-0020-manual.txt");

    struct Case {
        bool useProxy;
        const char *summary;
    };
    // With the dead proxy both start pages fail and lead nowhere, hence 2 pages. Without it the
    // usual 225 pages and the extra text page make 226.
    for (const Case &c : {Case{true, "2 pages read (2 failed), 0 found"},
                          Case{false, "226 pages read (0 failed), 8 found, 8 of 8 files downloaded"}}) {
        SCOPED_TRACE(c.useProxy ? "proxy list on, its proxy dead" : "proxy list off");
        // Rewritten for each case, while the rest of the program folder, including the page log,
        // is shared by both runs.
        home.writeText("settings.ini", QStringLiteral("[Default]\nUseProxyList=%1\n").arg(int(c.useProxy)));
        TempDir out;
        const Outcome o = run({"--rules", rules, "--url", site.url("/index.html"), emptyPage, "--app-dir", home.path(),
                               "--output", out.path()});
        // Even a run in which every page failed ends with 0; the failures show in the summary.
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
        EXPECT_TRUE(o.out.contains("Site logins: 1")) << o.out.toStdString();
        // Checks both directions: the line must appear with the proxy list on and be absent with
        // it off.
        EXPECT_EQ(o.out.contains("Proxy list on: 1 proxies"), c.useProxy) << o.out.toStdString();
        EXPECT_TRUE(o.out.contains(c.summary)) << o.out.toStdString();
    }
    // Only the page without categories is logged, and only once it was read.
    const QString pageLog = readText(home.path() + "logs.txt");
    // One line after two runs, so the run through the dead proxy, which never read the page, added
    // none.
    EXPECT_EQ(pageLog.count("\r\n"), 1) << pageLog.toStdString();
    EXPECT_TRUE(pageLog.contains("|" + emptyPage)) << pageLog.toStdString();
}

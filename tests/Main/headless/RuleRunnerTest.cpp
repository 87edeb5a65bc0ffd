// trawlex-run --rules as a child process: a whole run of the demo package
// over the demo shop, its refusals, a clean stop on SIGINT, the download
// settings of the command line, and a run killed again and again that goes
// on where it stood.

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "TestPorts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <QSet>

#include <csignal>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

// A copy of the demo shop whose eight manuals are 512 KiB of bytes each,
// so that downloads take a while under a speed limit.
struct BigManualShop {
    TempDir dir;
    QHash<QString, QByteArray> manuals;  // file name -> bytes

    BigManualShop()
    {
        QDirIterator it(kDemoSite, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString name = QDir(kDemoSite).relativeFilePath(from);
            QByteArray bytes = readFile(from);
            if (name.startsWith(QLatin1String("files/"))) {
                bytes.clear();
                quint32 x = quint32(qHash(name));
                while (bytes.size() < 512 * 1024) {
                    x = x * 1664525u + 1013904223u;
                    bytes.append(char(x >> 24));
                }
                manuals.insert(QFileInfo(name).fileName(), bytes);
            }
            dir.write(QStringLiteral("site/") + name, bytes);
        }
    }
    QString root() const { return dir.path() + QStringLiteral("site"); }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QStringList filesIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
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

// The download settings of the command line reach a rule run's downloads:
// under --limit-rate the manuals are far from done after a second (without
// it they take milliseconds on loopback), and the run stops cleanly.
TEST(RuleRunner, HonoursTheSpeedLimitOfTheCommandLine)
{
    BigManualShop shop;
    SiteServer site(shop.root());
    ASSERT_TRUE(site.start());
    TempDir out;
    QProcess process;
    process.start(runner(), {"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", out.path(),
                             "--limit-rate", "64k"});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return site.paths().filter("/files/").size() >= 1; }, 30000));
    spin(1500);
    EXPECT_EQ(process.state(), QProcess::Running) << "8 x 512 KiB at 64 KiB/s take a minute";
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(process.exitCode(), 130);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Stopped after")) << text.toStdString();
    EXPECT_FALSE(text.contains(", 8 of 8 files downloaded")) << text.toStdString();

    // The same run without the limit finishes (it goes on from the stop).
    const Outcome o = run({"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", out.path()});
    ASSERT_EQ(o.code, 0) << o.out.toStdString() << o.err.toStdString();
    for (auto it = shop.manuals.cbegin(); it != shop.manuals.cend(); ++it)
        EXPECT_EQ(BigManualShop::readFile(out.path() + it.key()), it.value()) << it.key().toStdString();
}

// A rule run killed with SIGKILL at several moments (while it reads pages
// and while it downloads) and run again each time goes on where it stood:
// in the end every step file holds the lines of a clean run, each once;
// pages read before a save are not read again; every manual is whole under
// its own name, with no copy and no part file left.
TEST(RuleRunner, AKilledRunGoesOnWhereItStood)
{
    BigManualShop shop;
    SiteServer site(shop.root());
    site.slowDown("/item/", 25);
    // Downloads begin only after the kills in the pages: a part file made
    // after the last save and before a kill is for the engine to find again.
    site.slowDown("/files/", 2000);
    ASSERT_TRUE(site.start());
    TempDir home;
    home.writeText("settings.ini", "[Default]\nAutoSaveInterval=1\n");
    TempDir clean, out;
    const QStringList args = {"--rules", kDemoRules, "--url", site.url("/index.html"), "--app-dir", home.path(),
                              "--limit-rate", "1M"};

    ASSERT_EQ(run(QStringList(args) << "--output" << clean.path() << "--no-downloads").code, 0);
    auto pagesRead = [&](qsizetype from) {
        QStringList pages;
        for (const QString &path : site.paths().mid(from))
            if (!path.startsWith("/files/"))
                pages << path;
        return pages;
    };
    const QStringList cleanPages = pagesRead(0);
    const int cleanRequests = site.requestCount();

    struct Kill {
        const char *when;
        std::function<bool()> due;
    };
    int base = 0;
    const Kill kills[] = {
        {"in the list pages", [&] { return site.requestCount() - base >= 12; }},
        {"in the product pages", [&] { return site.paths().mid(base).filter("/item/").size() >= 60; }},
        {"in the product pages again", [&] { return site.paths().mid(base).filter("/item/").size() >= 150; }},
        // Once the state holds every manual's file name and part file: a
        // rerun hands them back to the engine as they were.
        {"while downloading",
         [&] { return readText(out.path() + ".trawlex-run.trwx").count("resume=\"true\"") >= 8; }},
    };
    base = site.requestCount();
    for (const Kill &kill : kills) {
        SCOPED_TRACE(kill.when);
        QProcess process;
        process.start(runner(), QStringList(args) << "--output" << out.path());
        ASSERT_TRUE(process.waitForStarted(5000));
        const bool due = waitFor([&] { return kill.due() || process.state() == QProcess::NotRunning; }, 60000);
        ASSERT_TRUE(due && process.state() == QProcess::Running) << process.readAllStandardOutput().toStdString();
        ::kill(pid_t(process.processId()), SIGKILL);
        ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    }
    // The state holds the start URLs and the download list: the owner's only.
    QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    EXPECT_EQ(QFile::permissions(out.path() + ".trawlex-run.trwx") & ~(QFile::ReadUser | QFile::WriteUser), owner);
    const Outcome last = run(QStringList(args) << "--output" << out.path(), 120000);
    ASSERT_EQ(last.code, 0) << last.out.toStdString() << last.err.toStdString();
    EXPECT_TRUE(last.out.contains("going on where it stood")) << last.out.toStdString();

    QStringList stepFiles = filesIn(clean.path()).filter(".csv");
    ASSERT_EQ(stepFiles.size(), 5);
    for (const QString &name : stepFiles) {
        SCOPED_TRACE(name.toStdString());
        QStringList lines = readLines(out.path() + name);
        QStringList expected = readLines(clean.path() + name);
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()) << "a line written twice";
        lines.sort();
        expected.sort();
        EXPECT_EQ(lines, expected);
    }
    // Pages are read again only when they were read after the last save.
    const QStringList pages = pagesRead(cleanRequests);
    EXPECT_EQ(QSet<QString>(pages.begin(), pages.end()), QSet<QString>(cleanPages.begin(), cleanPages.end()));
    EXPECT_LT(pages.size(), cleanPages.size() + 4 * 40) << "the reruns went on, they did not start over";

    QStringList left = filesIn(out.path());
    left.removeAll("trawlex-run.log");
    left.removeAll("results.txt");
    for (const QString &csv : stepFiles)
        left.removeAll(csv);
    QStringList manuals = shop.manuals.keys();
    manuals.sort();
    EXPECT_EQ(left, manuals) << "no copies, no part files, no state left";
    for (auto it = shop.manuals.cbegin(); it != shop.manuals.cend(); ++it)
        EXPECT_EQ(QCryptographicHash::hash(BigManualShop::readFile(out.path() + it.key()), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256))
            << it.key().toStdString();
}

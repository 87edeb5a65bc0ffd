// trawlex-run --rules as a child process: a whole run of the demo package
// over the demo shop, its refusals, and a clean stop on SIGINT.

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

QString runner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run");
}

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

Outcome run(const QStringList &args, int ms = 60000)
{
    QProcess process;
    process.start(runner(), args);
    Outcome o;
    if (!process.waitForStarted(5000))
        return o;
    // The demo site is served by this process: keep its loop turning.
    waitFor([&] { return process.state() == QProcess::NotRunning; }, ms);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return o;
    }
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
    const Outcome o = run({"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", out.path() + "run"});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("Run complete")) << o.out.toStdString();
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
    const QString noSteps = dir.writeText("empty/Rules.ini", "[Options]\nDisplayName=Empty\n");
    const QString aFile = dir.writeText("file", "x");
    struct Case {
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {{"--rules", dir.path() + "missing/Rules.ini", "--url", "http://127.0.0.1:1/"}, "rule set not found"},
        {{"--rules", kDemoRules, "--output", dir.path() + "out"}, "no start URLs"},
        {{"--rules", kDemoRules, "--urls-file", dir.path() + "none.txt"}, "cannot read the URL file"},
        {{"--rules", kDemoRules, "--url", "http://127.0.0.1:1/", "--output", aFile + "/out"},
         "cannot create the output folder"},
        {{"--rules", noSteps, "--url", "http://127.0.0.1:1/"}, "lists no steps"},
        {{"--rules", kDemoRules, "--threads", "many"}, "--threads"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_TRUE(o.err.contains(QLatin1String(c.message))) << o.err.toStdString();
    }
}

TEST(RuleRunner, SigintStopsTheRunCleanly)
{
    SiteServer site(kDemoSite);
    site.slowDown("/item/", 40);
    ASSERT_TRUE(site.start());
    TempDir out;
    QProcess process;
    process.start(runner(), {"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", out.path() + "run",
                             "--no-downloads"});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return readLines(out.path() + "run/products.csv").size() >= 20; }, 30000));
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    const QString stdoutText = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(stdoutText.contains("Stopped after")) << stdoutText.toStdString();
    const qsizetype written = readLines(out.path() + "run/products.csv").size();
    EXPECT_LT(written, 200);
    // Nothing is written after the stop.
    spin(300);
    EXPECT_EQ(readLines(out.path() + "run/products.csv").size(), written);
}

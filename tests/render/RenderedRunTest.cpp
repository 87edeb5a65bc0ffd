// trawlex-run over pages whose lists exist only after their scripts ran:
// the same rule package finds nothing in the static HTML and every item
// once the step renders; Render=auto renders only the pages that need it;
// a run that renders stops promptly on SIGINT.

#include "RenderTestSupport.h"
#include "RunTestSupport.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

const QString kSite = QStringLiteral(TRAWLEX_TEST_DATA "/render/site");
const QString kItemsRule = QStringLiteral(TRAWLEX_TEST_DATA "/render/Items.ini");

QString runner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run");
}

// The test pages, a cookie-protected list whose cookie the site root
// sets, and a redirect into a folder whose pages link relatively.
void serveSite(TestHttpServer &server)
{
    server.http().set_mount_point("/", kSite.toStdString());
    server.http().Get("/", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Set-Cookie", "session=ok; Path=/");
        res.set_content("<html><body>root</body></html>", "text/html");
    });
    server.http().Get("/members.json", [](const httplib::Request &req, httplib::Response &res) {
        if (req.get_header_value("Cookie").find("session=ok") == std::string::npos) {
            res.status = 403;
            return;
        }
        res.set_content(R"(["c1","c2"])", "application/json");
    });
    server.http().Get("/moved", [](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("/sub/json.html");
    });
}

QString ruleSet(const TempDir &dir, const QString &stepKeys)
{
    // Links resolve as a browser resolves them (against the page's own
    // address after redirects).
    return dir.writeText("rules/Rules.ini", QStringLiteral("[Options]\nStandardLinks=1\n[Rules]\nItems=%1\n[Items]\n"
                                                           "%2\nRuleType=3\nUseHead=0\nUseCookie=0\nRetryCount=1\n"
                                                           "SaveFile=items.csv\n")
                                                .arg(kItemsRule, stepKeys));
}

struct Outcome {
    int code = -1;
    QString out;
    QString log;
    QStringList items; // the first field of each line of items.csv
};

Outcome runRules(const TempDir &dir, const QString &rules, const QStringList &urls)
{
    QStringList args{"--rules", rules, "--output", dir.path() + "out", "--fresh"};
    for (const QString &url : urls)
        args << "--url" << url;
    QProcess process;
    process.start(runner(), args);
    Outcome o;
    if (!process.waitForStarted(5000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return o;
    }
    o.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.log = readText(dir.path() + "out/trawlex-run.log");
    for (const QString &line : readLines(dir.path() + "out/items.csv"))
        o.items << line.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"'));
    return o;
}

QStringList expand(const TestHttpServer &server, const QStringList &paths)
{
    QStringList urls;
    for (const QString &path : paths)
        urls << server.url(path);
    return urls;
}

} // namespace

TEST(RenderedRun, ScriptBuiltListsAreFoundOnlyWhenRendered)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    serveSite(server);
    ASSERT_TRUE(server.start());
    struct Case {
        const char *name;
        const char *page;
        const char *stepKeys;
        QStringList items;
    };
    const QList<Case> cases{
        {"filled from a JSON request", "/json.html", "", {"/item/j1", "/item/j2", "/item/j3"}},
        {"a load-more button clicked late", "/more.html", "RenderWaitFor=li.loaded",
         {"/item/m1", "/item/m2", "/item/m3", "/item/m4"}},
        {"an endless list grown by scrolling", "/scroll.html", "RenderScroll=3",
         {"/item/e1", "/item/e5", "/item/e10", "/item/e15"}},
        {"a list behind the root's cookie", "/cookie.html", "UseCookie=1", {"/item/c1", "/item/c2"}},
        // Links resolve against where the redirect ended.
        {"a redirect into a folder", "/moved", "", {"/sub/item/j1", "/sub/item/j3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir plainDir;
        const Outcome plain = runRules(plainDir, ruleSet(plainDir, c.stepKeys), {server.url(c.page)});
        ASSERT_EQ(plain.code, 0) << plain.out.toStdString();
        EXPECT_TRUE(plain.items.isEmpty()) << plain.items.join(' ').toStdString();

        TempDir dir;
        const Outcome rendered =
            runRules(dir, ruleSet(dir, QStringLiteral("Render=1\n") + c.stepKeys), {server.url(c.page)});
        ASSERT_EQ(rendered.code, 0) << rendered.out.toStdString();
        for (const QString &item : c.items)
            EXPECT_TRUE(rendered.items.contains(server.url(item))) << item.toStdString() << " in "
                                                                   << rendered.items.join(' ').toStdString();
    }
    // The endless list gave all of its 15 items, no more.
    TempDir dir;
    const Outcome endless = runRules(dir, ruleSet(dir, "Render=1\nRenderScroll=5"), {server.url("/scroll.html")});
    EXPECT_EQ(endless.items.size(), 15) << endless.items.join(' ').toStdString();
}

TEST(RenderedRun, APageThatNeverSettlesIsTakenAtTheTimeLimit)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    serveSite(server);
    ASSERT_TRUE(server.start());
    TempDir dir;
    QElapsedTimer clock;
    clock.start();
    const Outcome o = runRules(dir, ruleSet(dir, "Render=1\nRenderTimeout=2"), {server.url("/never.html")});
    ASSERT_EQ(o.code, 0) << o.out.toStdString();
    EXPECT_EQ(o.items, QStringList{server.url("/item/n1")});
    EXPECT_TRUE(o.log.contains("page taken as it stood after 2 s (RenderTimeout)")) << o.log.toStdString();
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(RenderedRun, AutoRendersOnlyThePagesWhoseStaticHtmlGivesNothing)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    serveSite(server);
    ASSERT_TRUE(server.start());
    TempDir dir;
    const Outcome o =
        runRules(dir, ruleSet(dir, "Render=auto\nThreadCount=1"), expand(server, {"/static.html", "/json.html"}));
    ASSERT_EQ(o.code, 0) << o.out.toStdString();
    EXPECT_EQ(o.items, expand(server, {"/item/s1", "/item/s2", "/item/j1", "/item/j2", "/item/j3"}));
    // The static page was read once; the script page twice (static, then
    // rendered), and only the rendered one asked for its data.
    EXPECT_EQ(server.count("GET", "/static.html"), 1);
    EXPECT_EQ(server.count("GET", "/json.html"), 2);
    EXPECT_EQ(server.count("GET", "/data.json"), 1);
    EXPECT_TRUE(o.log.contains("Render=auto: nothing found in the static page, rendering it. Url: " +
                               server.url("/json.html")))
        << o.log.toStdString();
}

TEST(RenderedRun, AutoSettlesOnTheModeThatFindsItems)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    serveSite(server);
    ASSERT_TRUE(server.start());
    TempDir dir;
    QStringList pages;
    for (int i = 1; i <= 5; ++i)
        pages << QStringLiteral("/json.html?p=%1").arg(i);
    const Outcome o = runRules(dir, ruleSet(dir, "Render=auto\nThreadCount=1"), expand(server, pages));
    ASSERT_EQ(o.code, 0) << o.out.toStdString();
    EXPECT_TRUE(o.log.contains("Render=auto: step Items keeps to rendered pages (3 of 3 pages found items only "
                               "rendered)"))
        << o.log.toStdString();
    // Three pages were read statically first; the two after the choice
    // went to the browser engine at once.
    EXPECT_EQ(server.count("GET", "/json.html"), 3 * 2 + 2);
}

TEST(RenderedRun, SigintEndsARenderingRunPromptly)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    serveSite(server);
    ASSERT_TRUE(server.start());
    TempDir dir;
    QProcess process;
    process.start(runner(), {"--rules", ruleSet(dir, "Render=1\nRenderTimeout=120"), "--url",
                             server.url("/never.html"), "--output", dir.path() + "out"});
    ASSERT_TRUE(process.waitForStarted(5000));
    // The page is in the engine once its polling reaches the server.
    ASSERT_TRUE(waitFor([&] { return server.count("GET", "/data.json") > 0; }, 30000));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
}

// The renderer itself, in this process: a renderer process that dies is
// replaced and the page read again, the pool bound, site logins for HTTP
// authentication, images left alone, cookies and Referer, and a worker's
// wait that a stopped run ends at once, the page with it.

#include "render/TyaWebRenderer.h"

#include "RenderTestSupport.h"
#include "RunTestSupport.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include "core/base/TyaSyncHandOver.h"


#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

std::optional<TyaRenderResult> render(TyaWebRenderer &renderer, TyaRenderRequest request, int ms = 30000)
{
    std::optional<TyaRenderResult> got;
    renderer.Start(request, [&got](const TyaRenderResult &result) { got = result; });
    waitFor([&] { return got.has_value(); }, ms);
    return got;
}

TyaRenderRequest requestFor(const QString &url)
{
    TyaRenderRequest request;
    request.Url = url;
    request.QuietMs = 200;
    request.TimeoutMs = 15000;
    return request;
}

void servePage(TestHttpServer &server, const char *path, const char *html)
{
    server.http().Get(path, [html](const httplib::Request &, httplib::Response &res) {
        res.set_content(html, "text/html");
    });
}

} // namespace

TEST(TyaWebRenderer, ACrashedRendererIsReplacedAndThePageTriedAgain)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    servePage(server, "/ok.html", "<html><body><p id=x></p><script>x.textContent='after'</script></body></html>");
    ASSERT_TRUE(server.start());
    TyaWebRenderer renderer;
    // chrome://crash ends the renderer process each time it is loaded.
    const auto crashed = render(renderer, requestFor("chrome://crash"));
    ASSERT_TRUE(crashed.has_value());
    if (crashed->Ok)
        GTEST_SKIP() << "chrome://crash does not end the renderer process in this engine build";
    EXPECT_TRUE(crashed->Error.contains("renderer process ended abnormally")) << crashed->Error.toStdString();
    EXPECT_EQ(renderer.Restarts(), 1);
    // The next page gets a working renderer.
    const auto ok = render(renderer, requestFor(server.url("/ok.html")));
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->Ok) << ok->Error.toStdString();
    EXPECT_TRUE(ok->Html.contains("<p id=\"x\">after</p>")) << ok->Html.toStdString();
}

TEST(TyaWebRenderer, PagesBeyondThePoolWaitTheirTurn)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    servePage(server, "/p.html", "<html><body>page</body></html>");
    ASSERT_TRUE(server.start());
    TyaWebRenderer renderer;
    int done = 0;
    int most = 0;
    for (int i = 0; i < 5; ++i) {
        TyaRenderRequest request = requestFor(server.url(QStringLiteral("/p.html?%1").arg(i)));
        request.MaxPages = 2;
        renderer.Start(request, [&](const TyaRenderResult &result) {
            EXPECT_TRUE(result.Ok) << result.Error.toStdString();
            ++done;
        });
    }
    waitFor([&] {
        most = qMax(most, renderer.Active());
        return done == 5;
    }, 60000);
    EXPECT_EQ(done, 5);
    EXPECT_EQ(most, 2);
}

TEST(TyaWebRenderer, AnswersHttpLoginsFromTheSiteListAndSkipsImages)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    server.http().Get("/private.html", [](const httplib::Request &req, httplib::Response &res) {
        // "user:secret"
        if (req.get_header_value("Authorization") != "Basic dXNlcjpzZWNyZXQ=") {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"test\"");
            return;
        }
        res.set_content("<html><body><img src='/pic.png'><b>inside</b></body></html>", "text/html");
    });
    server.http().Get("/pic.png", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("x", "image/png");
    });
    ASSERT_TRUE(server.start());
    TestAppDir app;
    // A site is its host and port.
    app.dir().writeText("SiteList.csv",
                        QStringLiteral("\"127.0.0.1:%1\",\"1\",\"user\",\"secret\",\"0\"\r\n").arg(server.port()));
    TyaWebRenderer renderer;
    const auto page = render(renderer, requestFor(server.url("/private.html")));
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->Ok) << page->Error.toStdString();
    EXPECT_TRUE(page->Html.contains("<b>inside</b>")) << page->Html.toStdString();
    EXPECT_EQ(server.count("GET", "/pic.png"), 0);
}

TEST(TyaWebRenderer, AStoppedRunEndsTheWorkersWaitAtOnce)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    servePage(server, "/busy.html",
              "<html><body><script>setInterval(() => fetch('/busy.html?' + Date.now()), 50)</script></body></html>");
    ASSERT_TRUE(server.start());
    TyaWebRenderer renderer;
    QObject target;
    const auto handOver = TyaSyncHandOver::Create(&target);
    TyaRenderRequest request = requestFor(server.url("/busy.html"));
    request.TimeoutMs = 120000;
    std::atomic<bool> ended{false};
    TyaRenderResult result;
    std::thread worker([&] {
        result = yRenderPage(renderer, *handOver, request);
        ended = true;
    });
    waitFor([&] { return server.count("GET", "/busy.html") > 2 || ended.load(); }, 30000);
    ASSERT_FALSE(ended.load()) << result.Error.toStdString();
    ASSERT_GT(server.count("GET", "/busy.html"), 2);
    QElapsedTimer clock;
    clock.start();
    handOver->Abandon();
    waitFor([&] { return ended.load(); }, 5000);
    worker.join();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error, "The run was stopped");
    // The engine lets go of the page too.
    EXPECT_TRUE(waitFor([&] { return renderer.Active() == 0; }, 2000));
}

TEST(TyaWebRenderer, TheVisitsCookiesAndRefererReachThePageAndItsRequests)
{
    RENDER_TEST_GUARD();
    TestHttpServer server;
    servePage(server, "/list.html",
              "<html><body><ul></ul><script>fetch('/list.json').then(r => r.text()).then(t => "
              "document.querySelector('ul').innerHTML = t)</script></body></html>");
    server.http().Get("/list.json", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.get_header_value("Cookie").find("session=ok") != std::string::npos ? "<li>in</li>"
                                                                                               : "<li>out</li>",
                        "text/plain");
    });
    ASSERT_TRUE(server.start());
    TyaWebRenderer renderer;
    TyaRenderRequest request = requestFor(server.url("/list.html"));
    request.Cookies = QStringLiteral("session=ok; theme=dark");
    request.CookieHost = server.baseUrl();
    request.Referer = server.baseUrl();
    const auto page = render(renderer, request);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->Html.contains("<li>in</li>")) << page->Html.toStdString();
    bool refererSent = false;
    for (const TestHttpServer::Seen &seen : server.requests())
        if (seen.path == "/list.html")
            refererSent = seen.header("Referer").startsWith(server.baseUrl());
    EXPECT_TRUE(refererSent);
}


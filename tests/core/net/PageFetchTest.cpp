// Page fetching against a real in-process HTTP(S) server: retries, the HEAD
// check, cookies, redirects, markers, sizes and dates.
#include "core/net/TyaHttpError.h"
#include "core/net/TyaIdHttp.h"
#include "core/net/TyaPageCookies.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"
#include "core/base/yHttpSettings.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"
#include "TestRawServer.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using httplib::Request;
using httplib::Response;

// The user agent is what the first test expects the server to receive. The text ends with a line
// break so that the HTTPS test can append a CAFile line that still belongs to [Default].
const QString kSettings = QStringLiteral("[Default]\nReadTimeOut=1500\nConnectTimeOut=3000\nUserAgent=TrawlexTest/1\n");

class PageFetch : public ::testing::Test
{
protected:
    // The proxy manager and the cookie store are process-wide. A proxy left in the list would send
    // requests elsewhere, and kept cookies would save the root visit that several tests count.
    void SetUp() override
    {
        yGetProxyManager()->Clear();
        yGetProxyManager()->SetEnabled(false);
        TyaPageCookies::Instance().Clear();
    }
    // Starts the server once the test has registered its handlers. A failed ASSERT leaves this
    // helper but not the calling test body, which still ends up marked as failed.
    void serve() { ASSERT_TRUE(server.start()); }
    QString url(const QString &path) const { return server.url(path); }

    TestAppDir app{kSettings};
    TestHttpServer server;
    LogCapture log;
};

// Returns the code carried by TyaHttpError, or 0 when the call ends normally; other exception
// types pass through. A failure without an HTTP answer stays apart from success, since the HTTPS
// test gets -1 for it.
int statusOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const TyaHttpError &e) {
        return e.StatusCode();
    }
    return 0;
}

} // namespace

TEST_F(PageFetch, FetchesPageWithSettingsRefererAndReusedConnection)
{
    server.http().Get("/dir/page.html", [](const Request &, Response &res) {
        // The literal is split after \x9F because a hex escape takes in the hex digits that follow
        // it, and the e of Grüße would be one.
        res.set_content("<html>Gr\xC3\xBC\xC3\x9F" "e</html>", "text/html; charset=utf-8");
    });
    serve();
    const QString page = url("/dir/page.html");
    // With the third argument set, the request carries a Referer; the fifth turns on the check for
    // text. The fourth is the number of further attempts, 0 here, so two calls must show up as two
    // requests.
    EXPECT_EQ(yGetHtml(page, false, true, 0, true, true), QString::fromUtf8("<html>Grüße</html>"));
    EXPECT_EQ(yGetHtml(page, false, true, 0, true, true), QString::fromUtf8("<html>Grüße</html>"));

    const QList<TestHttpServer::Seen> seen = server.requests();
    ASSERT_EQ(seen.size(), 2); // one GET each: the text check reads the GET's own headers
    for (const auto &request : seen) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Referer"), server.baseUrl());
        EXPECT_EQ(request.header("User-Agent"), "TrawlexTest/1");
        // One connection serves both fetches.
        EXPECT_EQ(request.remotePort, seen.first().remotePort);
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

// An empty body counts as a failed attempt but not as an error: yGetHtml uses up its retries, logs
// them and then returns an empty string instead of throwing.
TEST_F(PageFetch, EmptyPageIsTriedAgainWithRetryLinesInnermostFirst)
{
    server.http().Get("/empty", [](const Request &, Response &res) { res.set_content("", "text/html"); });
    serve();
    const QString page = url("/empty");
    EXPECT_EQ(yGetHtml(page, false, false, 3, false, true), "");
    EXPECT_EQ(server.count("GET", "/empty"), 4);
    EXPECT_EQ(log.lines(), (QStringList{
                               "Retry TyaIdHttp.Get. Url:" + page + "|RetryCount: 0",
                               "Retry TyaIdHttp.Get. Url:" + page + "|RetryCount: 1",
                               "Retry TyaIdHttp.Get. Url:" + page + "|RetryCount: 2",
                               "Warning! yGetHtml return Empty. Url: " + page,
                           }));
}

// The check for text is made on the GET's own headers: one request per
// page, and content that is not text is stopped before its body.
TEST_F(PageFetch, HeadCheck)
{
    server.http().Get("/photo", [](const Request &, Response &res) {
        res.set_content(std::string(4 * 1024 * 1024, 'J'), "image/jpeg");
    });
    server.http().Get("/page", [](const Request &, Response &res) { res.set_content("page body", "text/html"); });
    server.http().Get("/missing", [](const Request &, Response &res) { res.status = 404; });
    serve();

    // Not text: nothing taken, nothing retried.
    EXPECT_EQ(yGetHtml(url("/photo"), false, false, 3, true, true), "");
    // Three retries are allowed, and an empty text page would use them up and be asked for four
    // times. A page refused for its type is asked for once.
    EXPECT_EQ(server.count("GET", "/photo"), 1);
    EXPECT_EQ(log.lines(), QStringList{"Warning! yGetHtml return Empty. Url: " + url("/photo")});

    EXPECT_EQ(yGetHtml(url("/page"), false, false, 3, true, true), "page body");
    EXPECT_EQ(server.count("GET", "/page"), 1);

    // 404 fails the fetch at once.
    EXPECT_EQ(statusOf([&] { yGetHtml(url("/missing"), false, false, 3, true, true); }), 404);
    EXPECT_EQ(server.count("GET", "/missing"), 1);
    for (const TestHttpServer::Seen &seen : server.requests())
        EXPECT_EQ(seen.method, "GET") << seen.path.toStdString();
}

// Separates answers that get another attempt from those that do not: with a retry count of 3, the
// two 4xx codes raise after one request and the two 5xx codes after 1 + 3 = 4.
TEST_F(PageFetch, ErrorStatusesRaiseAfterTheRightNumberOfAttempts)
{
    for (int status : {400, 404, 500, 503})
        server.http().Get("/status/" + std::to_string(status),
                          [status](const Request &, Response &res) { res.status = status; });
    serve();
    struct Case { int status; int attempts; } cases[] = {{400, 1}, {404, 1}, {500, 4}, {503, 4}};
    for (const Case &c : cases) {
        const QString path = QStringLiteral("/status/%1").arg(c.status);
        try {
            yGetHtml(url(path), false, false, 3, false, true);
            ADD_FAILURE() << "no exception for " << c.status;
        } catch (const TyaHttpError &e) {
            EXPECT_EQ(e.StatusCode(), c.status);
            EXPECT_TRUE(e.Message().contains(QString::number(c.status))) << e.what();
        }
        EXPECT_EQ(server.count("GET", path), c.attempts) << c.status;
    }
    // Raised attempts write no retry lines.
    EXPECT_TRUE(log.linesStartingWith("Retry").isEmpty());
}

// Before the page, the host's root is requested, its redirect is followed, and the cookies set by
// both answers go out with the page request. The handler of /page echoes the Cookie header, so the
// returned text shows what was sent.
TEST_F(PageFetch, CookieVisitCollectsRootCookiesAndFetchesThePageItself)
{
    server.http().Get("/", [](const Request &, Response &res) {
        res.set_header("Set-Cookie", "a=1; path=/");
        res.set_redirect("/welcome");
    });
    server.http().Get("/welcome", [](const Request &, Response &res) {
        // Without a path attribute the cookie gets the default path of /welcome, which is /, so it
        // applies to /page as well.
        res.set_header("Set-Cookie", "b=2");
        res.set_content("welcome", "text/html");
    });
    server.http().Get("/page", [](const Request &req, Response &res) {
        res.set_content("cookies:" + req.get_header_value("Cookie"), "text/html");
    });
    serve();

    const QString page = yGetHtml(url("/page"), true, false, 0, false, true);
    ASSERT_TRUE(page.startsWith("cookies:")) << page.toStdString();
    EXPECT_TRUE(page.contains("a=1")) << page.toStdString();
    EXPECT_TRUE(page.contains("b=2")) << page.toStdString();
    EXPECT_EQ(server.count("GET", "/"), 1);
    EXPECT_EQ(server.count("GET", "/page"), 1);

    // Without the cookie option nothing is sent.
    EXPECT_EQ(yGetHtml(url("/page"), false, false, 0, false, true), "cookies:");

    // The host's other pages get the kept cookies without a visit of their
    // own; a run starts afresh.
    const QString again = yGetHtml(url("/page"), true, false, 0, true, true);
    EXPECT_TRUE(again.contains("a=1") && again.contains("b=2")) << again.toStdString();
    EXPECT_EQ(server.count("GET", "/"), 1);
    TyaPageCookies::Instance().Clear();
    yGetHtml(url("/page"), true, false, 0, true, true);
    EXPECT_EQ(server.count("GET", "/"), 2);
}

// Pages of one host fetched at once with the default options: one request
// each, plus a single cookie visit; a 403 with the kept cookies visits again.
TEST_F(PageFetch, OneRequestPerPageAndOneCookieVisitPerHost)
{
    std::atomic<int> refused{1};
    server.http().Get("/", [](const Request &, Response &res) {
        res.set_header("Set-Cookie", "s=1");
        res.set_content("root", "text/html");
    });
    server.http().Get(R"(/p/(\d+))", [&refused](const Request &req, Response &res) {
        // fetch_sub returns the value from before the subtraction: the first request for page 7
        // gets 1 and is refused, the second gets 0 and is served. The other pages stop at the
        // first half of the condition and leave the counter alone.
        if (req.matches[1] == "7" && refused.fetch_sub(1) > 0) {
            res.status = 403;
            return;
        }
        res.set_content("page " + std::string(req.matches[1]), "text/html");
    });
    serve();
    std::vector<std::thread> threads;
    std::atomic<int> fetched{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            if (yGetHtml(url(QStringLiteral("/p/%1").arg(i)), true, true, 3, true, true) == QStringLiteral("page %1").arg(i))
                ++fetched;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(fetched, 8);
    // Page 7 was refused once: its second attempt visited the root again.
    EXPECT_EQ(server.count("GET", "/"), 2);
    EXPECT_EQ(server.count("HEAD", "/"), 0);
    // Two root visits, eight pages served and one refusal of page 7 make 11 requests, so nothing
    // else was asked of the server.
    EXPECT_EQ(int(server.requests().size()), 2 + 8 + 1);
}

// Pages of a thread share its client, not their cookies: each page starts
// with the visit's cookies only, as with a client of its own.
TEST_F(PageFetch, CookiesOfOnePageDoNotReachTheNext)
{
    server.http().Get("/", [](const Request &, Response &res) {
        res.set_header("Set-Cookie", "s=1");
        res.set_content("root", "text/html");
    });
    server.http().Get("/set", [](const Request &, Response &res) {
        res.set_header("Set-Cookie", "leak=1");
        res.set_content("set", "text/html");
    });
    server.http().Get("/echo", [](const Request &req, Response &res) {
        res.set_content("cookies: " + req.get_header_value("Cookie"), "text/html");
    });
    serve();
    EXPECT_EQ(yGetHtml(url("/set"), true, false, 0, false, true), "set");
    // The comparison is exact: s=1 from the visit is expected, and leak=1 from the page before
    // would make it fail.
    EXPECT_EQ(yGetHtml(url("/echo"), true, false, 0, false, true), "cookies: s=1");
    // Without cookies nothing is sent, after pages with them too.
    EXPECT_EQ(yGetHtml(url("/echo"), false, false, 0, false, true), "cookies: ");
    EXPECT_EQ(yGetHtml(url("/echo"), true, false, 0, false, true), "cookies: s=1");
}

// A failed visit costs the cookies, not the page: the root's 500 is caught and logged, and the
// page is then requested as usual.
TEST_F(PageFetch, FailedCookieVisitIsLoggedAndThePageStillFetched)
{
    server.http().Get("/", [](const Request &, Response &res) { res.status = 500; });
    server.http().Get("/page", [](const Request &, Response &res) { res.set_content("page", "text/html"); });
    serve();
    EXPECT_EQ(yGetHtml(url("/page"), true, false, 0, false, true), "page");
    const QStringList lines = log.linesStartingWith("GetCookie Error: ");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("500"));
}

// Uses TyaIdHttp directly, since Host() and RedirectUrl() show where the client ended up. The last
// constructor argument decides whether a redirect is followed.
TEST_F(PageFetch, RedirectsMoveTheHostAndCanBeSwitchedOff)
{
    TestHttpServer other;
    other.http().Get("/target", [](const Request &, Response &res) { res.set_content("moved here", "text/html"); });
    ASSERT_TRUE(other.start());
    const std::string target = other.url("/target").toStdString();
    server.http().Get("/old", [target](const Request &, Response &res) { res.set_redirect(target); });
    serve();

    TyaIdHttp followed(url("/old"), false, false, false, true);
    EXPECT_EQ(followed.Host(), server.baseUrl());
    EXPECT_EQ(followed.Get(0), "moved here");
    EXPECT_EQ(followed.RedirectUrl(), other.url("/target"));
    EXPECT_EQ(followed.Host(), other.baseUrl());

    TyaIdHttp kept(url("/old"), false, false, false, false);
    EXPECT_EQ(kept.Get(0), "");
    EXPECT_EQ(kept.RedirectUrl(), "");
    EXPECT_EQ(other.count("GET", "/target"), 1);
}

TEST_F(PageFetch, GetFinalFileUrlTakesTheUrlAfterAMarker)
{
    server.http().Get("/links", [](const Request &, Response &res) {
        res.set_content("<p>intro</p>\nsrc=x.zip\n  <a href=y.zip;>\r\nhref='z.zip', more\nhref=\"q.zip\" x\n", "text/html");
    });
    server.http().Get("/missing", [](const Request &, Response &res) { res.status = 404; });
    serve();
    const QString page = url("/links");
    // Index 0 gives x.zip although href= is listed first: the place in the page decides, not the
    // order of the markers. With href= alone, src=x.zip is not counted and y.zip becomes number 0.
    // An index of -1 gives the same result as 0.
    struct Case { QString sign; int index; QString expected; } cases[] = {
        {"href=&&src=", 0, "x.zip"},
        {"href=&&src=", 1, "y.zip"},
        {"href=&&src=", 2, "z.zip"},
        {"href=&&src=", 3, "q.zip"},
        {"href=&&src=", -1, "x.zip"},
        {"href=", 0, "y.zip"},
        {"&&href=", 0, "y.zip"}, // an empty marker never matches
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetFinalFileUrl(page, c.sign, false, false, 0, c.index), c.expected)
            << c.sign.toStdString() << " " << c.index;
    EXPECT_TRUE(log.lines().isEmpty());

    EXPECT_EQ(GetFinalFileUrl(page, "href=", false, false, 0, 5), "");
    EXPECT_EQ(log.lines(), QStringList{"Not Found! GetFinalFileUrl. Url: " + page + "|Sign: href="});

    log.clear();
    const QString missing = url("/missing");
    // Unlike yGetHtml, this function does not pass the 404 on: it logs the error and returns an
    // empty string, as for a page without the marker.
    EXPECT_EQ(GetFinalFileUrl(missing, "href=", false, false, 2, 0), "");
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Error! GetFinalFileUrl. Url: " + missing + "|Sign: href=");
    EXPECT_TRUE(lines[1].contains("404"));
    EXPECT_EQ(lines[2], "Not Found! GetFinalFileUrl. Url: " + missing + "|Sign: href=");

    log.clear();
    EXPECT_EQ(GetFinalFileUrl("  ", "href=", false, false, 0, 0), "");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(PageFetch, SizeAndDateOfAFile)
{
    server.http().Get("/file.bin", [](const Request &, Response &res) {
        res.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
        res.set_content(std::string(2048, 'x'), "application/octet-stream");
    });
    server.http().Get("/gone.bin", [](const Request &, Response &res) { res.status = 404; });
    serve();
    // A raw reply is used because the answer has to lack both Content-Length and Last-Modified.
    TestRawServer bare(TestRawServer::reply("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n"));
    ASSERT_TRUE(bare.start());
    const QString bareUrl = QStringLiteral("http://127.0.0.1:%1/file.zip").arg(bare.port());

    EXPECT_DOUBLE_EQ(yURLGetSize(url("/file.bin"), false, false), 2.0);
    EXPECT_EQ(server.count("GET", "/file.bin"), 0);
    const QDateTime local = QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC).toLocalTime();
    // The result is a count of days in which 1970-01-01 is 25569. Adding the UTC offset to the
    // epoch seconds gives the local wall clock. At an offset of 0 this is 784111777 / 86400 =
    // 9075.3678 days, so 34644.3678; the fraction is 08:49:37.
    const double expected = 25569.0 + double(local.toSecsSinceEpoch() + local.offsetFromUtc()) / 86400.0;
    EXPECT_NEAR(yURLGetTime(url("/file.bin"), false, false), expected, 1e-6);

    // An unknown length is -1 byte, and it goes through the same division by 1024 as a real size.
    // Callers therefore have to test for a negative size, not for -1.
    EXPECT_DOUBLE_EQ(yURLGetSize(bareUrl, false, false), -1.0 / 1024.0);
    EXPECT_EQ(yURLGetTime(bareUrl, false, false), 0.0);
    EXPECT_TRUE(log.lines().isEmpty());

    EXPECT_LT(yURLGetSize(url("/gone.bin"), false, false), 0.0);
    EXPECT_EQ(yURLGetTime(url("/gone.bin"), false, false), 0.0);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("yURLGetSize error. Url: " + url("/gone.bin") + "|Error:"));
    EXPECT_TRUE(lines[0].contains("404"));
    EXPECT_TRUE(lines[1].startsWith("yURLGetTime error. Url: " + url("/gone.bin") + "|Error:"));
}

TEST_F(PageFetch, PagesThatAreNotUtf8UseTheirDeclaredCharset)
{
    const std::string cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2"; // "Привет" in windows-1251
    server.http().Get("/header", [cyrillic](const Request &, Response &res) {
        res.set_content(cyrillic, "text/html; charset=windows-1251");
    });
    server.http().Get("/meta", [cyrillic](const Request &, Response &res) {
        res.set_content("<html><head><meta charset=\"windows-1251\"></head>" + cyrillic, "text/html");
    });
    // The byte F0 tells the charsets apart: it is П in koi8-r but р in windows-1251.
    server.http().Get("/http-equiv", [cyrillic](const Request &, Response &res) {
        res.set_content("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">\xf0", "text/html");
    });
    // A lone E9 byte at the end is not valid UTF-8, so the page cannot be taken as such and the
    // fallback applies.
    server.http().Get("/legacy", [](const Request &, Response &res) { res.set_content("caf\xe9", "text/html"); });
    server.http().Get("/bom", [](const Request &, Response &res) { res.set_content("\xEF\xBB\xBFok", "text/html"); });
    serve();
    struct Case { QString path; QString expected; } cases[] = {
        {"/header", QString::fromUtf8("Привет")},
        {"/meta", QString::fromUtf8("<html><head><meta charset=\"windows-1251\"></head>Привет")},
        {"/http-equiv", QString::fromUtf8("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">П")},
        {"/legacy", QString::fromUtf8("café")}, // windows-1252 without a CodePage setting
        {"/bom", "ok"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yGetHtml(url(c.path), false, false, 0, false, true), c.expected) << c.path.toStdString();
}

TEST_F(PageFetch, HttpsPagesAreFetchedWithVerifiedCertificates)
{
    TestHttpServer secure(true);
    secure.http().Get("/secure", [](const Request &, Response &res) { res.set_content("secret page", "text/html"); });
    ASSERT_TRUE(secure.start());

    // The self-signed certificate is not trusted by the system's store.
    EXPECT_EQ(statusOf([&] { yGetHtml(secure.url("/secure"), false, false, 0, true, true); }), -1);
    // The TLS handshake fails before a request is sent, so the server has not seen the page being
    // asked for. The -1 above stands for a failure without an HTTP status.
    EXPECT_EQ(secure.count("GET", "/secure"), 0);

    // The settings are rewritten while the process runs, and the next fetch has to pick up the
    // certificate named by CAFile.
    app.writeSettings(kSettings + "CAFile=" + secure.caFile() + "\n");
    EXPECT_EQ(yGetHtml(secure.url("/secure"), false, false, 0, true, true), "secret page");
}

TEST_F(PageFetch, SeveralThreadsFetchAtOnce)
{
    server.http().Get(R"(/n/(\d+))", [](const Request &req, Response &res) {
        res.set_content("page " + req.matches[1].str(), "text/html");
    });
    serve();
    std::atomic<int> wrong{0};
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t)
        threads.append(QThread::create([&, t] {
            for (int i = 0; i < 10; ++i) {
                // A number that no other request uses: thread 3 asks for 300 to 309. An answer
                // that reaches the wrong thread is noticed by its number.
                const int n = t * 100 + i;
                try {
                    if (yGetHtml(url(QStringLiteral("/n/%1").arg(n)), true, true, 1, true, true)
                        != QStringLiteral("page %1").arg(n))
                        ++wrong;
                } catch (...) {
                    // An exception counts as a wrong page; leaving the thread function with it
                    // would end the whole process.
                    ++wrong;
                }
            }
        }));
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        // Deleting a QThread that is still running aborts the program, hence the wait first.
        t->wait();
        delete t;
    }
    EXPECT_EQ(wrong.load(), 0);
}

// A page that never ends, or never stops trickling, fails with a message
// that says which limit it hit, at its first attempt, within its limit.
TEST_F(PageFetch, EndlessPagesStopAtTheirSizeAndTimeLimits)
{
    server.http().Get("/endless", [](const Request &, Response &res) {
        // The provider is called again for as long as it returns true and does not end the sink,
        // so this page has no end of its own.
        res.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink &sink) {
            static const std::string block(64 * 1024, 'x');
            return sink.write(block.data(), block.size());
        });
    });
    server.http().Get("/trickle", [this](const Request &, Response &res) {
        res.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink &sink) {
            server.stall(20);
            return sink.write("<p>x</p>", 8);
        });
    });
    serve();
    // Each case sets one limit and gives 0 for the other. For /trickle the 0 cannot mean zero
    // bytes, or the page would fail for its size instead of its time. The 1048576 in the first
    // message is 1024 * 1024.
    struct Case {
        const char *path;
        qint64 maxBytes;
        int seconds;
        const char *message;
    } cases[] = {
        {"/endless", 1024 * 1024, 0, "The page is larger than 1048576 bytes (MaxPageSize)"},
        {"/trickle", 0, 1, "The page took longer than 1 s to fetch (PageTimeLimit)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ySetPageLimits(c.maxBytes, c.seconds);
        QString message;
        try {
            yGetHtml(url(QString::fromLatin1(c.path)), false, false, 3, false, true);
        } catch (const TyaHttpError &e) {
            message = e.Message();
        }
        // The limits outlive the fetch, so they are given back before the checks and before the
        // next case or test.
        ySetPageLimits(-1, -1);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        EXPECT_EQ(server.count(QStringLiteral("GET"), QString::fromLatin1(c.path)), 1);
    }
}

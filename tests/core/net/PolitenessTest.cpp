// Politeness of page fetching against a real in-process server: robots.txt,
// Crawl-delay, Retry-After and the per-host cap of pages in flight.
#include "core/net/TyaHostGate.h"
#include "core/net/TyaHttpError.h"
#include "core/net/TyaPageCookies.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using httplib::Request;
using httplib::Response;
using Clock = std::chrono::steady_clock;

class Politeness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->Clear();
        yGetProxyManager()->SetEnabled(false);
        TyaPageCookies::Instance().Clear();
    }
    // The host gate is process-wide; without this reset the delays and caps of one test would slow
    // or change the tests that run after it.
    void TearDown() override { TyaHostGate::Instance().Configure({}); }
    QString url(const QString &path) const { return server.url(path); }

    TestAppDir app{QStringLiteral("[Default]\nReadTimeOut=5000\nUserAgent=Mozilla/5.0 (compatible; TrawlexTest/1)\n")};
    TestHttpServer server;
    LogCapture log;
};

// Makes the outcome one comparable string: the page, or the message after "error: ". It is also
// called from threads, where an exception must not escape.
QString fetch(const QString &url)
{
    try {
        return yGetHtml(url, false, false, 2, false, true);
    } catch (const TyaHttpError &e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

} // namespace

TEST(RobotsRules, GroupsAndLongestMatch)
{
    const QString text = QStringLiteral("# comment\nUser-agent: *\nDisallow: /private\nAllow: /private/open\n"
                                        "Disallow: /*.pdf$\n\nUser-agent: OtherBot\nUser-agent: trawlextest\n"
                                        "Disallow: /\nAllow: /docs/\nCrawl-delay: 1.5\n");
    const TyaRobotsRules any = TyaRobotsRules::Parse(text, u"Mozilla/5.0 (compatible; SomeBot/2)"_qs);
    // The named group is found by its token inside the user agent, regardless of case, and it
    // replaces the * group. SomeBot is named nowhere and gets the * rules.
    const TyaRobotsRules ours = TyaRobotsRules::Parse(text, u"Mozilla/5.0 (compatible; TrawlexTest/1)"_qs);
    // /private/open/x is allowed because Allow: /private/open is a longer match than Disallow:
    // /private. The $ ties the pattern to the end, so /a/b.pdf is refused and /a/b.pdf?x is not.
    struct Case { const TyaRobotsRules *rules; const char *path; bool allowed; } cases[] = {
        {&any, "/", true},
        {&any, "/private", false},
        {&any, "/private/x?a=1", false},
        {&any, "/private/open/x", true},
        {&any, "/a/b.pdf", false},
        {&any, "/a/b.pdf?x", true},
        {&ours, "/index.html", false},
        {&ours, "/docs/a.html", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rules->Allows(QString::fromLatin1(c.path)), c.allowed) << c.path;
    // The delay belongs to its group: 1.5 s becomes 1500 ms for ours, while the * group has none.
    EXPECT_EQ(ours.CrawlDelayMs, 1500);
    EXPECT_EQ(any.CrawlDelayMs, 0);
}

TEST_F(Politeness, RobotsTxtRefusesPagesAndSpacesTheRest)
{
    std::mutex lock;
    std::vector<Clock::time_point> times;
    server.http().Get("/robots.txt", [](const Request &, Response &res) {
        res.set_content("User-agent: *\nDisallow: /private\nCrawl-delay: 0.3\n", "text/plain");
    });
    server.http().Get(R"(/(public|private)/(\d+))", [&](const Request &req, Response &res) {
        {
            std::lock_guard<std::mutex> guard(lock);
            times.push_back(Clock::now());
        }
        res.set_content("page " + std::string(req.matches[2]), "text/html");
    });
    ASSERT_TRUE(server.start());
    // The third value turns robots.txt on. The other tests here use the first for the cap and the
    // fourth for Retry-After.
    TyaHostGate::Instance().Configure({0, 0, true, false});

    EXPECT_EQ(fetch(url("/public/1")), "page 1");
    EXPECT_EQ(fetch(url("/public/2")), "page 2");
    EXPECT_EQ(fetch(url("/private/3")),
              "error: robots.txt of " + server.baseUrl() + " does not allow " + url("/private/3") +
                  " for this user agent");
    EXPECT_EQ(server.count("GET", "/private/3"), 0);
    // Three fetches share one reading of robots.txt.
    EXPECT_EQ(server.count("GET", "/robots.txt"), 1);
    // Two times, because the refused page did not reach the server.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(290)); // Crawl-delay

    // Off again: nothing is asked of robots.txt.
    TyaHostGate::Instance().Configure({});
    EXPECT_EQ(fetch(url("/private/4")), "page 4");
    EXPECT_EQ(server.count("GET", "/robots.txt"), 1);
}

TEST_F(Politeness, BusyAnswersAreTriedAgainAfterRetryAfter)
{
    std::atomic<int> busy{1};
    std::vector<Clock::time_point> times;
    server.http().Get("/busy", [&](const Request &, Response &res) {
        times.push_back(Clock::now());
        if (busy.fetch_sub(1) > 0) {
            res.status = 429;
            res.set_header("Retry-After", "1");
            return;
        }
        res.set_content("done", "text/html");
    });
    ASSERT_TRUE(server.start());
    TyaHostGate::Instance().Configure({0, 0, false, true});
    EXPECT_EQ(fetch(url("/busy")), "done");
    ASSERT_EQ(times.size(), 2u);
    // Retry-After: 1 asks for 1000 ms; the bound is a little lower to allow for timing, as the
    // times are taken on the server's side.
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(950));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("Server busy (429), next attempt in 1000 ms")).size(), 1);
}

TEST_F(Politeness, PagesOfOneHostInFlightStayUnderTheCap)
{
    std::atomic<int> current{0};
    std::atomic<int> highest{0};
    server.http().Get(R"(/p/(\d+))", [&](const Request &, Response &res) {
        const int now = ++current;
        int seen = highest.load();
        // Raises the recorded maximum without a lock. When another thread has changed it,
        // compare_exchange_weak loads the new value into seen, and the loop goes on only while now
        // is still higher.
        while (now > seen && !highest.compare_exchange_weak(seen, now)) {
        }
        // Holds the request open so that others can overlap it; with instant answers the cap would
        // hardly be tested.
        server.stall(60);
        --current;
        res.set_content("ok", "text/html");
    });
    ASSERT_TRUE(server.start());
    TyaHostGate::Instance().Configure({2, 0, false, false});
    std::vector<std::thread> threads;
    std::atomic<int> fetched{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            if (fetch(url(QStringLiteral("/p/%1").arg(i))) == QLatin1String("ok"))
                ++fetched;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(fetched, 8);
    // Exactly 2: a higher value would break the cap, a lower one would mean that pages were not
    // fetched side by side.
    EXPECT_EQ(highest, 2);
}

// Servers that misbehave: every fetch ends within its timeouts with an
// exception or an empty result, never a crash or a hang.
#include "core/net/TyaHttpError.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"
#include "TestRawServer.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

namespace {

using httplib::Request;
using httplib::Response;

// The proxy manager is switched off so that requests go straight to the local servers. Members are
// constructed before SetUp runs, so the settings are in place by then.
class BadAnswer : public ::testing::Test
{
protected:
    void SetUp() override { yGetProxyManager()->SetEnabled(false); }
    TestAppDir app{QStringLiteral("[Default]\nReadTimeOut=1000\nConnectTimeOut=2000\n")};
    LogCapture log;
};

// Either page is filled or the error fields are. Without an exception status stays 0, so the -1
// that tests look for can only come from a raised error.
struct Outcome {
    bool raised = false;
    int status = 0;
    int curlCode = 0;
    QString message;
    QString page;
};

// Only TyaHttpError is turned into an Outcome. Another exception type would leave the function and
// fail the test.
Outcome fetch(const QString &url, int retries = 0)
{
    Outcome out;
    try {
        out.page = yGetHtml(url, false, false, retries, false, true);
    } catch (const TyaHttpError &e) {
        out.raised = true;
        out.status = e.StatusCode();
        out.curlCode = e.CurlCode();
        out.message = e.Message();
    }
    return out;
}

} // namespace

TEST_F(BadAnswer, ConnectionClosedMidBodyRaisesAfterRetries)
{
    TestHttpServer server;
    server.http().Get("/cut", [](const Request &, Response &res) {
        // The answer promises 100000 bytes but breaks off after 1000, so libcurl sees the body end
        // early.
        res.set_content_provider(100000, "text/html", [](size_t, size_t, httplib::DataSink &sink) {
            sink.write(std::string(1000, 'a').data(), 1000);
            return false; // the server gives up: the connection closes
        });
    });
    ASSERT_TRUE(server.start());
    const Outcome out = fetch(server.url("/cut"), 1);
    EXPECT_TRUE(out.raised);
    // The status is -1 even though a status line had arrived: the transfer as a whole failed.
    EXPECT_EQ(out.status, -1);
    EXPECT_EQ(out.curlCode, CURLE_PARTIAL_FILE);
    // One retry means two requests: the first try and one more.
    EXPECT_EQ(server.count("GET", "/cut"), 2);
}

TEST_F(BadAnswer, MalformedResponsesRaise)
{
    // This header line alone holds over 300 KB, more than libcurl accepts for a single header.
    const QByteArray hugeHeader = "HTTP/1.1 200 OK\r\nX-Fill: " + QByteArray(300 * 1024, 'h') + "\r\n\r\nbody";
    const QByteArray cases[] = {
        "GARBAGE \x01\x02\xff\r\n\r\nnot http at all",
        "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\nbody",
        hugeHeader,
        "", // closes without a word
    };
    for (const QByteArray &answer : cases) {
        // A raw server sends the bytes as given, which a proper HTTP server library would not do.
        // Each answer gets its own server and port.
        TestRawServer raw(TestRawServer::reply(answer));
        ASSERT_TRUE(raw.start());
        const Outcome out = fetch(QStringLiteral("http://127.0.0.1:%1/x").arg(raw.port()));
        // Only the first 40 bytes go into a failure message, which keeps the huge header out of
        // the log.
        EXPECT_TRUE(out.raised) << answer.left(40).toStdString();
        EXPECT_EQ(out.status, -1);
        EXPECT_FALSE(out.message.isEmpty());
    }
}

TEST_F(BadAnswer, RedirectLoopEndsAfterTheRedirectLimit)
{
    TestHttpServer server;
    server.http().Get("/loop", [](const Request &, Response &res) { res.set_redirect("/loop"); });
    ASSERT_TRUE(server.start());
    const Outcome out = fetch(server.url("/loop"));
    EXPECT_TRUE(out.raised);
    EXPECT_EQ(out.curlCode, CURLE_TOO_MANY_REDIRECTS);
    // The first request plus 15 followed redirects make 16; a different redirect limit changes
    // this number.
    EXPECT_EQ(server.count("GET", "/loop"), 16);
}

TEST_F(BadAnswer, StalledServerHitsTheReadTimeout)
{
    // Replaces the fixture's settings before the first fetch, so that both stalls run into the
    // shorter limit of 250.
    app.writeSettings(QStringLiteral("[Default]\nReadTimeOut=250\nConnectTimeOut=2000\n"));
    TestHttpServer server;
    server.http().Get("/stall", [&server](const Request &, Response &res) {
        server.stall(60000);
        res.set_content("too late", "text/html");
    });
    server.http().Get("/stall-body", [&server](const Request &, Response &res) {
        // Half of the 2000 announced bytes go out at offset 0; the next call comes with offset
        // 1000 and stalls. The timeout therefore has to work in the middle of a body as well as
        // before the first byte.
        res.set_content_provider(2000, "text/html", [&server](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset > 0)
                server.stall(60000);
            sink.write(std::string(1000, 'b').data(), 1000);
            return true;
        });
    });
    ASSERT_TRUE(server.start());
    for (const char *path : {"/stall", "/stall-body"}) {
        const Outcome out = fetch(server.url(path));
        EXPECT_TRUE(out.raised) << path;
        EXPECT_EQ(out.curlCode, CURLE_OPERATION_TIMEDOUT) << path;
        EXPECT_EQ(out.message, "Read timed out.") << path;
    }
}

TEST_F(BadAnswer, SilentServerWithoutAnyAnswerHitsTheReadTimeout)
{
    app.writeSettings(QStringLiteral("[Default]\nReadTimeOut=250\nConnectTimeOut=2000\n"));
    // The handler sends nothing before it pauses, so not even a status line arrives.
    TestRawServer silent([](TestRawServer &server, int, const QByteArray &) { server.pause(60000); });
    ASSERT_TRUE(silent.start());
    const Outcome out = fetch(QStringLiteral("http://127.0.0.1:%1/").arg(silent.port()));
    EXPECT_EQ(out.message, "Read timed out.");
}

TEST_F(BadAnswer, FiftyMegabytePageIsReadWhole)
{
    // 50 * 1024 * 1024 = 52428800 bytes, sent in blocks of 65536, which makes 800 full blocks.
    constexpr size_t kSize = 50u * 1024u * 1024u;
    TestHttpServer server;
    server.http().Get("/big", [](const Request &, Response &res) {
        res.set_content_provider(kSize, "text/plain", [](size_t offset, size_t length, httplib::DataSink &sink) {
            static const std::string block(64 * 1024, 'z');
            // Never write more than is still owed, or the body would run past its announced
            // length.
            const size_t n = std::min(length, block.size());
            sink.write(block.data(), n);
            (void)offset;
            return true;
        });
    });
    ASSERT_TRUE(server.start());
    const Outcome out = fetch(server.url("/big"));
    EXPECT_FALSE(out.raised) << out.message.toStdString();
    // The body is plain ASCII, so one byte becomes one character and the sizes can be compared
    // directly. Counting the letter then shows that no block was damaged on the way.
    EXPECT_EQ(size_t(out.page.size()), kSize);
    EXPECT_EQ(out.page.count(QLatin1Char('z')), qsizetype(kSize));
}

TEST_F(BadAnswer, UnreachableServerRaises)
{
    // Nothing listens on a port that was free a moment ago.
    TestRawServer closed(TestRawServer::reply(""));
    ASSERT_TRUE(closed.start());
    // Starting and stopping a server yields a port number with no listener behind it. The
    // connection is then refused, which gives a connect error and not a timeout.
    const int port = closed.port();
    closed.stop();
    const Outcome out = fetch(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    EXPECT_TRUE(out.raised);
    EXPECT_EQ(out.curlCode, CURLE_COULDNT_CONNECT);
}

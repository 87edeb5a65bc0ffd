// A reused connection that answers with what an earlier answer left on it
// (a body longer than its Content-Length, closed late): the request is
// tried once more at once on a new connection, and the host gets a new
// connection for every later request.
#include "core/net/TyaConnectionReuse.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/TyaTransferRequest.h"
#include "core/net/yHttpClient.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestRawServer.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

QByteArray keptAliveAnswer(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

// Answers every request on a connection with its path as the body; the
// 5000 bytes more than announced come only once the client has asked again
// on that connection, so reuse meets them every time, not by chance.
// With alwaysJunk the junk is all a connection gets.
TestRawServer::Script leftoverScript(std::atomic<int> &requests, bool alwaysJunk = false)
{
    return [&requests, alwaysJunk](TestRawServer &server, int socket, const QByteArray &first) {
        QByteArray request = first;
        while (!request.isEmpty()) {
            ++requests;  // every request, those met with junk too
            if (alwaysJunk) {
                server.send(socket, QByteArray(5000, 'X'));
                return;
            }
            const QByteArray path = request.split(' ').value(1);
            if (!server.send(socket, keptAliveAnswer(path)))
                return;
            request = server.readRequest(socket, 1000);
            if (!request.isEmpty()) {
                ++requests;
                server.send(socket, QByteArray(5000, 'X'));
                return;  // the late close
            }
        }
    };
}

QString urlOf(const TestRawServer &server, const char *path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path));
}

int linesNaming(const LogCapture &log, const TestRawServer &server)
{
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    int count = 0;
    for (const QString &line : log.lines())
        count += line.contains(host) && line.contains(QLatin1String("more bytes than they announce"));
    return count;
}

class ConnectionReuse : public ::testing::Test
{
protected:
    void SetUp() override { yGetProxyManager()->SetEnabled(false); }
    TestAppDir app{QStringLiteral("[Default]\nReadTimeOut=3000\nConnectTimeOut=3000\n")};
    LogCapture log;
};

} // namespace

TEST(ConnectionReuseRule, WhichFailuresGetANewConnection)
{
    struct Case { int code; const char *text; bool reused, body, header; bool retry, leftovers; } cases[] = {
        {CURLE_UNSUPPORTED_PROTOCOL, "Received HTTP/0.9 when not allowed", true, false, false, true, true},
        {CURLE_UNSUPPORTED_PROTOCOL, "Protocol \"gopher\" not supported", true, false, false, false, false},
        {CURLE_WEIRD_SERVER_REPLY, "Invalid status line", true, false, true, true, true},
        {CURLE_GOT_NOTHING, "Empty reply from server", true, false, false, true, false},
        {CURLE_RECV_ERROR, "Connection reset by peer", true, false, false, true, false},
        {CURLE_RECV_ERROR, "Connection reset by peer", true, false, true, false, false},  // an answer began
        {CURLE_SEND_ERROR, "Broken pipe", true, false, false, true, false},
        {CURLE_WEIRD_SERVER_REPLY, "Invalid status line", false, false, false, false, false},  // a new connection
        {CURLE_UNSUPPORTED_PROTOCOL, "Received HTTP/0.9 when not allowed", true, true, false, false, false},
        {CURLE_OPERATION_TIMEDOUT, "Timeout", true, false, false, false, false},
        {CURLE_COULDNT_CONNECT, "Refused", true, false, false, false, false},
    };
    for (const Case &c : cases) {
        bool leftovers = true;
        EXPECT_EQ(yRetryOnNewConnection(c.code, QString::fromLatin1(c.text), c.reused, c.body, c.header, leftovers),
                  c.retry)
            << c.code << ' ' << c.text;
        EXPECT_EQ(leftovers, c.leftovers) << c.code << ' ' << c.text;
    }
}

TEST_F(ConnectionReuse, TransferRequestsTryOnceMoreOnANewConnection)
{
    std::atomic<int> requests{0};
    TestRawServer server(leftoverScript(requests));
    ASSERT_TRUE(server.start());
    for (const char *path : {"/a", "/b", "/c", "/d"}) {
        TyaTransferRequest request;
        request.Url = urlOf(server, path);
        QByteArray body;
        request.OnData = [&](const char *data, size_t size, const TyaTransferResult &) {
            body.append(data, qsizetype(size));
            return true;
        };
        const TyaTransferResult result = request.Perform();
        EXPECT_FALSE(result.TransportFailed()) << path << ' ' << result.ErrorText.toStdString();
        EXPECT_EQ(body, QByteArray(path));
    }
    // The junk met once: after it every request has its own connection.
    EXPECT_EQ(requests.load(), 5);
    EXPECT_EQ(server.connections(), 4);
    EXPECT_EQ(linesNaming(log, server), 1) << log.lines().join(u'\n').toStdString();
}

TEST_F(ConnectionReuse, PagesTryOnceMoreOnANewConnection)
{
    std::atomic<int> requests{0};
    TestRawServer server(leftoverScript(requests));
    ASSERT_TRUE(server.start());
    auto client = yCreateHttpClient();
    for (const char *path : {"/p1", "/p2", "/p3"}) {
        const TyaHttpResponse response = client->execute(TyaHttpClient::Method::Get, urlOf(server, path));
        EXPECT_FALSE(response.TransportFailed()) << path << ' ' << response.ErrorText.toStdString();
        EXPECT_EQ(response.Body, QByteArray(path));
    }
    EXPECT_EQ(requests.load(), 4);
    EXPECT_EQ(linesNaming(log, server), 1) << log.lines().join(u'\n').toStdString();
}

TEST_F(ConnectionReuse, ASecondFailureCountsAsUsual)
{
    // The first connection serves one answer and then the junk; every later
    // connection answers junk only.
    std::atomic<int> requests{0};
    std::atomic<int> junkRequests{0};
    const TestRawServer::Script leftovers = leftoverScript(requests);
    const TestRawServer::Script junk = leftoverScript(junkRequests, true);
    std::atomic<int> connection{0};
    TestRawServer server([&](TestRawServer &srv, int socket, const QByteArray &first) {
        (connection++ == 0 ? leftovers : junk)(srv, socket, first);
    });
    ASSERT_TRUE(server.start());
    TyaTransferRequest request;
    request.Url = urlOf(server, "/a");
    EXPECT_FALSE(request.Perform().TransportFailed());
    request.Url = urlOf(server, "/b");
    const TyaTransferResult result = request.Perform();
    EXPECT_TRUE(result.TransportFailed());
    EXPECT_TRUE(result.ErrorText.contains(QLatin1String("HTTP/0.9"))) << result.ErrorText.toStdString();
    EXPECT_EQ(requests.load() + junkRequests.load(), 3);  // one retry, no more
    EXPECT_EQ(server.connections(), 2);
}

// The HTTP client the page fetch and the transfer threads share: ranges,
// POST, streaming bodies, aborts, redirects and what crosses them.
#include "core/net/TyaHttpClient.h"
#include "core/net/TyaHttpError.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yHttpClient.h"

#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

namespace {

using httplib::Request;
using httplib::Response;

// Holds the routes that several tests share. Tests add further routes to the running server before
// they request them.
class HttpClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->SetEnabled(false);
        // The handler knows nothing of ranges: httplib cuts the body and answers 206 by itself.
        // Since each digit equals its own offset, a wrong range shows at once in the body.
        server.http().Get("/digits", [](const Request &, Response &res) {
            res.set_header("Last-Modified", "Tue, 15 Nov 1994 12:45:26 GMT");
            res.set_content("0123456789", "text/plain");
        });
        // Method, content type and body are joined with colons, so one string comparison shows
        // what crossed a redirect. The GET route leaves the type out, hence "GET::" for an empty
        // request.
        server.http().Post("/echo", [](const Request &req, Response &res) {
            res.set_content(req.method + ":" + req.get_header_value("Content-Type") + ":" + req.body, "text/plain");
        });
        server.http().Get("/echo", [](const Request &req, Response &res) {
            res.set_content(req.method + "::" + req.body, "text/plain");
        });
        // A fatal failure in SetUp keeps the test body from running against a server that isn't
        // there.
        ASSERT_TRUE(server.start());
    }

    TestAppDir app{QStringLiteral("[Default]\nReadTimeOut=2000\n")};
    TestHttpServer server;
};

} // namespace

TEST_F(HttpClient, ResponseCarriesEntityHeadersAndRanges)
{
    auto client = yCreateHttpClient();
    const TyaHttpResponse whole = client->get(server.url("/digits"));
    EXPECT_EQ(whole.StatusCode, 200);
    EXPECT_EQ(whole.Body, "0123456789");
    EXPECT_EQ(whole.ContentLength, 10);
    EXPECT_EQ(whole.ContentType, "text/plain");
    // Counted in days from 30 December 1899, the date above is day 34653, so the bound tells a
    // parsed date from an unset 0.
    EXPECT_GT(whole.LastModified, 34000.0); // November 1994
    EXPECT_EQ(whole.EffectiveUrl, server.url("/digits"));
    EXPECT_EQ(whole.StatusLine, "HTTP/1.1 200 OK");

    // Both ends are inclusive: 2 to 5 is four bytes. Without an end, as in the next call, the
    // range runs to the last byte.
    client->setRange(2, 5);
    const TyaHttpResponse part = client->get(server.url("/digits"));
    EXPECT_EQ(part.StatusCode, 206);
    EXPECT_EQ(part.Body, "2345");
    client->setRange(7);
    EXPECT_EQ(client->get(server.url("/digits")).Body, "789");
    // The range belongs to the client and not to one request, so it is cleared before HEAD asks
    // for the full length.
    client->clearRange();

    const TyaHttpResponse head = client->head(server.url("/digits"));
    EXPECT_EQ(head.ContentLength, 10);
    EXPECT_TRUE(head.Body.isEmpty());
}

TEST_F(HttpClient, LinksWithSpacesAndNonAsciiCharactersAreSentEncoded)
{
    server.http().Get(R"(/files/.*)", [](const Request &req, Response &res) {
        // target is the request target as it came over the wire, before decoding, so the reply
        // shows the client's own encoding.
        res.set_content(req.target, "text/plain");
    });
    auto client = yCreateHttpClient();
    // Spaces become %20 in the path and in the query alike, and ä becomes one escape for each of
    // its two UTF-8 bytes.
    EXPECT_EQ(client->get(server.url(QString::fromUtf8("/files/a b\xC3\xA4.txt?q=x y"))).Body,
              "/files/a%20b%C3%A4.txt?q=x%20y");
    // Existing escapes must stay as they are; encoding the percent sign again would give %2520.
    EXPECT_EQ(client->get(server.url("/files/already%20encoded")).Body, "/files/already%20encoded");
}

TEST_F(HttpClient, PostSendsItsBodyAndRedirectsDecideTheMethod)
{
    // A 303 turns the POST into a GET without a body, while a 307 repeats method, type and body at
    // the new address.
    server.http().Post("/see-other", [](const Request &, Response &res) { res.set_redirect("/echo", 303); });
    server.http().Post("/temporary", [](const Request &, Response &res) { res.set_redirect("/echo", 307); });
    auto client = yCreateHttpClient();
    const QByteArray form = "a=1&b=" + QByteArray(5000, 'x');
    EXPECT_EQ(client->post(server.url("/echo"), form, "application/x-www-form-urlencoded").Body,
              "POST:application/x-www-form-urlencoded:" + form);
    EXPECT_EQ(client->post(server.url("/see-other"), "q=1", "text/plain").Body, "GET::");
    EXPECT_EQ(client->post(server.url("/temporary"), "q=1", "text/plain").Body, "POST:text/plain:q=1");
}

TEST_F(HttpClient, WriteAndProgressHandlersStreamAndAbort)
{
    auto client = yCreateHttpClient();
    QByteArray streamed;
    // While a write handler is set it receives the body piece by piece, and the Body of the
    // response stays empty.
    client->setWriteHandler([&](const char *data, qsizetype size) {
        streamed.append(data, size);
        return true;
    });
    const TyaHttpResponse ok = client->get(server.url("/digits"));
    EXPECT_EQ(streamed, "0123456789");
    EXPECT_TRUE(ok.Body.isEmpty());

    // Returning false stops the transfer. execute() reports that in the response, where get()
    // would raise it.
    client->setWriteHandler([](const char *, qsizetype) { return false; });
    const TyaHttpResponse stopped = client->execute(TyaHttpClient::Method::Get, server.url("/digits"));
    EXPECT_TRUE(stopped.TransportFailed());
    EXPECT_EQ(stopped.ErrorText, "Aborted.");

    client->setWriteHandler(nullptr);
    // The handler is called from inside libcurl, which is C code that an exception must not pass
    // through. It therefore ends the transfer as a failure, and the caller sees a failed response
    // from execute() or a TyaHttpError from get(), not the runtime_error.
    client->setProgressHandler([](qint64, qint64, qint64, qint64) -> bool { throw std::runtime_error("boom"); });
    const TyaHttpResponse thrown = client->execute(TyaHttpClient::Method::Get, server.url("/digits"));
    EXPECT_TRUE(thrown.TransportFailed());
    EXPECT_THROW(client->get(server.url("/digits")), TyaHttpError);
}

TEST_F(HttpClient, RedirectsAreReportedAndCredentialsStayWithTheirServer)
{
    TestHttpServer other;
    other.http().Get("/land", [](const Request &req, Response &res) {
        res.set_content("cookie=" + req.get_header_value("Cookie"), "text/plain");
    });
    ASSERT_TRUE(other.start());
    const std::string land = other.url("/land").toStdString();
    server.http().Get("/hop", [](const Request &, Response &res) {
        res.set_header("Set-Cookie", "hop=1");
        res.set_redirect("/hop2");
    });
    // The path leads from /hop to /hop2 on the same server and then to the other one, so one
    // request covers both kinds of redirect.
    server.http().Get("/hop2", [land](const Request &, Response &res) { res.set_redirect(land); });
    server.http().Get("/ftp", [](const Request &, Response &res) { res.set_redirect("file:///etc/passwd"); });

    auto client = yCreateHttpClient();
    QStringList reported;
    client->setRedirectHandler([&](const QString &target) { reported.append(target); });
    client->setHeader("Cookie", "secret=1");
    const TyaHttpResponse r = client->get(server.url("/hop"));
    // The Cookie header set on the client was not passed on to the second server.
    EXPECT_EQ(r.Body, "cookie=");
    // Targets are reported as full addresses: the relative "/hop2" has already been resolved.
    EXPECT_EQ(reported, (QStringList{server.url("/hop2"), other.url("/land")}));
    EXPECT_EQ(r.EffectiveUrl, other.url("/land"));
    // One header block is kept for each redirect, in order, so index 0 belongs to /hop.
    ASSERT_EQ(r.RedirectHeaders.size(), 2);
    EXPECT_TRUE(r.RedirectHeaders[0].contains("Set-Cookie: hop=1"));
    // The last request here is /hop2. It still carries the caller's cookie, and hop=1 is not added
    // because this client has no cookie store.
    EXPECT_EQ(server.requests().last().header("Cookie"), "secret=1");

    // Only http and https are followed.
    const TyaHttpResponse refused = client->execute(TyaHttpClient::Method::Get, server.url("/ftp"));
    EXPECT_EQ(refused.CurlCode, CURLE_UNSUPPORTED_PROTOCOL);

    // Now the 302 itself is the result, with Location as the server wrote it, unresolved.
    client->setFollowRedirects(false);
    const TyaHttpResponse kept = client->get(server.url("/hop"));
    EXPECT_EQ(kept.StatusCode, 302);
    EXPECT_EQ(kept.Header("Location"), "/hop2");
}

TEST_F(HttpClient, CookieStoreKeepsServerCookiesPerClient)
{
    server.http().Get("/set", [](const Request &, Response &res) {
        res.set_header("Set-Cookie", "session=abc; Path=/");
        res.set_content("set", "text/plain");
    });
    server.http().Get("/show", [](const Request &req, Response &res) {
        res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    auto withStore = yCreateHttpClient();
    // Keeping cookies has to be switched on for each client; the second client below leaves it off
    // and sends none.
    withStore->enableCookies();
    withStore->get(server.url("/set"));
    // The port in the host does not tie the cookie to that port. Pairs are judged one by one: the
    // name with a tab is dropped and extra=2 still goes out.
    withStore->addCookies("127.0.0.1:1234", "extra=2; bad\tname=3");
    const QByteArray sent = withStore->get(server.url("/show")).Body;
    EXPECT_TRUE(sent.contains("session=abc")) << sent.constData();
    EXPECT_TRUE(sent.contains("extra=2")) << sent.constData();
    EXPECT_FALSE(sent.contains("bad")) << sent.constData();

    auto without = yCreateHttpClient();
    without->get(server.url("/set"));
    EXPECT_EQ(without->get(server.url("/show")).Body, "");
}

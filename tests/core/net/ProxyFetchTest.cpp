// Fetching through a real HTTP proxy (tinyproxy) taken from the proxy list,
// with and without basic authentication.
#include "core/net/TyaHttpError.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"
#include "TinyproxyFixture.h"

#include <gtest/gtest.h>

namespace {

class ProxyFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp, and the test body is not run; TearDown still is.
        if (!TinyproxyFixture::available())
            GTEST_SKIP() << "tinyproxy is not installed";
        // Echoes the Via header that a proxy adds, so the page tells how the request came: a
        // direct one gives just via=.
        server.http().Get("/via", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("via=" + req.get_header_value("Via"), "text/html");
        });
        ASSERT_TRUE(server.start());
    }
    // The proxy list is process-wide, and a later test would otherwise try to reach a proxy that
    // has gone with its fixture.
    void TearDown() override
    {
        yGetProxyManager()->Clear();
        yGetProxyManager()->SetEnabled(false);
    }
    // An entry is host:port, optionally followed by user, password and a flag: 1 sends the
    // credentials with the first request, 0 waits for the proxy's challenge.
    void useProxy(const QString &entry)
    {
        yGetProxyManager()->LoadFromStrings(QStringList{entry});
        yGetProxyManager()->SetEnabled(true);
    }

    TestAppDir app{QStringLiteral("[Default]\nReadTimeOut=5000\nConnectTimeOut=3000\n")};
    TestHttpServer server;
    TinyproxyFixture proxy;
    LogCapture log;
};

} // namespace

TEST_F(ProxyFetch, RequestGoesThroughTheProxy)
{
    ASSERT_TRUE(proxy.start()) << proxy.error().toStdString();
    useProxy(QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    const QString page = yGetHtml(server.url("/via"), false, false, 0, true, true);
    EXPECT_TRUE(page.startsWith("via=")) << page.toStdString();
    EXPECT_TRUE(page.contains(proxy.viaName())) << page.toStdString();

    // A disabled list means a direct connection.
    yGetProxyManager()->SetEnabled(false);
    // The entry is still loaded; switching the list off is enough to go direct.
    EXPECT_EQ(yGetHtml(server.url("/via"), false, false, 0, true, true), "via=");
}

TEST_F(ProxyFetch, BasicAuthentication)
{
    ASSERT_TRUE(proxy.start("trawler", "s3cret-pw")) << proxy.error().toStdString();
    const int port = proxy.port();
    // Status 0 means that no exception is expected. The first two entries differ in the flag alone
    // and both have to get through; without credentials the proxy answers 407.
    struct Case { QString entry; int status; } cases[] = {
        {QStringLiteral("127.0.0.1:%1:trawler:s3cret-pw:1").arg(port), 0},   // credentials sent at once
        {QStringLiteral("127.0.0.1:%1:trawler:s3cret-pw:0").arg(port), 0},   // sent when challenged
        {QStringLiteral("127.0.0.1:%1:trawler:wrong-pw:1").arg(port), 401}, // tinyproxy's answer to bad credentials
        {QStringLiteral("127.0.0.1:%1").arg(port), 407},
    };
    for (const Case &c : cases) {
        useProxy(c.entry);
        int status = 0;
        QString page;
        try {
            page = yGetHtml(server.url("/via"), false, false, 0, false, true);
        } catch (const TyaHttpError &e) {
            status = e.StatusCode();
        }
        EXPECT_EQ(status, c.status) << c.entry.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(page.contains(proxy.viaName())) << page.toStdString();
        }
    }
    // The password must not show up in the log, whichever way a case ended.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("s3cret-pw")) << line.toStdString();
}

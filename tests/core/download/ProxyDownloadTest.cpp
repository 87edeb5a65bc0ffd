// Downloads through squid named by the environment: exact files, plain HTTP
// on one connection to the proxy (which forwards every byte itself), HTTPS
// tunnels segmented as without a proxy.
#include "core/net/TyaProxyManager.h"
#include "core/net/yCurlProxy.h"

#include "DownloadTestSupport.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "SquidFixture.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Client ports of the requests squid logged whose line holds method.
QSet<QString> clientPorts(const SquidFixture &squid, const QString &method)
{
    static const QRegularExpression port(QStringLiteral("port=(\\d+)"));
    QSet<QString> ports;
    for (const QString &line : squid.accessLog())
        if (line.contains(u' ' + method + u' '))
            ports.insert(port.match(line).captured(1));
    return ports;
}

} // namespace

TEST(ProxyDownload, PlainHttpTakesOneConnectionAndTunnelsKeepTheirSegments)
{
    if (!SquidFixture::available())
        GTEST_SKIP() << "squid is not installed";
    TempDir root, out;
    const QByteArray data = randomBytes(3 * 1024 * 1024 + 5, 17);
    root.write(QStringLiteral("f.bin"), data);
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path(), true)) << nginx.error();
    SquidFixture squid;
    ASSERT_TRUE(squid.start(QStringLiteral("walker"), QStringLiteral("p4ss"))) << squid.error();
    TestAppDir app(QStringLiteral("[Default]\nConnectTimeOut=3000\nCAFile=%1\n").arg(nginx.caFile()));
    yGetProxyManager()->SetEnabled(false);
    const QByteArray proxy = squid.proxyUrl(QStringLiteral("walker"), QStringLiteral("p4ss")).toUtf8();
    qputenv("http_proxy", proxy);
    qputenv("https_proxy", proxy);
    EXPECT_TRUE(yForwardedThroughProxy(nginx.url(QStringLiteral("/f.bin"))));
    EXPECT_FALSE(yForwardedThroughProxy(nginx.tlsUrl(QStringLiteral("/f.bin"))));

    TyaDownloadController controller;
    setUpController(controller, out.path());
    controller.DownloadInfo().FPerGetBytes = 256 * 1024;
    TyaDownloadItem *plain = controller.AddTask(nginx.url(QStringLiteral("/f.bin")), QStringLiteral("plain.bin"),
                                                ypsNone, QString(), QString(), false);
    TyaDownloadItem *tunnel = controller.AddTask(nginx.tlsUrl(QStringLiteral("/f.bin")), QStringLiteral("tunnel.bin"),
                                                 ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    ASSERT_EQ(plain->FState, ypsFinished) << plain->FErrorMsg;
    ASSERT_EQ(tunnel->FState, ypsFinished) << tunnel->FErrorMsg;
    EXPECT_EQ(fileSha256(plain->FFileName), sha256(data));
    EXPECT_EQ(fileSha256(tunnel->FFileName), sha256(data));
    // Squid logs a tunnel when it closes.
    squid.stop();
    const QStringList log = squid.accessLog();
    // HEAD and GETs of the plain download: one connection.
    QSet<QString> plainPorts = clientPorts(squid, QStringLiteral("GET")) + clientPorts(squid, QStringLiteral("HEAD"));
    EXPECT_EQ(plainPorts.size(), 1) << log.join(u'\n');
    EXPECT_GT(clientPorts(squid, QStringLiteral("CONNECT")).size(), 1) << log.join(u'\n');
}

TEST(ProxyDownload, NoProxyAsCurlReadsIt)
{
    const struct {
        const char *noProxy;
        const char *host;
        bool covered;
    } cases[] = {
        {"*", "example.com", true},
        {"example.com", "example.com", true},
        {"example.com", "files.example.com", true},
        {".example.com", "files.example.com", true},
        {"example.com", "notexample.com", false},
        {"localhost, 127.0.0.1", "127.0.0.1", true},
        {"localhost,127.0.0.1", "127.0.0.2", false},
        {"[::1]", "::1", true},
        {"", "example.com", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yNoProxyCovers(QString::fromLatin1(c.noProxy), QString::fromLatin1(c.host)), c.covered)
            << c.noProxy << " / " << c.host;
}

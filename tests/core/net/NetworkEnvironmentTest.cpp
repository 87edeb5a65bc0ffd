// What curl users set works here too: certificate authorities from
// CURL_CA_BUNDLE, SSL_CERT_FILE and SSL_CERT_DIR, proxies from http_proxy,
// https_proxy, no_proxy (trawlex-run as a child process with the variable
// set, against nginx with a certificate of a private CA and squid with
// Basic auth); the proxy list wins over the environment.
#include "core/net/TyaHttpClient.h"
#include "core/net/TyaHttpError.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yCurlProxy.h"
#include "core/net/yHttpClient.h"

#include "FtpFixture.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "SquidFixture.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

std::ostream &operator<<(std::ostream &os, const QString &text);

namespace {

const char *const kNetworkVariables[] = {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR", "http_proxy",
                                         "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "FTP_PROXY",
                                         "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};

struct RunResult {
    int exitCode = -1;
    QString output;
};

// trawlex-run --download url with only the given network variables set.
RunResult download(const QString &url, const QString &folder, const QList<QPair<QString, QString>> &variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : kNetworkVariables)
        env.remove(QString::fromLatin1(name));
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                {QStringLiteral("--download"), url, QStringLiteral("--output"), folder});
    RunResult result;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        result.output = QStringLiteral("(timed out)");
        return result;
    }
    result.exitCode = child.exitCode();
    result.output = QString::fromUtf8(child.readAll());
    return result;
}

// The requests squid logged since line "from" (not connections that ended
// before a request).
QStringList requests(const SquidFixture &squid, qsizetype from)
{
    QStringList lines;
    for (const QString &line : squid.accessLog().mid(from))
        if (line.contains(QStringLiteral(" GET ")) || line.contains(QStringLiteral(" CONNECT ")))
            lines << line;
    return lines;
}

// squid writes its access log a little after the answer: the lines from
// `from` on once at least `count` of them name the user (5 s at most).
QStringList requestsBy(const SquidFixture &squid, qsizetype from, const QString &user, qsizetype count)
{
    QStringList lines = requests(squid, from);
    for (int i = 0; i < 250 && lines.filter(QStringLiteral(" %1 ").arg(user)).size() < count; ++i) {
        QThread::msleep(20);
        lines = requests(squid, from);
    }
    return lines;
}

// Sets environment variables for this process and puts them back.
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const QList<QPair<QByteArray, QByteArray>> &variables)
    {
        for (const auto &[name, value] : variables) {
            m_saved.append({name, qgetenv(name.constData()), qEnvironmentVariableIsSet(name.constData())});
            qputenv(name.constData(), value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const Saved &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name.constData(), s.value);
            else
                qunsetenv(s.name.constData());
        }
    }

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

} // namespace

// QString in failure messages.
std::ostream &operator<<(std::ostream &os, const QString &text)
{
    return os << text.toStdString();
}

TEST(NetworkEnvironment, CertificateAuthorityFromEachVariable)
{
    TempDir root;
    root.write(QStringLiteral("f.bin"), QByteArray("trusted bytes"));
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path(), true)) << nginx.error();
    const QString url = nginx.tlsUrl(QStringLiteral("/f.bin"));
    const QString caDir = QFileInfo(nginx.caFile()).absolutePath() + QStringLiteral("/cadir");

    const struct {
        const char *variable;
        QString value;
    } cases[] = {
        {"CURL_CA_BUNDLE", nginx.caFile()},
        {"SSL_CERT_FILE", nginx.caFile()},
        {"SSL_CERT_DIR", caDir},
    };
    for (const auto &c : cases) {
        TempDir out;
        const RunResult run = download(url, out.path(), {{QString::fromLatin1(c.variable), c.value}});
        EXPECT_EQ(run.exitCode, 0) << c.variable << ": " << run.output;
        EXPECT_EQ(out.read(QStringLiteral("f.bin")), QByteArray("trusted bytes")) << c.variable;
    }

    // Without any of them the private authority is not trusted.
    TempDir out;
    const RunResult refused = download(url, out.path(), {});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(refused.output.contains(QStringLiteral("certificate"))) << refused.output;
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("f.bin"))));
}

TEST(NetworkEnvironment, ProxyVariablesAsCurlReadsThem)
{
    if (!SquidFixture::available())
        GTEST_SKIP() << "squid is not installed";
    TempDir root;
    root.write(QStringLiteral("f.bin"), QByteArray("proxied bytes"));
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path(), true)) << nginx.error();
    SquidFixture squid;
    ASSERT_TRUE(squid.start(QStringLiteral("walker"), QStringLiteral("p4ss"))) << squid.error();
    const QString proxy = squid.proxyUrl(QStringLiteral("walker"), QStringLiteral("p4ss"));
    const QString httpUrl = nginx.url(QStringLiteral("/f.bin"));
    const QString httpsUrl = nginx.tlsUrl(QStringLiteral("/f.bin"));
    const QString trust = QStringLiteral("CURL_CA_BUNDLE");

    const struct {
        const char *name;
        QString url;
        QList<QPair<QString, QString>> variables;
        bool throughProxy;
    } cases[] = {
        {"http_proxy", httpUrl, {{QStringLiteral("http_proxy"), proxy}}, true},
        {"https_proxy", httpsUrl, {{QStringLiteral("https_proxy"), proxy}, {trust, nginx.caFile()}}, true},
        {"HTTPS_PROXY", httpsUrl, {{QStringLiteral("HTTPS_PROXY"), proxy}, {trust, nginx.caFile()}}, true},
        {"all_proxy", httpUrl, {{QStringLiteral("all_proxy"), proxy}}, true},
        // curl leaves upper-case HTTP_PROXY alone.
        {"HTTP_PROXY", httpUrl, {{QStringLiteral("HTTP_PROXY"), proxy}}, false},
        {"no_proxy", httpUrl, {{QStringLiteral("http_proxy"), proxy}, {QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1")}}, false},
    };
    for (const auto &c : cases) {
        const qsizetype before = squid.accessLog().size();
        TempDir out;
        const RunResult run = download(c.url, out.path(), c.variables);
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_EQ(out.read(QStringLiteral("f.bin")), QByteArray("proxied bytes")) << c.name;
        const QStringList seen = c.throughProxy ? requestsBy(squid, before, QStringLiteral("walker"), 1)
                                                : requests(squid, before);
        EXPECT_EQ(!seen.isEmpty(), c.throughProxy) << c.name << ": " << seen.join(u'\n');
        for (const QString &line : seen)
            EXPECT_TRUE(line.contains(QStringLiteral(" walker "))) << line;
        EXPECT_FALSE(run.output.contains(QStringLiteral("p4ss"))) << run.output;
    }

    // A wrong password: the proxy's refusal, and the password nowhere.
    TempDir out;
    const RunResult refused =
        download(httpUrl, out.path(), {{QStringLiteral("http_proxy"), squid.proxyUrl(QStringLiteral("walker"), QStringLiteral("wr0ng"))}});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(refused.output.contains(QStringLiteral("407"))) << refused.output;
    EXPECT_FALSE(refused.output.contains(QStringLiteral("wr0ng"))) << refused.output;
}

TEST(NetworkEnvironment, FtpProxyTunnelsTheFtpCommands)
{
    if (!SquidFixture::available() || !FtpFixture::available())
        GTEST_SKIP() << "squid or pyftpdlib is not installed";
    TempDir root;
    root.write(QStringLiteral("pub/f.bin"), QByteArray(200000, 'f'));
    FtpFixture ftp;
    ASSERT_TRUE(ftp.start(root.path())) << ftp.error();
    SquidFixture squid;
    ASSERT_TRUE(squid.start(QStringLiteral("walker"), QStringLiteral("p4ss"))) << squid.error();
    TempDir out;
    const RunResult run = download(ftp.url(QStringLiteral("/pub/f.bin")), out.path(),
                                   {{QStringLiteral("ftp_proxy"), squid.proxyUrl(QStringLiteral("walker"), QStringLiteral("p4ss"))}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(out.read(QStringLiteral("f.bin")), QByteArray(200000, 'f'));
    squid.stop();  // tunnels are logged when they close
    const QStringList tunnels = requests(squid, 0).filter(QStringLiteral(" CONNECT 127.0.0.1:%1 ").arg(ftp.port()));
    EXPECT_FALSE(tunnels.isEmpty()) << squid.accessLog().join(u'\n');
}

TEST(NetworkEnvironment, ProxyListWinsOverTheEnvironment)
{
    if (!SquidFixture::available())
        GTEST_SKIP() << "squid is not installed";
    TempDir root;
    root.write(QStringLiteral("page.html"), QByteArray("<p>listed</p>"));
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();
    SquidFixture squid;
    ASSERT_TRUE(squid.start(QStringLiteral("walker"), QStringLiteral("p4ss"))) << squid.error();
    TestAppDir app(QStringLiteral("[Default]\nConnectTimeOut=3000\nReadTimeOut=5000\n"));
    // The environment names a proxy that is not there.
    ScopedEnvironment env(QList<QPair<QByteArray, QByteArray>>{{"http_proxy", "http://127.0.0.1:1"}});

    TyaProxyManager *list = yGetProxyManager();
    // Basic at once; without the switch a 407 tells, once, that the proxy
    // wants Basic, and later requests send it at once too.
    const struct {
        const char *basic;
        int requests;
        int refusals;
    } cases[] = {{"1", 2, 0}, {"0", 2, 1}};
    for (const auto &c : cases) {
        list->LoadFromStrings(QStringList{QStringLiteral("127.0.0.1:%1:walker:p4ss:%2").arg(squid.port()).arg(QLatin1String(c.basic))});
        list->SetEnabled(true);
        const qsizetype before = squid.accessLog().size();
        for (int i = 0; i < c.requests; ++i) {
            auto client = yCreateHttpClient();
            EXPECT_EQ(client->get(nginx.url(QStringLiteral("/page.html"))).Body, QByteArray("<p>listed</p>")) << c.basic;
        }
        const QStringList seen = requestsBy(squid, before, QStringLiteral("walker"), c.requests);
        EXPECT_EQ(seen.filter(QStringLiteral("TCP_DENIED/407")).size(), c.refusals) << seen.join(u'\n');
        EXPECT_EQ(seen.filter(QStringLiteral(" walker ")).size(), c.requests) << seen.join(u'\n');
        EXPECT_TRUE(yProxyInEffect().first().contains(QStringLiteral("proxy list (1 entries"))) << yProxyInEffect().join(u'\n');
    }

    // The list switched off: the environment's (dead) proxy applies.
    list->SetEnabled(false);
    auto client = yCreateHttpClient();
    EXPECT_THROW(client->get(nginx.url(QStringLiteral("/page.html"))), TyaHttpError);
    EXPECT_EQ(yProxyInEffect().first(), QStringLiteral("HTTP: http://127.0.0.1:1 (from http_proxy)"));
    list->Clear();
}

TEST(NetworkEnvironment, ProxyInEffectHidesPasswords)
{
    yGetProxyManager()->SetEnabled(false);
    ScopedEnvironment env(QList<QPair<QByteArray, QByteArray>>{{"http_proxy", ""}, {"https_proxy", "http://me:s3cret@proxy.test:3128"},
                           {"ftp_proxy", ""}, {"FTP_PROXY", ""}, {"all_proxy", ""}, {"ALL_PROXY", ""},
                           {"HTTPS_PROXY", ""}, {"no_proxy", "localhost,.internal"}});
    const QStringList lines = yProxyInEffect();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("HTTP: direct"),
                                  QStringLiteral("HTTPS: http://me:***@proxy.test:3128 (from https_proxy)"),
                                  QStringLiteral("FTP: direct"),
                                  QStringLiteral("Direct for: localhost,.internal (from no_proxy)")}));
}

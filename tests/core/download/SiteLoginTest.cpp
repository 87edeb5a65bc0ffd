// Site logins: what an entry covers (scheme, host, port), FTP downloads that
// log in with the site list, and the note a refused login gets when the
// list names the host for another port.
#include "core/download/TyaSiteManager.h"
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "FtpFixture.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <gtest/gtest.h>

namespace {

struct CoverCase {
    const char *entry;
    const char *url;
    bool covered;
};

const CoverCase kCoverCases[] = {
    // No port: the default port of each scheme, never another one.
    {"127.0.0.1", "http://127.0.0.1/f.zip", true},
    {"127.0.0.1", "http://127.0.0.1:80/f.zip", true},
    {"127.0.0.1", "https://127.0.0.1/f.zip", true},
    {"127.0.0.1", "ftp://127.0.0.1/pub/f.zip", true},
    {"127.0.0.1", "http://127.0.0.1:18080/f.zip", false},
    {"127.0.0.1", "https://127.0.0.1:80/f.zip", false},
    {"127.0.0.1:18080", "http://127.0.0.1:18080/f.zip", true},
    {"127.0.0.1:18080", "http://127.0.0.1/f.zip", false},
    // A scheme: that scheme only.
    {"https://example.com", "https://www.example.com/a", true},
    {"https://example.com", "http://example.com/a", false},
    {"ftp://files.example.com:2121/", "ftp://files.example.com:2121/a", true},
    {"ftp://files.example.com:2121/", "http://files.example.com:2121/a", false},
    {"www.example.com", "http://EXAMPLE.com/b.zip", true},
    {"[::1]:8080", "http://[::1]:8080/x", true},
    // Other hosts that merely contain the name.
    {"example.com", "http://example.com.evil.test/x", false},
    {"example.com", "http://evil.test/?example.com", false},
    {"example.com", "http://notexample.com/x", false},
    // Entries that cover nothing.
    {"example.org/files", "http://example.org/files/c.zip", false},
    {"gopher://example.org", "http://example.org/", false},
    {"", "http://example.org/", false},
};

} // namespace

TEST(SiteLoginScope, EntryCoversSchemeHostAndPort)
{
    for (const CoverCase &c : kCoverCases) {
        TyaSiteManager sites;
        sites.AddItem()->URL = QString::fromUtf8(c.entry);
        EXPECT_EQ(sites.IndexOfURL(QString::fromUtf8(c.url)) == 0, c.covered) << c.entry << " for " << c.url;
    }
}

TEST(SiteLoginScope, DescriptionNamesWhatMatches)
{
    EXPECT_EQ(TyaSiteManager::DescribeScope(QStringLiteral("www.Example.com")),
              QStringLiteral("Matches http://example.com:80, https://example.com:443, ftp://example.com:21 "
                             "(also with \"www.\"); other ports need an entry of their own."));
    EXPECT_TRUE(TyaSiteManager::DescribeScope(QStringLiteral("https://h:8443"))
                    .startsWith(QStringLiteral("Matches https://h:8443 (")));
    EXPECT_TRUE(TyaSiteManager::DescribeScope(QStringLiteral("example.org/files"))
                    .startsWith(QStringLiteral("Matches no download")));
}

TEST(SiteLoginScope, RefusedLoginNamesAnEntryForAnotherPort)
{
    TyaSiteManager sites;
    sites.AddItem()->URL = QStringLiteral("127.0.0.1");
    const QString url = QStringLiteral("http://127.0.0.1:18080/f");
    const QString refused = QStringLiteral("HTTP/1.1 401 Unauthorized");
    const QString hinted = sites.WithLoginHint(url, refused);
    EXPECT_TRUE(hinted.startsWith(refused)) << hinted;
    EXPECT_TRUE(hinted.contains(QStringLiteral("\"127.0.0.1\" is not used here"))) << hinted;
    EXPECT_TRUE(hinted.contains(QStringLiteral("http://127.0.0.1:80"))) << hinted;
    // Not a login refusal, or an entry that does cover the URL: unchanged.
    EXPECT_EQ(sites.WithLoginHint(url, QStringLiteral("HTTP/1.1 404 Not Found")), QStringLiteral("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(sites.WithLoginHint(QStringLiteral("http://127.0.0.1/f"), refused), refused);
    EXPECT_EQ(sites.WithLoginHint(QStringLiteral("http://127.0.0.2:18080/f"), refused), refused);
    sites.Item(0)->Disabled = true;
    EXPECT_EQ(sites.WithLoginHint(url, refused), refused);
}

namespace {

class SiteLogin : public ::testing::Test
{
protected:
    void SetUp() override { yGetProxyManager()->SetEnabled(false); }
    TyaDownloadController &controller()
    {
        auto c = std::make_unique<TyaDownloadController>();
        setUpController(*c, out.path());
        c->DownloadInfo().FAutoRetryCount = 0;
        controllers.push_back(std::move(c));
        return *controllers.back();
    }
    TyaDownloadItem *add(TyaDownloadController &c, const QString &url, const QString &name)
    {
        return c.AddTask(url, name, ypsNone, QString(), QString(), false);
    }

    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir root;
    TempDir out;
    std::vector<std::unique_ptr<TyaDownloadController>> controllers;
};

} // namespace

TEST_F(SiteLogin, FtpLogsInWithTheSiteListEntryOfItsPort)
{
    if (!FtpFixture::available())
        GTEST_SKIP() << "pyftpdlib is not installed";
    const QByteArray data = randomBytes(350000, 7);
    root.write(QStringLiteral("pub/f.bin"), data);
    FtpFixture ftp;
    ASSERT_TRUE(ftp.start(root.path(), QStringLiteral("joe"), QStringLiteral("pa55"))) << ftp.error();

    // The entry names the server's port: the download logs in with it.
    TyaDownloadController &withPort = controller();
    TyaSiteItem *site = withPort.SiteManager().AddItem();
    site->URL = QStringLiteral("127.0.0.1:%1").arg(ftp.port());
    site->UserName = QStringLiteral("joe");
    site->Password = QStringLiteral("pa55");
    TyaDownloadItem *item = add(withPort, ftp.url(QStringLiteral("/pub/f.bin")), QStringLiteral("a.bin"));
    QStringList errors;
    withPort.OnError = [&](TyaDownloadController *c) { errors << c->LastError(); };
    ASSERT_TRUE(runToEnd(withPort));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));

    // An entry without a port covers 21 only: the login is refused and the
    // failure says which entry was left out.
    TyaDownloadController &noPort = controller();
    // pyftpdlib answers a refused login after 3 s (libcurl counts the FTP
    // login as part of connecting).
    noPort.DownloadInfo().FReadTimeOut = 10000;
    app.writeSettings(QStringLiteral("[Default]\nConnectTimeOut=10000\n"));
    TyaSiteItem *other = noPort.SiteManager().AddItem();
    other->URL = QStringLiteral("127.0.0.1");
    other->UserName = QStringLiteral("joe");
    other->Password = QStringLiteral("pa55");
    TyaDownloadItem *refused = add(noPort, ftp.url(QStringLiteral("/pub/f.bin")), QStringLiteral("b.bin"));
    noPort.OnError = withPort.OnError;
    ASSERT_TRUE(runToEnd(noPort));
    EXPECT_EQ(refused->FState, ypsFailed);
    EXPECT_TRUE(refused->FErrorMsg.contains(QStringLiteral("the site login \"127.0.0.1\" is not used here")))
        << refused->FErrorMsg;
    EXPECT_TRUE(refused->FErrorMsg.contains(QStringLiteral("ftp://127.0.0.1:21"))) << refused->FErrorMsg;
    for (const QString &e : errors + QStringList{item->FErrorMsg, refused->FErrorMsg})
        EXPECT_FALSE(e.contains(QStringLiteral("pa55"))) << e;
}

TEST_F(SiteLogin, HttpRefusalNamesTheEntryForTheDefaultPort)
{
    root.write(QStringLiteral("private/p.bin"), randomBytes(1000, 9));
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();
    TyaDownloadController &c = controller();
    TyaSiteItem *site = c.SiteManager().AddItem();
    site->URL = QStringLiteral("127.0.0.1");
    site->UserName = NginxFixture::user();
    site->Password = NginxFixture::password();
    TyaDownloadItem *item = add(c, nginx.url(QStringLiteral("/private/p.bin")), QString());
    EXPECT_TRUE(item->FUserName.isEmpty());  // not given to another port
    ASSERT_TRUE(runToEnd(c));
    EXPECT_EQ(item->FState, ypsFailed);
    EXPECT_TRUE(item->FErrorMsg.contains(QStringLiteral("401"))) << item->FErrorMsg;
    EXPECT_TRUE(item->FErrorMsg.contains(QStringLiteral("the site login \"127.0.0.1\" is not used here")))
        << item->FErrorMsg;
}

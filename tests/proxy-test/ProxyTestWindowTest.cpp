// The proxy tester's window against real proxies: tinyproxy (open, dead,
// with a login) and microsocks (SOCKS5), an nginx page as test address.
#include "proxy-test/TfrmProxyTest.h"

#include "MicrosocksFixture.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestPorts.h"
#include "TestRawServer.h"
#include "TinyproxyFixture.h"

#include "shared/TyaIniFile.h"

#include <QLabel>

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace proxsift;

namespace {

// Empty lines are skipped, so the sizes checked below count only lines with text.
QStringList lines(const QPlainTextEdit *edit)
{
    return edit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ProxyTestWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without these servers
        // reports skipped tests, not failures.
        if (!NginxFixture::available() || !TinyproxyFixture::available() || !MicrosocksFixture::available())
            GTEST_SKIP() << "nginx, tinyproxy or microsocks is not installed";
        web.write(QStringLiteral("index.html"), "<html>test page</html>");
        ASSERT_TRUE(nginx.start(web.path())) << nginx.error().toStdString();
    }
    QString testUrl() const { return nginx.url(QStringLiteral("/index.html")); }

    // Declared before nginx and so destroyed after it: the served folder outlives the server
    // object.
    TempDir web;
    NginxFixture nginx;
};

TEST_F(ProxyTestWindow, SortsTheListIntoWorkingAndFailingProxies)
{
    TinyproxyFixture open;
    TinyproxyFixture login;
    MicrosocksFixture socks;
    ASSERT_TRUE(open.start()) << open.error().toStdString();
    ASSERT_TRUE(login.start(QStringLiteral("alice"), QStringLiteral("s3cret"))) << login.error().toStdString();
    ASSERT_TRUE(socks.start()) << socks.error().toStdString();
    const int dead = freeLoopbackPort();

    TestAppDir app(QStringLiteral("[Default]\nProxyURL=%1\nReadTimeOut=5000\nConnectTimeOut=3000\nUseProxyList=1\n").arg(testUrl()));
    const QString good = QStringLiteral("127.0.0.1:%1").arg(open.port());
    const QString deadLine = QStringLiteral("127.0.0.1:%1").arg(dead);
    const QString withLogin = QStringLiteral("127.0.0.1:%1:alice:s3cret:1").arg(login.port());
    const QString wrongLogin = QStringLiteral("127.0.0.1:%1:alice:wrong:1").arg(login.port());
    const QString socksLine = QStringLiteral("socks5://127.0.0.1:%1").arg(socks.port());
    app.dir().writeText(QStringLiteral("ProxyList.txt"),
                        QStringList{good, QString(), deadLine, QStringLiteral("  ") + withLogin, wrongLogin, socksLine}.join(u'\n'));
    app.dir().writeText(QStringLiteral("TestedProxies.txt"), QStringLiteral("1.1.1.1:1\n"));
    {
        TfrmProxyTest window;
        window.show();
        EXPECT_EQ(window.edtURL->text(), testUrl());
        EXPECT_EQ(window.ReadTimeout(), 5000);
        EXPECT_EQ(window.ConnectTimeout(), 3000);
        EXPECT_EQ(lines(window.MemResults), QStringList{QStringLiteral("1.1.1.1:1")});
        EXPECT_EQ(window.pcMain->currentWidget(), window.tsProxyList);

        QTest::mouseClick(window.btnStart, Qt::LeftButton);
        EXPECT_TRUE(window.Starting());
        EXPECT_EQ(window.btnStart->text(), QStringLiteral("Stop"));
        EXPECT_EQ(window.pbX->maximum(), 6);  // blank lines count
        EXPECT_EQ(window.pbX->text(), QStringLiteral("Testing %1 (0 of 6 done)").arg(good));
        EXPECT_TRUE(window.MemResults->toPlainText().isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Starting(); }, 60000));
        EXPECT_EQ(window.btnStart->text(), QStringLiteral("Start"));
        EXPECT_EQ(window.pbX->value(), 0);

        EXPECT_EQ(lines(window.MemResults), (QStringList{good, withLogin, socksLine}));
        const QStringList errors = lines(window.MemERROR);
        ASSERT_EQ(errors.size(), 4) << errors.join(u'\n').toStdString();
        EXPECT_EQ(errors[0], QStringLiteral("Proxy: ") + deadLine);
        EXPECT_TRUE(errors[1].startsWith(QStringLiteral("ERROR: ")));
        // The password stays out of the error list.
        EXPECT_EQ(errors[2], QStringLiteral("Proxy: 127.0.0.1:%1:alice:***:1").arg(login.port()));
        // The proxy refuses the login (tinyproxy says 401, others 407).
        EXPECT_TRUE(errors[3].startsWith(QStringLiteral("ERROR: HTTP/"))) << errors[3].toStdString();
        EXPECT_FALSE(window.MemERROR->toPlainText().contains(QStringLiteral("wrong")));
    }
    // Closing wrote the files, owner-only, and the test address.
    EXPECT_EQ(app.dir().read(QStringLiteral("TestedProxies.txt")),
              (QStringList{good, withLogin, socksLine}.join(u'\n') + QLatin1Char('\n')).toUtf8());
    for (const char *name : {"ProxyList.txt", "TestedProxies.txt", "ProxyText.txt"}) {
        SCOPED_TRACE(name);
        const QFileInfo info(app.dir().file(QString::fromLatin1(name)));
        ASSERT_TRUE(info.exists());
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    }
    EXPECT_TRUE(app.dir().read(QStringLiteral("ProxyList.txt")).contains(socksLine.toUtf8()));
    TyaIniFile::clearCache();
    const auto ini = TyaIniFile::open(app.dir().file(QStringLiteral("settings.ini")));
    EXPECT_EQ(ini->readString(u"Default", u"ProxyURL"), testUrl());
    EXPECT_EQ(ini->readInteger(u"Default", u"UseProxyList", 0), 1);  // other keys stay
}

// Stop during a request: it runs to its end, no further line is tried.
TEST_F(ProxyTestWindow, StopTakesEffectBetweenRequests)
{
    // Accepts the connection but stays silent for 20 seconds, far beyond the 1.5 second read
    // timeout, so the request ends by timeout.
    TestRawServer silent([](TestRawServer &server, int, const QByteArray &) { server.pause(20000); });
    ASSERT_TRUE(silent.start());
    TestAppDir app(QStringLiteral("[Default]\nProxyURL=%1\nReadTimeOut=1500\nConnectTimeOut=1500\n").arg(testUrl()));
    // If the run went on after the stop, the second dead port would add two more error lines.
    app.dir().writeText(QStringLiteral("ProxyList.txt"),
                        QStringLiteral("127.0.0.1:%1\n127.0.0.1:%2\n").arg(silent.port()).arg(freeLoopbackPort()));
    TfrmProxyTest window;
    window.btnStart->click();
    // Only a connection that has arrived proves that the second click falls inside a request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connections() > 0; }, 10000));
    window.btnStart->click();
    // Starting() drops at once, while Busy() stays true until the open request has ended.
    EXPECT_FALSE(window.Starting());
    EXPECT_EQ(window.btnStart->text(), QStringLiteral("Start"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Busy(); }, 20000));
    const QStringList errors = lines(window.MemERROR);
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("Proxy: 127.0.0.1:%1").arg(silent.port()));
    EXPECT_TRUE(window.btnStart->isEnabled());
    EXPECT_FALSE(window.Starting());
}

TEST_F(ProxyTestWindow, ExtractsAddressesAndEmptyRunsEndAtOnce)
{
    TestAppDir app;
    app.dir().writeText(QStringLiteral("ProxyText.txt"),
                        QStringLiteral("Proxy 10.0.0.1 port 8080 (HTTP)\n\nuser alice password s3cret 10.0.0.2:3128\nnothing here\n"));
    {
        TfrmProxyTest window;
        EXPECT_EQ(window.edtURL->text(), TfrmProxyTest::DefaultTestUrl());
        window.MemProxyList->setPlainText(QStringLiteral("192.0.2.1:80"));
        window.btnExtractFromText->click();
        EXPECT_EQ(lines(window.MemProxyList),
                  (QStringList{QStringLiteral("192.0.2.1:80"), QStringLiteral("10.0.0.1:8080"), QStringLiteral("10.0.0.2:3128")}));
        EXPECT_EQ(window.lblStatus->text(), QStringLiteral("2 addresses added to the proxy list."));

        window.MemProxyList->clear();
        window.MemResults->setPlainText(QStringLiteral("old result"));
        window.MemERROR->setPlainText(QStringLiteral("old error"));
        window.btnStart->click();
        EXPECT_FALSE(window.Starting());
        EXPECT_TRUE(window.MemResults->toPlainText().isEmpty());
        EXPECT_TRUE(window.MemERROR->toPlainText().isEmpty());
        window.MemProxyListText->clear();
    }
    // Empty texts still replace the files.
    for (const char *name : {"ProxyList.txt", "TestedProxies.txt", "ProxyText.txt"}) {
        EXPECT_TRUE(QFileInfo::exists(app.dir().file(QString::fromLatin1(name)))) << name;
        EXPECT_TRUE(app.dir().read(QString::fromLatin1(name)).isEmpty()) << name;
    }
}

} // namespace

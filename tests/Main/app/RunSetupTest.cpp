// What a run sets up from the program's files: the proxy list from
// settings.ini and ProxyList.txt, site logins from SiteList.csv, the output
// folder, the download settings, and when a parse takes the start URLs.
#include "Main/app/TyaFileController.h"
#include "Main/app/yRunSetup.h"

#include "core/download/TyaDownloadController.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/items/TyaStringList.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"

#include "ProjectFixture.h"
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"
#include "TinyproxyFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The proxy manager is shared by the whole process. Undoing the change in a destructor also covers
// a test that leaves early through a failed ASSERT, which would otherwise send later tests to a
// proxy that has gone.
struct ProxyOff {
    ~ProxyOff()
    {
        yGetProxyManager()->Clear();
        yGetProxyManager()->SetEnabled(false);
    }
};

} // namespace

TEST(RunSetup, OutputFolderCombinesTheSettingAndTheProject)
{
    TestAppDir app;
    const QString exe = yAppDir();
    struct Case {
        QString setting, project, expected;
    };
    // A relative setting hangs below the program folder, and a relative project path below the
    // setting. An absolute path drops whatever stands before it, so "/data/shop" wins over
    // "/srv/out/". Backslashes count as separators, and one at the start does not make a path
    // absolute.
    const Case cases[] = {
        {"", "", exe},
        {"Output", "", exe + "Output/"},
        {"Output", "Shop", exe + "Output/Shop"},
        {"\\Output\\", "\\Shop", exe + "Output/Shop"},
        {"/srv/out", "Shop", "/srv/out/Shop"},
        {"/srv/out/", "/data/shop", "/data/shop"},
        {"", "Shop\\Sub", exe + "Shop/Sub"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yCombineOutputPath(c.setting, c.project), c.expected) << c.setting.toStdString() << " + "
                                                                       << c.project.toStdString();
}

// The start URLs are skipped in one case only: a normal run whose steps already hold entries for
// the very rule file asked for. The checks change one condition at a time.
TEST(RunSetup, AParseTakesTheStartUrlsUnlessItsStepsHoldWorkOfTheSameRuleSet)
{
    TempDir dir;
    const QString rules = writeRuleSet(dir);
    // Same content under another name, so only the path tells the two rule sets apart.
    const QString other = writeRuleSet(dir, "Other.ini");
    TyaMainParserController parser;
    TyaCustomCtrlsHelper *helper = parser.CtrlsHelper();
    helper->SetRuleFile(rules);
    EXPECT_TRUE(yParseNeedsStartUrls(helper, rules, ywmNormal)) << "nothing to go on with";
    // A single waiting entry in the first step is enough to count as work to go on with.
    helper->Controller(0)->GetList()->Add("http://example.com/");
    EXPECT_FALSE(yParseNeedsStartUrls(helper, rules, ywmNormal));
    EXPECT_TRUE(yParseNeedsStartUrls(helper, rules, ywmRestart));
    EXPECT_TRUE(yParseNeedsStartUrls(helper, other, ywmNormal));
}

// The thread counts, retry count, read timeout, save type and type check come from the project,
// while the user agent, block size, response timeout and automatic retries come from settings.ini.
// Each number differs from its neighbours, so a value copied into the wrong field shows up.
TEST(RunSetup, DownloadSettingsComeFromTheProjectAndTheSettings)
{
    TestAppDir app("[Default]\nUserAgent=TestAgent/1\nPerGetBytes=4096\nResponseTimeOut=9\nAutoRetryCount=2\n");
    TyaSysSettings settings;
    settings.Read();
    TyaFileController project;
    project.DownloadThreadCount = 3;
    project.PerThreadCount = 2;
    project.RetryCount = 5;
    project.ReadTimeOut = 7000;
    project.SaveType = 1;
    project.CheckFileType = true;
    TyaDownloadController downloads;
    yApplyDownloadInfo(downloads, project, settings, "/out/");
    const TyaDownloadControllerInfo &info = downloads.DownloadInfo();
    EXPECT_EQ(info.FOutputPath, "/out/");
    EXPECT_EQ(info.FDownloadThreadCount, 3);
    EXPECT_EQ(info.FPerThreadCount, 2);
    EXPECT_EQ(info.FRetryCount, 5);
    EXPECT_EQ(info.FReadTimeOut, 7000);
    EXPECT_EQ(info.FSaveType, 1);
    EXPECT_TRUE(info.FCheckFileType);
    EXPECT_EQ(info.FUserAgent, "TestAgent/1");
    EXPECT_EQ(info.FPerGetBytes, 4096);
    EXPECT_EQ(info.FResponseTimeOut, 9);
    EXPECT_EQ(info.FAutoRetryCount, 2);
}

// Pages and downloads go out through the proxy list when UseProxyList is
// set, and a download of a site in SiteList.csv carries its login.
TEST(RunSetup, ProxyListAndSiteLoginsReachPagesAndDownloads)
{
    if (!TinyproxyFixture::available())
        GTEST_SKIP() << "tinyproxy is not installed";
    // Declared before the proxy, so it is destroyed after it, and the shared list is cleared on
    // every way out of the test from here on.
    ProxyOff off;
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.start()) << proxy.error().toStdString();
    TestHttpServer server;
    // A proxy adds a Via header to what it forwards. Echoing that header in the body lets the test
    // see which way the request came: "via=" with nothing after it means a direct one.
    server.http().Get("/page", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content("via=" + req.get_header_value("Via"), "text/html");
    });
    server.http().Get("/secret.bin", [](const httplib::Request &req, httplib::Response &res) {
        // "trawler:pa,ss" in base64.
        if (req.get_header_value("Authorization") != "Basic dHJhd2xlcjpwYSxzcw==") {
            // A request without the right login gets a 401 with a Basic challenge, so the content
            // can only arrive when the login from SiteList.csv was sent.
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"files\"");
            return;
        }
        res.set_content("secret content via=" + req.get_header_value("Via"), "application/octet-stream");
    });
    // The login POST a download with credentials sends first: a plain
    // protected file takes none.
    server.http().Post("/secret.bin", [](const httplib::Request &, httplib::Response &res) { res.status = 405; });
    ASSERT_TRUE(server.start());

    TestAppDir app("[Default]\nUseProxyList=1\nReadTimeOut=5000\n");
    // The blank lines around the address must not count as proxies: the load below reports 1.
    app.dir().writeText("ProxyList.txt", QStringLiteral("\n127.0.0.1:%1\n\n").arg(proxy.port()));
    // The site is the host with its port, as downloads name it.
    app.dir().writeText("SiteList.csv",
                        QStringLiteral("\"127.0.0.1:%1\",\"-1\",\"trawler\",\"pa,ss\",\"0\"\r\n").arg(server.port()));
    // Read must come before yApplyProxyList, which goes by the UseProxyList value in this object.
    TyaSysSettings settings;
    settings.Read();
    EXPECT_EQ(yApplyProxyList(settings), 1);
    EXPECT_TRUE(yGetProxyManager()->Enabled());
    EXPECT_TRUE(yGetHtml(server.url("/page"), false, false, 0, false, true).contains(proxy.viaName()));

    TyaDownloadController downloads;
    // The logins have to be loaded before AddTask, because the task already carries its user name
    // when AddTask returns. The comma in the quoted password also checks that the CSV field is not
    // split.
    EXPECT_EQ(yLoadSiteLogins(downloads), 1);
    TyaFileController project;
    // Gives the controller its output folder before the start. The finished file is looked for in
    // the same "out/" folder further down.
    yApplyDownloadInfo(downloads, project, settings, app.path() + "out/");
    TyaDownloadItem *item = downloads.AddTask(server.url("/secret.bin"), {}, ypsPending, {}, {}, true);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->FUseAuthentication);
    EXPECT_EQ(item->FUserName, "trawler");
    bool finished = false;
    // Set before Start, so the end of the run cannot be missed.
    downloads.OnAllFinished = [&](TyaDownloadController *) { finished = true; };
    downloads.Start(ydmNormal);
    // The download goes on while waitFor polls the flag, for at most 30 seconds. The ASSERT
    // matters, since the state and the file below mean nothing before the end.
    ASSERT_TRUE(runtest::waitFor([&] { return finished; }, 30000));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg.toStdString();
    QFile file(app.path() + "out/secret.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("secret content")) << content.constData();
    // The Via text in the saved file proves that the download itself used the proxy, not just the
    // page fetch above.
    EXPECT_TRUE(content.contains(proxy.viaName().toUtf8())) << content.constData();

    // UseProxyList off: the list stays loaded but is not used.
    settings.UseProxyList = false;
    // The changed setting takes effect only through this call. The same page now answers with an
    // empty Via.
    yApplyProxyList(settings);
    EXPECT_EQ(yGetHtml(server.url("/page"), false, false, 0, false, true), "via=");
}

// A download with a site login sends its credentials to the server they
// were given for only: a redirect to another server (here another port of
// 127.0.0.1, which counts as another origin, as a host does) is followed
// without them, whether the login's POST or the file's own address
// redirects. A redirect within the same server keeps them.
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kFile = randomBytes(300000, 77);

void serveFile(httplib::Server &http, const std::string &path)
{
    http.Get(path, [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Accept-Ranges", "bytes");
        res.set_content(kFile.toStdString(), "application/octet-stream");
    });
}

struct RedirectCase {
    const char *name;
    const char *path;    // asked for on the first server
    bool otherServer;    // the file lies on the second one
};

class LoginRedirect : public ::testing::TestWithParam<RedirectCase>
{
protected:
    void SetUp() override { yGetProxyManager()->SetEnabled(false); }
    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir out;
};

} // namespace

TEST_P(LoginRedirect, CredentialsStayWithTheirServer)
{
    const RedirectCase &c = GetParam();
    TestHttpServer first;
    TestHttpServer second;
    serveFile(second.http(), "/f.bin");
    serveFile(first.http(), "/f.bin");
    ASSERT_TRUE(second.start());
    const std::string elsewhere = second.url(QStringLiteral("/f.bin")).toStdString();
    // The login's POST is redirected at once.
    first.http().Post("/login-moves", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(elsewhere, 302);
    });
    // The login is taken; the file's address redirects.
    first.http().Post("/file-moves", [](const httplib::Request &, httplib::Response &res) { res.status = 200; });
    first.http().Get("/file-moves", [&](const httplib::Request &, httplib::Response &res) {
        res.set_redirect(elsewhere, 302);
    });
    first.http().Post("/file-stays", [](const httplib::Request &, httplib::Response &res) { res.status = 200; });
    first.http().Get("/file-stays", [](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("/f.bin", 302);
    });
    ASSERT_TRUE(first.start());

    TyaDownloadController controller;
    setUpController(controller, out.path());
    controller.DownloadInfo().FAutoRetryCount = 0;
    TyaDownloadItem *item = controller.AddTask(first.url(QString::fromLatin1(c.path)), QStringLiteral("f.bin"),
                                               ypsNone, QString(), QString(), false);
    item->FUseAuthentication = true;
    item->FUserName = QStringLiteral("trawl");
    item->FPassword = QStringLiteral("s3cret");
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(kFile));

    const QString basic = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("trawl:s3cret").toBase64());
    int toFirst = 0;
    for (const TestHttpServer::Seen &seen : first.requests())
        toFirst += seen.header(QStringLiteral("Authorization")) == basic;
    EXPECT_GT(toFirst, 0) << "the login went to its own server";
    for (const TestHttpServer::Seen &seen : second.requests())
        EXPECT_TRUE(seen.header(QStringLiteral("Authorization")).isEmpty())
            << seen.method << " " << seen.path << " carried the login to another server";
    if (c.otherServer) {
        EXPECT_GT(second.count(QStringLiteral("GET"), QStringLiteral("/f.bin")), 0);
    } else {
        // Every request for the file on its own server carries the login.
        EXPECT_EQ(second.requests().size(), 0);
        for (const TestHttpServer::Seen &seen : first.requests()) {
            if (seen.path == QLatin1String("/f.bin")) {
                EXPECT_EQ(seen.header(QStringLiteral("Authorization")), basic) << seen.method;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginRedirect,
                         ::testing::Values(RedirectCase{"LoginPostToAnotherServer", "/login-moves", true},
                                           RedirectCase{"FileToAnotherServer", "/file-moves", true},
                                           RedirectCase{"FileWithinItsServer", "/file-stays", false}),
                         [](const ::testing::TestParamInfo<RedirectCase> &p) { return p.param.name; });

// Whole downloads against real servers: nginx (ranges, HTTPS, basic
// authentication), pyftpdlib, tinyproxy, and scripted servers that
// misbehave. Every file is compared with its source by SHA-256.
#include "core/download/TyaDownloadClient.h"
#include "core/download/yChunkPlan.h"
#include "core/net/TyaHttpClient.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"

#include "DownloadTestSupport.h"
#include "FtpFixture.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"
#include "RawHttpScript.h"
#include "TestRawServer.h"
#include "TinyproxyFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Transfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->SetEnabled(false);
        setUpController(controller, out.path());
    }

    QString outFile(const QString &name) const { return out.file(name); }
    // Every file below the output folder (the hostile-name tests look).
    QStringList filesEverywhere(const QString &folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir root;
    TempDir out;
    TyaDownloadController controller;
};

} // namespace

TEST_F(Transfer, NginxFilesOfEverySizeAndChunking)
{
    ASSERT_TRUE(NginxFixture::available());
    const QList<qsizetype> sizes = {1, 102400, 102401, 250000, 3 * 1024 * 1024 + 17};
    for (qsizetype size : sizes)
        root.write(QStringLiteral("f%1.bin").arg(size), randomBytes(size, quint32(size)));
    root.write(QStringLiteral("empty.bin"), QByteArray());
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();

    for (const qint64 chunk : {qint64(102400), qint64(0), qint64(1000000)}) {
        SCOPED_TRACE(chunk);
        TempDir target;
        TyaDownloadController c;
        setUpController(c, target.path());
        c.DownloadInfo().FPerGetBytes = chunk;
        for (qsizetype size : sizes)
            c.AddTask(nginx.url(QStringLiteral("/f%1.bin").arg(size)), QString(), ypsNone, QString(), QString(), false);
        c.AddTask(nginx.url(QStringLiteral("/empty.bin")), QString(), ypsNone, QString(), QString(), false);
        ASSERT_TRUE(runToEnd(c));
        for (int i = 0; i < c.DownloadItemCount(); ++i) {
            const TyaDownloadItem *item = c.Item(i);
            EXPECT_EQ(item->FState, ypsFinished) << item->FUrl << " " << item->FErrorMsg;
            const QString name = QFileInfo(item->FUrl).fileName();
            EXPECT_EQ(item->FFileName, target.file(name));
            EXPECT_EQ(fileSha256(item->FFileName), fileSha256(root.file(name))) << name;
            EXPECT_FALSE(QFileInfo::exists(item->FFileName + QStringLiteral(".tdc")));
            EXPECT_FALSE(QFileInfo::exists(item->FFileName + QStringLiteral(".tdi")));
        }
    }
}

TEST_F(Transfer, HttpsWithVerifiedCertificate)
{
    const QByteArray data = randomBytes(700000, 7);
    root.write(QStringLiteral("s.bin"), data);
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path(), true)) << nginx.error();

    // Without the test's authority the certificate is refused.
    TyaDownloadItem *refused = controller.AddTask(nginx.tlsUrl(QStringLiteral("/s.bin")), QString(), ypsNone,
                                                  QString(), QString(), false);
    controller.DownloadInfo().FAutoRetryCount = 0;
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(refused->FState, ypsFailed);
    EXPECT_FALSE(refused->FErrorMsg.isEmpty());

    app.writeSettings(QStringLiteral("[Default]\nCAFile=%1\n").arg(nginx.caFile()));
    TyaDownloadController c;
    setUpController(c, out.path());
    TyaDownloadItem *item = c.AddTask(nginx.tlsUrl(QStringLiteral("/s.bin")), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(c));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
}

// Over TLS a server that offers HTTP/2 gets it: a download's chunk threads
// and concurrent page fetches run as streams of a shared connection (the
// first request, which learns the version, may keep its own), and every
// byte is right.
TEST_F(Transfer, HttpsOverHttp2SharesTheConnection)
{
    ASSERT_TRUE(NginxFixture::available());
    const QByteArray data = randomBytes(3 * 1024 * 1024 + 17, 34);
    root.write(QStringLiteral("h2.bin"), data);
    QList<QByteArray> pages;
    for (int i = 0; i < 8; ++i) {
        pages << "<html><body>page " + QByteArray::number(i) + ' ' + randomBytes(20000, quint32(i)).toHex()
                     + "</body></html>";
        root.write(QStringLiteral("p%1.html").arg(i), pages.last());
    }
    NginxFixture nginx;
    nginx.setHttp2(true);
    nginx.setAccessLog(true);
    ASSERT_TRUE(nginx.start(root.path(), true)) << nginx.error();
    app.writeSettings(QStringLiteral("[Default]\nCAFile=%1\nConnectTimeOut=3000\n").arg(nginx.caFile()));

    TyaDownloadController c;
    setUpController(c, out.path());
    c.DownloadInfo().FPerThreadCount = 12;
    TyaDownloadItem *item = c.AddTask(nginx.tlsUrl(QStringLiteral("/h2.bin")), QString(), ypsNone, QString(),
                                      QString(), false);
    ASSERT_TRUE(runToEnd(c));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));

    // Page threads side by side, through the page fetching of the parsers.
    std::vector<std::thread> threads;
    std::vector<QString> got(size_t(pages.size()) * 3);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int n = t; n < int(got.size()); n += 4)
                got[size_t(n)] = yGetHtml(nginx.tlsUrl(QStringLiteral("/p%1.html").arg(n % pages.size())), false,
                                          false, 0, false, true);
        });
    for (std::thread &thread : threads)
        thread.join();
    for (size_t n = 0; n < got.size(); ++n)
        EXPECT_EQ(got[n].toLatin1(), pages[qsizetype(n) % pages.size()]) << n;

    // libcurl's own word on the version of a page answer.
    TyaHttpClient client;
    client.setCAFile(nginx.caFile());
    const TyaHttpResponse page = client.execute(TyaHttpClient::Method::Get, nginx.tlsUrl(QStringLiteral("/p0.html")));
    EXPECT_EQ(page.HttpVersion, 2) << page.ErrorText;
    EXPECT_EQ(page.Body, pages[0]);

    // Every request went over HTTP/2, all but the learning ones on one
    // connection.
    QMap<QString, int> perConnection;
    int requests = 0;
    for (const QString &line : nginx.accessLog()) {
        EXPECT_TRUE(line.contains(QLatin1String(" HTTP/2.0 "))) << line;
        ++perConnection[line.section(u' ', -1)];
        ++requests;
    }
    EXPECT_GT(requests, 30);  // 31 chunks, 24 pages and one more
    const QList<int> counts = perConnection.values();
    EXPECT_GE(*std::max_element(counts.begin(), counts.end()), requests - 6) << perConnection.size();
}

TEST_F(Transfer, BasicAuthenticationFromTheSiteLogins)
{
    const QByteArray data = randomBytes(300000, 3);
    root.write(QStringLiteral("private/p.bin"), data);
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();
    controller.DownloadInfo().FAutoRetryCount = 0;

    TyaDownloadItem *anonymous = controller.AddTask(nginx.url(QStringLiteral("/private/p.bin")), QString(), ypsNone,
                                                    QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(anonymous->FState, ypsFailed);

    TyaDownloadController c;
    setUpController(c, out.path());
    TyaSiteItem *site = c.SiteManager().AddItem();
    site->URL = QStringLiteral("127.0.0.1:%1").arg(nginx.port());
    site->UserName = NginxFixture::user();
    site->Password = NginxFixture::password();
    TyaDownloadItem *item = c.AddTask(nginx.url(QStringLiteral("/private/p.bin")), QString(), ypsNone, QString(), QString(), false);
    EXPECT_TRUE(item->FUseAuthentication);
    QStringList errors;
    c.OnError = [&](TyaDownloadController *ctl) { errors << ctl->LastError(); };
    ASSERT_TRUE(runToEnd(c));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    for (const QString &e : errors)
        EXPECT_FALSE(e.contains(NginxFixture::password()));
}

TEST_F(Transfer, FtpAnonymousAndWithLoginInTheUrl)
{
    if (!FtpFixture::available())
        GTEST_SKIP() << "pyftpdlib is not installed";
    const QByteArray data = randomBytes(450000, 5);
    root.write(QStringLiteral("pub/f.bin"), data);
    FtpFixture anonymous, login;
    ASSERT_TRUE(anonymous.start(root.path())) << anonymous.error();
    ASSERT_TRUE(login.start(root.path(), QStringLiteral("joe"), QStringLiteral("pa55"))) << login.error();

    TyaDownloadItem *a = controller.AddTask(anonymous.url(QStringLiteral("/pub/f.bin")), QStringLiteral("a.bin"),
                                            ypsNone, QString(), QString(), false);
    TyaDownloadItem *b = controller.AddTask(
        QStringLiteral("ftp://joe:pa55@127.0.0.1:%1/pub/f.bin").arg(login.port()), QStringLiteral("b.bin"), ypsNone,
        QString(), QString(), false);
    TyaDownloadItem *missing = controller.AddTask(anonymous.url(QStringLiteral("/pub/none.bin")), QString(), ypsNone,
                                                  QString(), QString(), false);
    QStringList errors;
    controller.OnError = [&](TyaDownloadController *ctl) { errors << ctl->LastError(); };
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(a->FState, ypsFinished) << a->FErrorMsg;
    EXPECT_EQ(b->FState, ypsFinished) << b->FErrorMsg;
    EXPECT_EQ(fileSha256(a->FFileName), sha256(data));
    EXPECT_EQ(fileSha256(b->FFileName), sha256(data));
    EXPECT_EQ(missing->FState, ypsFailed);
    EXPECT_EQ(missing->FErrorType, yetFinal);
    for (const QString &e : errors)
        EXPECT_FALSE(e.contains(QStringLiteral("pa55"))) << e;
}

TEST_F(Transfer, FtpLoginAndDefaultPortFromTheUrl)
{
    TyaFTPResponseHeaderInfo record;
    TyaFTPClientHelper::Instance()->PrepareRequest(QStringLiteral("ftp://u:p%40ss@h.example/d/f.zip?x=1"), record,
                                                   QStringLiteral("ref"), true, QStringLiteral("item"),
                                                   QStringLiteral("itempw"));
    EXPECT_EQ(record.FUserName, QStringLiteral("u"));
    EXPECT_EQ(record.FPassWord, QStringLiteral("p@ss"));
    EXPECT_EQ(record.FHost, QStringLiteral("h.example"));
    EXPECT_EQ(record.FPort, 21);
    EXPECT_EQ(record.FRemoteFile, QStringLiteral("/d/f.zip?x=1"));
    EXPECT_FALSE(TyaFTPClientHelper::Instance()->AcceptRanges({QStringLiteral("Accept-Ranges: bytes")}));
    EXPECT_TRUE(TyaHTTPClientHelper::Instance()->AcceptRanges({QStringLiteral("accept-ranges: none")}));
}

TEST_F(Transfer, ThroughTheProxyList)
{
    if (!TinyproxyFixture::available())
        GTEST_SKIP() << "tinyproxy is not installed";
    const QByteArray data = randomBytes(250000, 11);
    TestHttpServer origin;
    origin.http().Get("/p.bin", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(data.toStdString(), "application/octet-stream");
    });
    ASSERT_TRUE(origin.start());
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.start()) << proxy.error();
    yGetProxyManager()->LoadFromStrings(QStringList{QStringLiteral("127.0.0.1:%1").arg(proxy.port())});
    yGetProxyManager()->SetEnabled(true);
    TyaDownloadItem *item = controller.AddTask(origin.url(QStringLiteral("/p.bin")), QString(), ypsNone, QString(),
                                               QString(), false);
    const bool ended = runToEnd(controller);
    yGetProxyManager()->SetEnabled(false);
    yGetProxyManager()->Clear();
    ASSERT_TRUE(ended);
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    const QList<TestHttpServer::Seen> seen = origin.requests();
    ASSERT_FALSE(seen.isEmpty());
    for (const TestHttpServer::Seen &s : seen)
        EXPECT_TRUE(s.header(QStringLiteral("Via")).contains(proxy.viaName()));
}

TEST_F(Transfer, TheFirstGetAnswersWhatAHeadWouldAndBringsTheFirstChunk)
{
    // No HEAD: a small file comes whole with its one request, a large one
    // brings its first chunk, and no byte is asked for twice; the other
    // chunks go in runs.
    struct Case {
        const char *name;
        qsizetype size;
        int maxRequests;
    };
    // 49 chunks of 100 KiB: runs of adjacent chunks, one request each.
    const Case cases[] = {
        {"small.bin", 50000, 1}, {"exact.bin", 102400, 1}, {"large.bin", 1000000, 16}, {"runs.bin", 5000000, 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = randomBytes(c.size, quint32(c.size));
        QMutex lock;
        QList<RawRequest> seen;
        TestRawServer server(script([&](const RawRequest &r) {
            QMutexLocker locker(&lock);
            seen << r;
            return fileAnswer(r, data);
        }));
        ASSERT_TRUE(server.start());
        TempDir target;
        TyaDownloadController c2;
        setUpController(c2, target.path());
        const QByteArray path = QByteArray("/") + c.name;
        TyaDownloadItem *item = c2.AddTask(rawUrl(server, path.constData()), QString(), ypsNone, QString(), QString(), false);
        ASSERT_TRUE(runToEnd(c2));
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
        QMutexLocker locker(&lock);
        EXPECT_LE(seen.size(), c.maxRequests);
        qint64 asked = 0;
        for (const RawRequest &r : seen) {
            EXPECT_EQ(r.method, QByteArray("GET"));
            ASSERT_GE(r.from, 0);
            asked += std::min<qint64>(r.to, c.size - 1) - r.from + 1;
        }
        EXPECT_EQ(asked, c.size);
    }
}

TEST_F(Transfer, ServerThatIgnoresRangesGivesOneStreamFromZero)
{
    const QByteArray data = randomBytes(1000000, 21);
    std::atomic<int> gets{0};
    TestRawServer server(script([&](const RawRequest &r) {
        if (r.method == "GET")
            ++gets;
        // Announces ranges, then sends the whole file to every request.
        return answer("200 OK", {"Accept-Ranges: bytes", "Content-Length: " + QByteArray::number(data.size())},
                      r.method == "HEAD" ? QByteArray() : data);
    }));
    ASSERT_TRUE(server.start());
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/x.bin"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    EXPECT_LT(gets.load(), 20);
}

TEST_F(Transfer, AFileThatAppearsUnderTheNameMeanwhileIsKept)
{
    // Another program writes the name while the download runs: the finished
    // download takes the next free name and leaves that file alone.
    const QByteArray data = randomBytes(600000, 23);
    std::atomic<bool> written{false};
    TestRawServer server(script([&](const RawRequest &r) {
        if (r.method == "GET" && r.from > 0 && !written.exchange(true))
            out.write(QStringLiteral("z.bin"), "not the download");
        return fileAnswer(r, data);
    }));
    ASSERT_TRUE(server.start());
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/z.bin"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_TRUE(written.load());
    EXPECT_EQ(out.read(QStringLiteral("z.bin")), QByteArray("not the download"));
    EXPECT_EQ(QFileInfo(item->FFileName).fileName(), QStringLiteral("z_1.bin"));
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
}

TEST_F(Transfer, WrongContentRangeAndCutAnswersAreNeverStoredWrong)
{
    const QByteArray data = randomBytes(600000, 22);
    QMutex lock;
    QSet<qint64> seenRanges;
    int wrong = 0;
    TestRawServer server([&](TestRawServer &srv, int socket, const QByteArray &request) {
        const RawRequest r = parseRequest(request);
        QMutexLocker locker(&lock);
        if (r.method == "GET" && r.from >= 0 && wrong < 3) {
            // A range other than the one asked for.
            ++wrong;
            RawRequest shifted = r;
            shifted.from += 10;
            srv.send(socket, fileAnswer(shifted, data));
            return;
        }
        if (r.method == "GET" && r.from >= 0 && !seenRanges.contains(r.from)) {
            // The first answer for each range stops half-way.
            seenRanges.insert(r.from);
            const QByteArray full = fileAnswer(r, data);
            srv.send(socket, full.left(full.size() - (r.to - r.from) / 2));
            return;
        }
        srv.send(socket, fileAnswer(r, data));
    });
    ASSERT_TRUE(server.start());
    controller.DownloadInfo().FRetryCount = 3;
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/y.bin"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
}

TEST_F(Transfer, UnknownSizeAndHeadNotAllowedStreamToTheEnd)
{
    const QByteArray data = randomBytes(345678, 23);
    TestRawServer server(script([&](const RawRequest &r) {
        if (r.path == "/nolength")  // no Content-Length anywhere, the end closes
            return answer("200 OK", {}, r.method == "HEAD" ? QByteArray() : data);
        if (r.method == "HEAD")
            return answer("405 Method Not Allowed", {"Content-Length: 0"});
        return answer("200 OK", {"Content-Length: " + QByteArray::number(data.size())}, data);
    }));
    ASSERT_TRUE(server.start());
    TyaDownloadItem *a = controller.AddTask(rawUrl(server, "/nolength"), QStringLiteral("a.bin"), ypsNone, QString(), QString(), false);
    TyaDownloadItem *b = controller.AddTask(rawUrl(server, "/nohead"), QStringLiteral("b.bin"), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    for (const TyaDownloadItem *item : {a, b}) {
        EXPECT_EQ(item->FState, ypsFinished) << item->FUrl << " " << item->FErrorMsg;
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
        EXPECT_EQ(item->FFileSize, data.size());
    }
}

TEST_F(Transfer, HeadAnswered404FailsWithoutRestart)
{
    std::atomic<int> heads{0};
    TestRawServer server(script([&](const RawRequest &r) {
        if (r.method == "HEAD")
            ++heads;
        return answer("404 Not Found", {"Content-Length: 9"}, r.method == "HEAD" ? QByteArray() : "not found");
    }));
    ASSERT_TRUE(server.start());
    QStringList errors;
    controller.OnError = [&](TyaDownloadController *c) { errors << c->LastError(); };
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/gone.zip"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFailed);
    EXPECT_EQ(item->FErrorType, yetFinal);
    EXPECT_TRUE(item->FErrorMsg.contains(QStringLiteral("404")));
    EXPECT_EQ(heads.load(), 1);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors[0].startsWith(rawUrl(server, "/gone.zip") + u'#'));
    EXPECT_TRUE(filesEverywhere(out.path()).isEmpty());
}

TEST_F(Transfer, HostileNamesStayInsideTheOutputFolder)
{
    const QByteArray data = randomBytes(5000, 24);
    TestRawServer server(script([&](const RawRequest &r) {
        if (r.path == "/r")
            return answer("302 Found", {"Location: /f", "Content-Length: 0"});
        return fileAnswer(r, data, {"Content-Disposition: attachment; filename=\"../../evil.txt\""});
    }));
    ASSERT_TRUE(server.start());
    TempDir base;
    const QString output = base.file(QStringLiteral("deep/out"));
    controller.DownloadInfo().FOutputPath = output;
    TyaDownloadItem *disposition = controller.AddTask(rawUrl(server, "/r"), QString(), ypsNone, QString(), QString(), false);
    TyaDownloadItem *saveTo = controller.AddTask(rawUrl(server, "/f?1"), QStringLiteral("x.txt"), ypsNone, QString(),
                                                 QStringLiteral("../../up"), false);
    TyaDownloadItem *absolute = controller.AddTask(rawUrl(server, "/f?2"), base.file(QStringLiteral("abs.txt")), ypsNone,
                                                   QString(), QStringLiteral("/etc"), false);
    TyaDownloadItem *dots = controller.AddTask(rawUrl(server, "/f?3"), QStringLiteral(".."), ypsNone, QString(),
                                               QStringLiteral("C:\\win"), false);
    ASSERT_TRUE(runToEnd(controller));
    for (const TyaDownloadItem *item : {disposition, saveTo, absolute, dots}) {
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_TRUE(item->FFileName.startsWith(output + u'/')) << item->FFileName;
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    }
    EXPECT_EQ(filesEverywhere(base.path()).size(), 4) << filesEverywhere(base.path()).join(u' ').toStdString();
    // The redirect changes the client's URL only; the item keeps its own.
    EXPECT_TRUE(disposition->FUrl.endsWith(QStringLiteral("/r")));
}

TEST_F(Transfer, AnOutputFolderThatCannotBeMadeFailsTheDownload)
{
    const QByteArray data = randomBytes(5000, 25);
    TestRawServer server(script([&](const RawRequest &r) { return fileAnswer(r, data); }));
    ASSERT_TRUE(server.start());
    // The folder would have to be made beneath a file.
    const QString blocker = root.write(QStringLiteral("blocker"), "a file");
    controller.DownloadInfo().FOutputPath = blocker + QStringLiteral("/out");
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/f.bin"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFailed);
    EXPECT_TRUE(item->FErrorMsg.startsWith(QStringLiteral("Cannot create the folder of "))) << item->FErrorMsg;
    EXPECT_EQ(root.read(QStringLiteral("blocker")), QByteArray("a file"));
}

TEST_F(Transfer, LoginPostRedirectCarriesItsCookie)
{
    const QByteArray data = randomBytes(250000, 25);
    std::atomic<int> refused{0};
    TestRawServer server(script([&](const RawRequest &r) {
        if (r.path == "/login" && r.method == "POST" && r.has("Authorization: Basic"))
            return answer("302 Found", {"Location: /session", "Set-Cookie: sid=42; path=/", "Content-Length: 0"});
        if (r.path == "/session" && r.has("Cookie: sid=42"))
            return fileAnswer(r, data);
        ++refused;
        return answer("403 Forbidden", {"Content-Length: 0"});
    }));
    ASSERT_TRUE(server.start());
    controller.DownloadInfo().FAutoRetryCount = 0;
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/login"), QStringLiteral("s.bin"), ypsNone, QString(), QString(), false);
    item->FUseAuthentication = true;
    item->FUserName = QStringLiteral("u");
    item->FPassword = QStringLiteral("p");
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    EXPECT_EQ(refused.load(), 0);
}

TEST_F(Transfer, ResumeOnlyWhatIsStillTheSameFile)
{
    ASSERT_TRUE(NginxFixture::available());
    const QByteArray data = randomBytes(250000, 26);
    root.write(QStringLiteral("r.bin"), data);
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();

    // A part file with the first and last chunks stored (marked 'X' where
    // nothing is stored yet) and its index: only the gap is fetched.
    QByteArray part = data;
    part.replace(102400, 102400, QByteArray(102400, 'X'));
    const QString name = out.file(QStringLiteral("r.bin"));
    out.write(QStringLiteral("r.bin.tdc"), part);
    out.write(QStringLiteral("r.bin.tdi"), "0;102399\r\n204800;249999\r\n");
    TyaDownloadItem *item = controller.AddTask(nginx.url(QStringLiteral("/r.bin")), name, ypsNone, QString(), QString(), false);
    item->FResume = true;
    item->FFileSize = data.size();
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(item->FFileName, name);
    EXPECT_EQ(fileSha256(name), sha256(data));

    // The same name but another size on the server: start from zero (the
    // stale part file holds bytes of another file).
    out.write(QStringLiteral("s.bin.tdc"), QByteArray(250000, 'Y'));
    out.write(QStringLiteral("s.bin.tdi"), "0;249999\r\n");
    root.write(QStringLiteral("s.bin"), data);
    TyaDownloadController c;
    setUpController(c, out.path());
    TyaDownloadItem *changed = c.AddTask(nginx.url(QStringLiteral("/s.bin")), out.file(QStringLiteral("s.bin")), ypsNone,
                                         QString(), QString(), false);
    changed->FResume = true;
    changed->FFileSize = 123;  // what the item stored
    ASSERT_TRUE(runToEnd(c));
    EXPECT_EQ(changed->FState, ypsFinished) << changed->FErrorMsg;
    EXPECT_EQ(fileSha256(changed->FFileName), sha256(data));
}

// ---- planning (no server) ----

namespace {
class PlanningClient : public TyaDownloadClient
{
public:
    QList<QPair<qint64, qint64>> Plan(qint64 total, qint64 per, const QList<QPair<qint64, qint64>> &stored)
    {
        FTotalBytes = total;
        FPerGetBytes = per;
        FThreadTotalCount = 12;
        FIndexList.Clear();
        for (const auto &r : stored)
            FIndexList.Add(r.first, r.second);
        PlanChunks();
        QList<QPair<qint64, qint64>> chunks;
        for (int i = 0; i < ThreadList().Count(); ++i)
            chunks.append({ThreadList().Item(i).FStartPos, ThreadList().Item(i).FEndPos});
        return chunks;
    }
};
using Chunks = QList<QPair<qint64, qint64>>;
} // namespace

TEST(TyaDownloadClient, PlansChunksOverTheGaps)
{
    PlanningClient client;
    EXPECT_EQ(client.Plan(250000, 102400, {}), (Chunks{{0, 102399}, {102400, 204799}, {204800, 249999}}));
    EXPECT_EQ(client.Plan(250000, 102400, {{0, 102399}, {204800, 249999}}), (Chunks{{102400, 204799}}));
    EXPECT_EQ(client.DownloadInfo().Position(), 147600);
    EXPECT_EQ(client.Plan(102400, 102400, {}), (Chunks{{0, 102399}}));
    EXPECT_EQ(client.Plan(102401, 102400, {}), (Chunks{{0, 102399}, {102400, 102400}}));
    EXPECT_EQ(client.Plan(5000, -1, {}), (Chunks{{0, 4999}}));
    EXPECT_EQ(client.Plan(5000, 0, {}), (Chunks{{0, 4999}}));  // 0: one chunk, not nothing
    EXPECT_EQ(client.Plan(1000, 300, {{100, 199}, {150, 400}, {150, 400}}),
              (Chunks{{0, 99}, {401, 700}, {701, 999}}));
}

TEST(yPlanChunks, CutsTheGapsOfTheStoredRanges)
{
    struct Case {
        qint64 total, per;
        Chunks stored, expected;
    };
    const Case cases[] = {
        {250000, 102400, {}, {{0, 102399}, {102400, 204799}, {204800, 249999}}},
        {250000, 102400, {{204800, 249999}, {0, 102399}}, {{102400, 204799}}},  // any order
        {102401, 102400, {}, {{0, 102399}, {102400, 102400}}},
        {5000, 0, {{1000, 1999}}, {{0, 999}, {2000, 4999}}},        // 0: each gap whole
        {1000, 300, {{100, 199}, {150, 400}, {150, 400}}, {{0, 99}, {401, 700}, {701, 999}}},
        {1000, 300, {{500, 499}}, {{0, 299}, {300, 599}, {600, 899}, {900, 999}}},  // empty range
        {1000, 300, {{0, 999}}, {}},
        {1000, 600, {{900, 5000}}, {{0, 599}, {600, 899}}},  // a range past the end
    };
    for (const Case &c : cases) {
        TyaDownloadFileIndexList stored;
        for (const auto &r : c.stored)
            stored.Add(r.first, r.second);
        EXPECT_EQ(yPlanChunks(c.total, c.per, stored), c.expected) << c.total << " " << c.per;
    }
}

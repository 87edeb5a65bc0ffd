// A server whose answers carry 5000 bytes more than their Content-Length,
// sent late and followed by a late close: the connection the next request
// reuses starts with them. The download completes with the exact file,
// without spending its retries, and the log names the host once.
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "RawHttpScript.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The file's answers kept alive, ranges cut to 100 KB (so every chunk is a
// request of its own on the thread's connection).
QByteArray keptAliveAnswer(const RawRequest &r, const QByteArray &data)
{
    RawRequest cut = r;
    if (cut.from >= 0 && (cut.to < 0 || cut.to - cut.from + 1 > 102400))
        cut.to = cut.from + 102399;
    QByteArray text = fileAnswer(cut, data);
    text.replace("Connection: close\r\n", "Connection: keep-alive\r\n");
    return text;
}

} // namespace

TEST(LeftoverBytes, ReusedConnectionMeetsThemAndTheDownloadCompletes)
{
    yGetProxyManager()->SetEnabled(false);
    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir out;
    LogCapture log;
    const QByteArray data = randomBytes(1024 * 1024, 43);
    std::atomic<int> junk{0};
    TestRawServer server([&](TestRawServer &srv, int socket, const QByteArray &first) {
        QByteArray request = first;
        while (!request.isEmpty()) {
            if (!srv.send(socket, keptAliveAnswer(parseRequest(request), data)))
                return;
            // The excess comes once the client has asked again here.
            request = srv.readRequest(socket, 1000);
            if (!request.isEmpty()) {
                ++junk;
                srv.send(socket, QByteArray(5000, 'X'));
                return;
            }
        }
    });
    ASSERT_TRUE(server.start());

    TyaDownloadController controller;
    setUpController(controller, out.path());
    controller.DownloadInfo().FPerThreadCount = 1;  // one connection, reused for every chunk
    controller.DownloadInfo().FRetryCount = 0;      // the new connection is no retry
    controller.DownloadInfo().FAutoRetryCount = 0;
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/f.bin"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    ASSERT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    EXPECT_GE(junk.load(), 1);

    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    int naming = 0;
    for (const QString &line : log.lines())
        naming += line.contains(host) && line.contains(QLatin1String("more bytes than they announce"));
    EXPECT_EQ(naming, 1) << log.lines().join(u'\n');
}

// A download into a disk too small for it fails saying so, and leaves no
// part file behind.
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"
#include "TmpfsMount.h"

#include <QDir>

#include <gtest/gtest.h>

// Downloads 1 MiB from a local server into a 256 KiB tmpfs, so that writing has to fail on the
// way, then checks the item's state, its message and the emptied folder.
TEST(DiskFull, DownloadFailsWithTheReason)
{
    TmpfsMount disk(256 * 1024);
    // Where the mount is not possible the test is skipped, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    yGetProxyManager()->SetEnabled(false);
    const QByteArray data = randomBytes(1024 * 1024, 41);
    TestHttpServer server;
    server.http().Get("/big.bin", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(data.toStdString(), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    TyaDownloadController controller;
    setUpController(controller, disk.path());
    // No automatic retry, so the first failure decides the final state.
    controller.DownloadInfo().FAutoRetryCount = 0;
    TyaDownloadItem *item = controller.AddTask(server.url(QStringLiteral("/big.bin")), QString(), ypsNone, QString(),
                                               QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFailed);
    // This is the start of the system's own text for ENOSPC.
    EXPECT_TRUE(item->FErrorMsg.contains(QStringLiteral("No space left"))) << item->FErrorMsg;
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files).isEmpty());
}

// trawlex-run --download as a child process: what it refuses before any
// request.
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

TEST(DownloadRunner, OutputThatIsAFileIsRefusedBeforeAnyRequest)
{
    TestHttpServer server;
    server.http().Get("/f.bin", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("data", "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    TempDir dir;
    const QString aFile = dir.writeText(QStringLiteral("file"), QStringLiteral("x"));
    for (const QString &output : {aFile, aFile + QStringLiteral("/below")}) {
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                    {QStringLiteral("--download"), server.url(QStringLiteral("/f.bin")), QStringLiteral("--output"),
                     output});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("cannot create the output folder")));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(DownloadRunner, RefusesARateThatIsNone)
{
    for (const char *rate : {"abc", "-5k", ""}) {
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                    {QStringLiteral("--download"), QStringLiteral("http://127.0.0.1:1/f"), QStringLiteral("--limit-rate"),
                     QString::fromLatin1(rate)});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 2) << rate;
        EXPECT_TRUE(QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("needs a rate"))) << rate;
    }
}

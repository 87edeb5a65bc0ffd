// trawlex-run --download as a child process: what it refuses before any
// request.
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

// Starts trawlex-run with --download as a child process and judges it by its exit code, its output
// text and the requests that reach a local HTTP server. Two tests cover refusals, which end with
// exit code 2 and a message on stderr; the third lets a download finish and looks at the files it
// leaves. waitForFinished blocks this thread, so the server has to answer without this thread's
// event loop.
TEST(DownloadRunner, OutputThatIsAFileIsRefusedBeforeAnyRequest)
{
    TestHttpServer server;
    server.http().Get("/f.bin", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("data", "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    TempDir dir;
    const QString aFile = dir.writeText(QStringLiteral("file"), QStringLiteral("x"));
    // Neither path can become a folder: the first is a regular file, the second would lie below
    // one.
    for (const QString &output : {aFile, aFile + QStringLiteral("/below")}) {
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                    {QStringLiteral("--download"), server.url(QStringLiteral("/f.bin")), QStringLiteral("--output"),
                     output});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("cannot create the output folder")));
    }
    // Checked after both children have ended, so a request from either would show up here.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(DownloadRunner, RefusesARateThatIsNone)
{
    // The empty string still reaches the child as an argument of its own, so the option has a
    // value, just not a usable one.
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

TEST(DownloadRunner, AnAddressGivenTwiceIsFetchedOnce)
{
    // Addresses are compared without regard to case, as the download list does.
    TestHttpServer server;
    for (const char *name : {"/a.bin", "/b.bin"})
        server.http().Get(name, [name](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string("bytes of ") + name, "application/octet-stream");
        });
    ASSERT_TRUE(server.start());
    TempDir dir;
    const QString a = server.url(QStringLiteral("/a.bin"));
    QString upperScheme = a;
    upperScheme.replace(0, 4, QStringLiteral("HTTP"));
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                {QStringLiteral("--download"), a, upperScheme, server.url(QStringLiteral("/b.bin")), a,
                 QStringLiteral("--output"), dir.path()});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(child.readAllStandardOutput()).contains(QStringLiteral("All 2 downloads finished.")));
    EXPECT_EQ(dir.read(QStringLiteral("a.bin")), QByteArray("bytes of /a.bin"));
    EXPECT_EQ(dir.read(QStringLiteral("b.bin")), QByteArray("bytes of /b.bin"));
    // The two files and the engine's log, nothing else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("trawlex-run.log")}));
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/a.bin")), server.count(QStringLiteral("GET"), QStringLiteral("/b.bin")));
    EXPECT_EQ(server.count(QStringLiteral("HEAD"), QStringLiteral("/a.bin")), server.count(QStringLiteral("HEAD"), QStringLiteral("/b.bin")));
}

// The list keeps what a rerun needs, an ftp://user:password@ URL's password
// included: it is readable by its owner only, as is the log beside it.
TEST(DownloadRunner, FilesThatMayHoldPasswordsAreTheOwnersOnly)
{
    TempDir dir;
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                {QStringLiteral("--download"), QStringLiteral("ftp://user:s3cret@127.0.0.1:1/f.bin"),
                 QStringLiteral("--output"), dir.path()});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 1) << child.readAllStandardError().toStdString();
    ASSERT_TRUE(dir.read(QStringLiteral(".trawlex-run.list")).contains("s3cret"));
    for (const char *name : {".trawlex-run.list", "trawlex-run.log"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.file(QLatin1String(name))).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

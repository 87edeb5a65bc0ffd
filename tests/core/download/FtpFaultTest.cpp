// FTP servers that lie about a file's size or its restart position: every
// case ends with the exact file or fails saying why, never with wrong
// bytes reported finished.
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "FtpFixture.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// For a row with finishes false, message must be set, because the test searches for it then and
// ignores it otherwise. A non-null logged is checked for either outcome.
struct FtpFaultCase {
    const char *name;
    const char *fault;      // FtpFaultServer.py's mode
    bool finishes;          // with the exact bytes; otherwise failed
    const char *message;    // part of the failure's message
    const char *logged;     // part of a log line it must give
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter; otherwise it
// would dump the struct's bytes, pointers included.
[[maybe_unused]] void PrintTo(const FtpFaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// The numbers in the SizeDoubleTheFile text follow from the 300000 bytes the test generates: the
// announced size is twice that, 600000. Changing the length there means changing this text too.
const FtpFaultCase kCases[] = {
    {"Honest", "honest", true, nullptr, nullptr},
    {"SizeHalfTheFile", "size-half", false, "more bytes than its SIZE", nullptr},
    {"SizeDoubleTheFile", "size-double", false, "ends at 300000 bytes, its SIZE answer says 600000", nullptr},
    {"CutThenResumed", "cut", true, nullptr, nullptr},
    {"CutThenRestIgnored", "rest-ignored", true, nullptr, "does not honour REST"},
    {"CutWithoutRest", "cut-no-rest", true, nullptr, "refuses REST"},
};

class FtpFault : public ::testing::TestWithParam<FtpFaultCase>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the body can start the server
        // without asking again.
        if (!FtpFixture::available())
            GTEST_SKIP() << "pyftpdlib is not installed";
        yGetProxyManager()->SetEnabled(false);
        setUpController(controller, out.path());
        controller.DownloadInfo().FResponseTimeOutMs = 3000;
        controller.DownloadInfo().FAutoRetryCount = 1;
    }

    // Members are built from top to bottom and destroyed in reverse: the settings exist before the
    // controller is constructed, and the controller is gone before either directory object.
    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir root;
    TempDir out;
    TyaDownloadController controller;
};

} // namespace

TEST_P(FtpFault, EndsExactOrSaysWhy)
{
    const FtpFaultCase &c = GetParam();
    const QByteArray data = randomBytes(300000, 41);
    root.write(QStringLiteral("f.bin"), data);
    // Capturing starts before the server and the download, so that a line logged early in the run
    // is not missed.
    LogCapture log;
    FtpFixture server;
    ASSERT_TRUE(server.startFaulty(root.path(), QString::fromLatin1(c.fault))) << server.error();
    TyaDownloadItem *item = controller.AddTask(server.url(QStringLiteral("/f.bin")), QString(), ypsNone, QString(),
                                               QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    if (c.finishes) {
        // ASSERT ends the test here on any other state, so the hash and size below are compared
        // for a finished item only.
        ASSERT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
        EXPECT_EQ(item->FFileSize, data.size());
    } else {
        // Any state but finished will do for a failing row; what counts is that nothing lies under
        // the final name and that the message gives the reason.
        EXPECT_NE(item->FState, ypsFinished);
        EXPECT_FALSE(QFileInfo::exists(item->FFileName)) << item->FFileName;
        EXPECT_TRUE(item->FErrorMsg.contains(QLatin1String(c.message))) << item->FErrorMsg;
    }
    if (c.logged) {
        // Joining with line breaks allows one search over the whole log, while a phrase without a
        // break can still match only inside a single line.
        EXPECT_TRUE(log.lines().join(u'\n').contains(QLatin1String(c.logged))) << log.lines().join(u'\n');
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FtpFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FtpFaultCase> &p) { return p.param.name; });

// A part file with its first and last chunks stored and a gap between:
// only the gap is fetched, whatever the server does with REST.
TEST(FtpFaultResume, GapInTheMiddleIsFetchedInPlace)
{
    if (!FtpFixture::available())
        GTEST_SKIP() << "pyftpdlib is not installed";
    yGetProxyManager()->SetEnabled(false);
    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    // Each pass has its own directories, server and controller, so no part file or state of one
    // fault reaches the next.
    for (const char *fault : {"honest", "rest-ignored", "cut-no-rest"}) {
        TempDir root;
        TempDir out;
        const QByteArray data = randomBytes(300000, 47);
        root.write(QStringLiteral("g.bin"), data);
        FtpFixture server;
        ASSERT_TRUE(server.startFaulty(root.path(), QString::fromLatin1(fault))) << server.error();
        QByteArray part = data;
        // Bytes 102400 to 204799 become 'X', so a gap wrongly taken as stored would show up in the
        // hash.
        part.replace(102400, 102400, QByteArray(102400, 'X'));
        const QString name = out.file(QStringLiteral("g.bin"));
        out.write(QStringLiteral("g.bin.tdc"), part);
        // Both ends of a line are inclusive: the first covers 102400 bytes, the second the last
        // 95200 of 300000. The 102400 between them are named nowhere and therefore still have to
        // be fetched.
        out.write(QStringLiteral("g.bin.tdi"), "0;102399\r\n204800;299999\r\n");
        TyaDownloadController controller;
        setUpController(controller, out.path());
        TyaDownloadItem *item = controller.AddTask(server.url(QStringLiteral("/g.bin")), name, ypsNone, QString(),
                                                   QString(), false);
        // The item is new, so the resume flag and the known size are put on it by hand, before
        // runToEnd starts the transfer.
        item->FResume = true;
        item->FFileSize = data.size();
        ASSERT_TRUE(runToEnd(controller)) << fault;
        EXPECT_EQ(item->FState, ypsFinished) << fault << ' ' << item->FErrorMsg;
        EXPECT_EQ(fileSha256(name), sha256(data)) << fault;
    }
}

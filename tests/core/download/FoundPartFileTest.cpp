// A new download item whose name already has a part file finds it again:
// after a stop or a kill of an earlier run (whose item is gone) it resumes
// there, fetches only what is missing, and leaves neither a "_1" copy nor
// a part, index or validator file behind. Leftovers of another version are
// set aside; another address's part file and a finished file of the name
// are left alone.
#include "core/base/TyaWorkerPool.h"
#include "core/download/TyaDownloadFileIndexList.h"
#include "core/download/yPartFileTag.h"
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "EngineTestSupport.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// 16777216 bytes, which is 163 full chunks and a shorter last one of 86016 bytes.
constexpr qint64 kSize = 16LL * 1024 * 1024;
constexpr qint64 kChunk = 102400;

// Reads the index afresh on each call, so a poll sees what the other run has put on disk by then.
// The load result is not looked at, as polling starts before the first run may have written an
// index.
qint64 coveredBytes(const QString &indexFile)
{
    TyaDownloadFileIndexList index;
    index.LoadFromFile(indexFile);
    return index.CoveredBytes();
}

// Hidden files are listed too, so a forgotten dot file fails the comparisons; sorting by name
// gives them a fixed order.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The server hands out root and the downloads go to out. Each test starts nginx itself, after
// choosing its log and rate settings.
class FoundPartFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->SetEnabled(false);
        root.write(QStringLiteral("big.bin"), data);
    }

    // A new item for the file, as a rerun of a rule set or project makes it.
    TyaDownloadItem *fetchAsNewItem(TyaDownloadController &c)
    {
        // Every run of a test writes into the same out folder; that is the only link between an
        // earlier run and this item.
        setUpController(c, out.path());
        TyaDownloadItem *item = c.AddTask(nginx.url(QStringLiteral("/big.bin")), QString(), ypsNone, QString(),
                                          QString(), false);
        // EXPECT and not ASSERT, because a fatal assertion cannot return from a function that
        // gives back a value.
        EXPECT_TRUE(runToEnd(c, 120000));
        return item;
    }

    // Checks the item's state, its name without "_1" and its bytes. It does not look for
    // leftovers; callers compare filesIn for that.
    void expectOnlyTheFile(const TyaDownloadItem *item)
    {
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(item->FFileName, out.file(QStringLiteral("big.bin")));
        EXPECT_EQ(fileSha256(out.file(QStringLiteral("big.bin"))), sha256(data));
    }

    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    // The fixed seed gives the same bytes in each test, and the member keeps them at hand to build
    // part files and expected hashes.
    const QByteArray data = randomBytes(kSize, 91);
    TempDir root;
    TempDir out;
    NginxFixture nginx;
};

// Stopped ends a controller inside the test process by Stop; Killed ends a separate trawlex-run
// process by SIGKILL, which leaves it no chance to tidy up.
enum class FirstEnd { Stopped, Killed };

class FirstRun : public FoundPartFile, public ::testing::WithParamInterface<FirstEnd>
{
};

} // namespace

// Cuts a first run after a third of the file, measures what its index covers, then lets a fresh
// controller and item fetch the same address and compares the bytes the server sent with the gap
// that was left.
TEST_P(FirstRun, ANewItemResumesItsPartFile)
{
    ASSERT_TRUE(NginxFixture::available());
    nginx.setAccessLog(true);
    nginx.setRateLimit(2 * 1024 * 1024);  // per connection: the first run is cut in the middle
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();
    const QString index = out.file(QStringLiteral("big.bin.tdi"));
    // A third is 5592405 bytes by integer division.
    auto reachedAThird = [&] { return coveredBytes(index) >= kSize / 3; };

    if (GetParam() == FirstEnd::Stopped) {
        // Local to this branch, so the controller is gone before the second run begins.
        TyaDownloadController first;
        setUpController(first, out.path());
        first.AddTask(nginx.url(QStringLiteral("/big.bin")), QString(), ypsNone, QString(), QString(), false);
        first.Start(ydmNormal);
        ASSERT_TRUE(spinUntil(reachedAThird, 60000));
        first.Stop();
        // The stopped run's requests end by themselves; counted as before.
        ASSERT_TRUE(spinUntil([] { return TyaWorkerPool::Instance().BusyCount() == 0; }, 10000));
    } else {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run"),
                    {QStringLiteral("--download"), nginx.url(QStringLiteral("/big.bin")), QStringLiteral("--output"),
                     out.path(), QStringLiteral("--connections"), QStringLiteral("4")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Also ends when the child exits, so an early end is reported at once and not after the
        // full minute; the next check tells the two apart.
        ASSERT_TRUE(spinUntil([&] { return reachedAThird() || child.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(child.state(), QProcess::Running) << "finished before the kill";
        ::kill(pid_t(child.processId()), SIGKILL);
        // Only after the process has ended are the part file and index certain to stay as they are
        // for the measurements below.
        ASSERT_TRUE(child.waitForFinished(10000));
        // Nothing of the earlier item is known any more.
        QFile::remove(out.file(QStringLiteral(".trawlex-run.list")));
        // Besides carrying over knowledge, these files would show up in the folder listing at the
        // end.
        QFile::remove(out.file(QStringLiteral("trawlex-run.log")));
    }
    const qint64 covered = coveredBytes(index);
    ASSERT_GE(covered, kSize / 3);
    // Something must be left to fetch, or the second run would prove nothing about resuming.
    ASSERT_LT(covered, kSize);
    ASSERT_TRUE(QFileInfo::exists(out.file(QStringLiteral("big.bin.tdv"))));
    // A condition that never holds makes this a plain 300 ms pause with the event loop running.
    // Without it, late log lines of the first run would be counted for the second.
    spinUntil([] { return false; }, 300);  // nginx writes its log lines
    const qint64 servedBefore = nginx.bodyBytesSent();

    TyaDownloadController again;
    const TyaDownloadItem *item = fetchAsNewItem(again);
    expectOnlyTheFile(item);
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("big.bin")});
    // Only the gaps came again, and the chunks that were in flight.
    spinUntil([] { return false; }, 300);
    const qint64 servedAgain = nginx.bodyBytesSent() - servedBefore;
    // With exactly a third covered the limit is 11184811 + 1638400 = 12823211 bytes, below the
    // 16777216 that a start from zero would cost.
    EXPECT_LE(servedAgain, kSize - covered + 16 * kChunk) << servedAgain << " for " << kSize - covered << " missing";
}

INSTANTIATE_TEST_SUITE_P(Ends, FirstRun, ::testing::Values(FirstEnd::Stopped, FirstEnd::Killed),
                         [](const ::testing::TestParamInfo<FirstEnd> &p) {
                             // The names become part of the test name, so they may hold only
                             // letters, digits and underscores.
                             return p.param == FirstEnd::Stopped ? "Stopped" : "Killed";
                         });

// The three cases share one server and one folder, so the first two remove their files at the end;
// a leftover would change the names the next case gets.
TEST_F(FoundPartFile, LeftoversUnderTheName)
{
    ASSERT_TRUE(NginxFixture::available());
    nginx.setAccessLog(true);
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error();
    const QString url = nginx.url(QStringLiteral("/big.bin"));
    // Half of the file stored under name, as a killed run of this address
    // leaves it.
    auto leaveHalf = [&](const QString &name, const QString &forUrl) {
        // The part file has its full size, but the second half is zeros. A run that trusted the
        // size and not the index would end with the wrong hash.
        QByteArray part = data.left(kSize / 2) + QByteArray(kSize - kSize / 2, '\0');
        out.write(name + QStringLiteral(".tdc"), part);
        // The range end is inclusive: half is 8388608 bytes, so the line reads "0;8388607".
        out.write(name + QStringLiteral(".tdi"), "0;" + QByteArray::number(kSize / 2 - 1) + "\r\n");
        TyaPartFileValidator v;
        v.Size = kSize;
        v.Url = forUrl;
        // A failure here leaves only the lambda; the test goes on and fails later in its case.
        ASSERT_TRUE(ySavePartFileValidator(out.file(name + QStringLiteral(".tdv")), v));
    };

    {
        SCOPED_TRACE("another version: set aside, the whole file under the same name");
        out.write(QStringLiteral("big.bin.tdc"), QByteArray(1000, 'x'));
        // The index calls all 1000 foreign bytes stored, so keeping any of them would spoil the
        // hash.
        out.write(QStringLiteral("big.bin.tdi"), "0;999\r\n");
        ASSERT_TRUE(ySavePartFileTag(out.file(QStringLiteral("big.bin.tdv")), QStringLiteral("\"old\"")));
        enginetest::LogLines log;
        TyaDownloadController c;
        const qint64 before = nginx.bodyBytesSent();
        expectOnlyTheFile(fetchAsNewItem(c));
        EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("big.bin")});
        EXPECT_TRUE(log.contains(QStringLiteral("Removed a part file that does not hold this file")));
        spinUntil([] { return false; }, 300);
        // At least the full size was sent, so nothing was taken over from the old part file.
        EXPECT_GE(nginx.bodyBytesSent() - before, kSize);
        QFile::remove(out.file(QStringLiteral("big.bin")));
    }
    {
        SCOPED_TRACE("a finished file of the name stays; the part file beside it resumes");
        out.write(QStringLiteral("big.bin"), "another file");
        // The stored half lies under the name the download moves on to, since big.bin is taken.
        leaveHalf(QStringLiteral("big_1.bin"), url);
        TyaDownloadController c;
        const qint64 before = nginx.bodyBytesSent();
        const TyaDownloadItem *item = fetchAsNewItem(c);
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(item->FFileName, out.file(QStringLiteral("big_1.bin")));
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
        EXPECT_EQ(out.read(QStringLiteral("big.bin")), QByteArray("another file"));
        EXPECT_EQ(filesIn(out.path()), (QStringList{QStringLiteral("big.bin"), QStringLiteral("big_1.bin")}));
        spinUntil([] { return false; }, 300);
        // At most 8388608 + 1638400 = 10027008 bytes, so fetching the whole file again would fail.
        EXPECT_LE(nginx.bodyBytesSent() - before, kSize / 2 + 16 * kChunk);
        for (const QString &name : filesIn(out.path()))
            QFile::remove(out.file(name));
    }
    {
        SCOPED_TRACE("another address's part file under the name is left alone");
        // The stored half holds the right bytes and size; only the address in the validator
        // differs, so that alone must keep the download away from it.
        leaveHalf(QStringLiteral("big.bin"), QStringLiteral("http://elsewhere.test/big.bin"));
        const QByteArray theirs = out.read(QStringLiteral("big.bin.tdc"));
        TyaDownloadController c;
        const TyaDownloadItem *item = fetchAsNewItem(c);
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(item->FFileName, out.file(QStringLiteral("big_1.bin")));
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
        EXPECT_EQ(out.read(QStringLiteral("big.bin.tdc")), theirs);
        EXPECT_TRUE(QFileInfo::exists(out.file(QStringLiteral("big.bin.tdi"))));
    }
}

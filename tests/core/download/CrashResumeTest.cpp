// A download killed with SIGKILL at several points resumes from its part
// file and index, fetches only what is missing, and ends with the same
// bytes as the source. After every kill, each range the index lists must
// hold the source's bytes in the part file.
#include "core/download/TyaDownloadFileIndexList.h"

#include "DownloadTestSupport.h"
#include "NginxFixture.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The size is 200 whole blocks, so the source file can be written and checked block by block
// without a partial one at the end.
constexpr qint64 kSize = 200LL * 1024 * 1024;
constexpr qint64 kBlock = 1024 * 1024;

// Each block has its own seed, so a piece can be made again without keeping 200 MiB in memory, and
// bytes stored under the wrong block show up as a mismatch.
QByteArray sourceBlock(qint64 index)
{
    return randomBytes(kBlock, quint32(1000 + index));
}

QString runner()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trawlex-run");
}

// Bytes the index lists, checked against the source; -1 on a mismatch.
qint64 checkIndexAgainstSource(const QString &partFile, const QString &indexFile)
{
    TyaDownloadFileIndexList index;
    if (!index.LoadFromFile(indexFile))
        return -1;
    QFile part(partFile);
    // The part file must already have its full length, although much of it is still missing.
    if (!part.open(QIODevice::ReadOnly) || part.size() != kSize)
        return -1;
    for (int i = 0; i < index.Count(); ++i) {
        const TyaDownloadFileIndex r = index.Item(i);
        if (r.Total() == 0)
            continue;
        // Both ends of a range are inclusive, and a range may cross blocks, so it is compared one
        // block at a time. For 1000000 to 1100000 the first piece ends at 1048575 and the next
        // begins at 1048576, in block 1.
        for (qint64 pos = r.StartPos; pos <= r.EndPos;) {
            const qint64 block = pos / kBlock;
            const qint64 end = std::min(r.EndPos, (block + 1) * kBlock - 1);
            part.seek(pos);
            const QByteArray stored = part.read(end - pos + 1);
            if (stored != sourceBlock(block).mid(pos - block * kBlock, end - pos + 1))
                return -1;
            pos = end + 1;
        }
    }
    return index.CoveredBytes();
}

} // namespace

TEST(CrashResume, KilledRunsResumeAndEndWithTheSameBytes)
{
    ASSERT_TRUE(QFileInfo::exists(runner())) << runner().toStdString();
    TempDir root, out;
    {
        QFile big(root.file(QStringLiteral("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        for (qint64 b = 0; b < kSize / kBlock; ++b)
            ASSERT_EQ(big.write(sourceBlock(b)), kBlock);
    }
    NginxFixture nginx;
    nginx.setAccessLog(true);
    nginx.setRateLimit(15 * 1024 * 1024);  // per connection: kills land where they should
    ASSERT_TRUE(nginx.start(root.path())) << nginx.error().toStdString();
    const QStringList args = {QStringLiteral("--download"), nginx.url(QStringLiteral("/big.bin")),
                              QStringLiteral("--output"), out.path(), QStringLiteral("--connections"),
                              QStringLiteral("4")};
    const QString partFile = out.file(QStringLiteral("big.bin.tdc"));
    const QString indexFile = out.file(QStringLiteral("big.bin.tdi"));

    qint64 coveredBefore = 0;
    for (const double point : {0.15, 0.45, 0.75}) {
        SCOPED_TRACE(point);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(runner(), args);
        ASSERT_TRUE(child.waitForStarted(10000));
        // Kill once the index lists the point's share of the file.
        const bool reached = spinUntil(
            [&] {
                TyaDownloadFileIndexList index;
                index.LoadFromFile(indexFile);
                return index.CoveredBytes() >= qint64(point * double(kSize))
                       || child.state() == QProcess::NotRunning;
            },
            120000);
        ASSERT_TRUE(reached);
        ASSERT_EQ(child.state(), QProcess::Running) << "finished before the kill";
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        const qint64 covered = checkIndexAgainstSource(partFile, indexFile);
        ASSERT_GE(covered, coveredBefore) << "the index lists bytes the part file does not hold";
        coveredBefore = covered;
    }
    ASSERT_GT(coveredBefore, kSize / 2);

    const qint64 servedBefore = nginx.bodyBytesSent();
    QProcess last;
    last.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    last.start(runner(), args);
    ASSERT_TRUE(last.waitForFinished(180000));
    EXPECT_EQ(last.exitCode(), 0) << last.readAllStandardOutput().toStdString();
    EXPECT_FALSE(QFileInfo::exists(partFile));
    EXPECT_FALSE(QFileInfo::exists(indexFile));
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("big_1.bin"))));
    EXPECT_EQ(fileSha256(out.file(QStringLiteral("big.bin"))), fileSha256(root.file(QStringLiteral("big.bin"))));
    // Only the gaps (and the chunks that were in flight) came again.
    const qint64 servedLast = nginx.bodyBytesSent() - servedBefore;
    EXPECT_LE(servedLast, kSize - coveredBefore + 16 * 102400) << servedLast;
}

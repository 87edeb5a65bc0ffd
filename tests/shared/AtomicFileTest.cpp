// Replacing a whole file: the new bytes or the old file, never half of one;
// the permissions asked for; a link's target replaced, not the link.
#include "shared/yAtomicFile.h"

#include "QtPrinters.h"
#include "TempDir.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Checks yWriteFileAtomic() on real files: the content after success, the untouched old file after
// a failure, and the resulting permissions. The full-disk case runs on a small tmpfs mount and is
// skipped where that cannot be made. modeOf() reads the permission bits straight from stat().
mode_t modeOf(const QString &path)
{
    struct stat st {};
    // The mask removes the file type and keeps the permission bits. A failed stat gives 0, which
    // equals none of the modes expected below.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(yWriteFileAtomic, ReplacesWholeOrLeavesTheOldFile)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("list.txt"), "old\r\n");
    ASSERT_TRUE(yWriteFileAtomic(path, "new\r\n"));
    EXPECT_EQ(dir.read(QStringLiteral("list.txt")), "new\r\n");

    QString error;
    EXPECT_FALSE(yWriteFileAtomic(dir.file(QStringLiteral("missing/list.txt")), "x", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create "))) << error.toStdString();
    // The failed call must not leave a temporary file or create the missing folder's file
    // elsewhere.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.txt")});
}

TEST(yWriteFileAtomic, FullDiskKeepsTheOldFile)
{
    TmpfsMount disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.path() + QStringLiteral("list.txt");
    ASSERT_TRUE(yWriteFileAtomic(path, QByteArray(1000, 'o')));
    // With the disk full, the 64 KiB of new data have nowhere to go. The old 1000 bytes survive
    // only if the new ones are written to a separate file first.
    ASSERT_TRUE(disk.fill());
    QString error;
    EXPECT_FALSE(yWriteFileAtomic(path, QByteArray(64 * 1024, 'n'), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left"))) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray(1000, 'o'));
    // Only the old file and the filler: no temporary file stays behind.
    for (const QString &name : QDir(disk.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".new"))) << name.toStdString();
}

TEST(yWriteFileAtomic, PermissionsAndLinks)
{
    TempDir dir;
    const QString kept = dir.write(QStringLiteral("kept.txt"), "old");
    // 0640 is not what a new file gets under the common mask 022, so the check shows that the old
    // mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(yWriteFileAtomic(kept, "new"));
    EXPECT_EQ(modeOf(kept), mode_t(0640));

    // Owner-only also for a file that was readable by others before.
    const QString secret = dir.write(QStringLiteral("secret.txt"), "old");
    // Starts from 0644 to show that OwnerOnly wins over keeping the existing mode.
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0644), 0);
    ASSERT_TRUE(yWriteFileAtomic(secret, "password", nullptr, TyaFileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(secret), mode_t(0600));
    const QString fresh = dir.file(QStringLiteral("fresh.txt"));
    ASSERT_TRUE(yWriteFileAtomic(fresh, "password", nullptr, TyaFileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(fresh), mode_t(0600));

    const QString link = dir.file(QStringLiteral("link.txt"));
    // A plain rename onto the link's path would replace the link by a file and leave kept.txt
    // unchanged; the two checks below rule out both.
    ASSERT_TRUE(QFile::link(kept, link));
    ASSERT_TRUE(yWriteFileAtomic(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.read(QStringLiteral("kept.txt")), "through the link");
}

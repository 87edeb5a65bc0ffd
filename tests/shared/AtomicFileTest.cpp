// Replacing a file on a full disk keeps the old file whole.
#include "core/base/ySafeSave.h"

#include "QtPrinters.h"
#include "TempDir.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(ySaveFileSafely, ReplacesWholeOrLeavesTheOldFile)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("list.txt"), "old\r\n");
    ASSERT_TRUE(ySaveFileSafely(path, "new\r\n"));
    EXPECT_EQ(dir.read(QStringLiteral("list.txt")), "new\r\n");

    QString error;
    EXPECT_FALSE(ySaveFileSafely(dir.file(QStringLiteral("missing/list.txt")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ySaveFileSafely, FullDiskKeepsTheOldFile)
{
    TmpfsMount disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.path() + QStringLiteral("list.txt");
    ASSERT_TRUE(ySaveFileSafely(path, QByteArray(1000, 'o')));
    ASSERT_TRUE(disk.fill());
    QString error;
    EXPECT_FALSE(ySaveFileSafely(path, QByteArray(64 * 1024, 'n'), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left"))) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray(1000, 'o'));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));
}

/*
 * Tests how ySendMail turns name=value fields into an xdg-email command line. A fake xdg-email
 * script, placed first on PATH, records its arguments in a file that the test then reads back. The
 * other tests check the argument list alone and the result when PATH holds no mailer.
 */
#include "shared/ySendMail.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct PathScope {
    // Initialized before the constructor body runs, so it holds the PATH from before the change.
    QByteArray saved = qgetenv("PATH");
    explicit PathScope(const QString &path) { qputenv("PATH", path.toUtf8()); }
    ~PathScope() { qputenv("PATH", saved); }
};

// Waits (bounded) for the detached fake mailer to leave its record.
QByteArray waitForFile(const QString &path)
{
    // At most 500 waits of 10 ms, about 5 s; a file that never appears gives an empty array.
    for (int i = 0; i < 500 && !QFileInfo::exists(path); ++i)
        QThread::msleep(10);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ySendMail, HandsTheMessageToXdgEmail)
{
    TempDir dir;
    const QString record = dir.file("args.txt");
    // The script writes a .tmp file and renames it, so the wait cannot pick up a half-written
    // record.
    dir.write("bin/xdg-email",
              QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(dir.file("bin/xdg-email"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString first = dir.write("report one.txt", "a");
    const QString third = dir.write("report3.txt", "c");
    PathScope path(dir.file("bin") + ":/usr/bin:/bin");

    const int result = ySendMail({"to=help@example.org?cc=x@y.z", "Subject=For Tech Support",
                                  "body=Hello $(id)", "attachment0=" + first, "attachment2=" + third});
    EXPECT_EQ(result, 0);
    const QStringList args = QString::fromUtf8(waitForFile(record)).split('\n', Qt::SkipEmptyParts);
    // The third file is absent because the gap at attachment1 ends the attachments. The "?" and
    // "=" arrive as %3F and %3D, which keeps cc inside the address, and $(id) arrives unexpanded.
    EXPECT_EQ(args, QStringList({"--utf8", "--subject", "For Tech Support", "--body", "Hello $(id)",
                                 "--attach", first, "mailto:help@example.org%3Fcc%3Dx@y.z"}));
}

TEST(ySendMail, MessageWithoutOptionalFields)
{
    EXPECT_EQ(ySendMailArguments({"attachment0=", "attachment1=/x"}), QStringList({"--utf8"}));
    // Field names match in any case, and an entry without "=" is dropped.
    EXPECT_EQ(ySendMailArguments({"TO=a@b.c", "noise"}), QStringList({"--utf8", "mailto:a@b.c"}));
}

TEST(ySendMail, AnswersNonZeroWithoutXdgEmail)
{
    TempDir empty;
    PathScope path(empty.path());
    EXPECT_NE(ySendMail({"to=a@b.c", "subject=x"}), 0);
}

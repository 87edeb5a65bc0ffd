// The rule that decides whether a part file left under a download's name is
// resumed, set aside or left to the download it belongs to; the validator
// file it reads; and the hold that keeps a running download's part file
// from every other download.
#include "core/base/yOleDate.h"
#include "core/download/TyaPartFile.h"
#include "core/download/yPartFileMatch.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString kUrl = QStringLiteral("http://h.test/f.bin");
constexpr qint64 kSize = 250000;
const double kDate = yDateTimeToOle(QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0)));
// OLE dates count in days, so one second is a day divided by 86400.
constexpr double kSecond = 1.0 / 86400.0;

// A part file of this very download, left by a killed run.
TyaLeftPartFile ownLeftovers()
{
    // PartSize equals the full size even though the download is unfinished: a part file is created
    // at its final length, and the index tells which bytes are stored. Table rows start from this
    // state and spoil one thing or a few.
    TyaLeftPartFile left;
    left.PartFile = true;
    left.PartSize = kSize;
    left.IndexFile = true;
    left.ValidatorFile = true;
    left.Stored.ETag = QStringLiteral("\"v1\"");
    left.Stored.LastModified = kDate;
    left.Stored.Size = kSize;
    left.Stored.Url = kUrl;
    return left;
}

// Agrees with ownLeftovers() in address, size, tag and date, so the unchanged pair has to give
// ypmResume.
TyaRemoteFile theFile()
{
    TyaRemoteFile remote;
    remote.Url = kUrl;
    remote.Size = kSize;
    remote.ETag = QStringLiteral("\"v1\"");
    remote.LastModified = kDate;
    return remote;
}

// The changes are lambdas without captures, which convert to plain function pointers; they work on
// the pair they are handed.
struct MatchCase {
    const char *name;
    void (*change)(TyaLeftPartFile &, TyaRemoteFile &);
    TyaPartFileMatch expected;
};

} // namespace

TEST(yMatchPartFile, Table)
{
    // The rows also fix which answer wins when several apply: ypmTaken comes before ypmSetAside,
    // and that before ypmResume. Dates half a second apart count as equal, dates two seconds apart
    // do not.
    const MatchCase cases[] = {
        {"nothing left", [](TyaLeftPartFile &l, TyaRemoteFile &) { l = TyaLeftPartFile(); }, ypmNone},
        {"its own part file", [](TyaLeftPartFile &, TyaRemoteFile &) {}, ypmResume},
        {"no validator file (an older run)", [](TyaLeftPartFile &l, TyaRemoteFile &) {
             // The stored values are emptied together with the flag, as no file means nothing was
             // read. Address, tag and date then have nothing to be compared with, and the matching
             // sizes are enough to resume.
             l.ValidatorFile = false;
             l.Stored = TyaPartFileValidator();
         }, ypmResume},
        {"validator with the ETag only", [](TyaLeftPartFile &l, TyaRemoteFile &) {
             // A zero date, a size of -1 and an empty address mean unknown, and an unknown value
             // does not count as a difference.
             l.Stored.LastModified = 0;
             l.Stored.Size = -1;
             l.Stored.Url.clear();
         }, ypmResume},
        {"weak tag of the same version", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.Stored.ETag = "W/\"v1\""; }, ypmResume},
        {"server sends no ETag now", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.ETag.clear(); }, ypmResume},
        {"date within a second", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.LastModified += kSecond / 2; }, ypmResume},
        {"another ETag", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.ETag = "\"v2\""; }, ypmSetAside},
        {"another date", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.LastModified += 2 * kSecond; }, ypmSetAside},
        {"another size on the server", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.Size = kSize + 1; }, ypmSetAside},
        {"part file of another size", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.PartSize = 1000; }, ypmSetAside},
        {"validator of another size", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.Stored.Size = 1000; }, ypmSetAside},
        {"size unknown", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.Size = -1; }, ypmSetAside},
        {"part file without index", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.IndexFile = false; }, ypmSetAside},
        {"index without part file", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.PartFile = false; }, ypmSetAside},
        {"validator alone", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.PartFile = l.IndexFile = false; }, ypmSetAside},
        {"download restarted from zero", [](TyaLeftPartFile &, TyaRemoteFile &r) { r.Reset = true; }, ypmSetAside},
        {"held by a running download", [](TyaLeftPartFile &l, TyaRemoteFile &) { l.Held = true; }, ypmTaken},
        {"held, even of another version", [](TyaLeftPartFile &l, TyaRemoteFile &r) {
             // The other size alone would give ypmSetAside, but moving a file that a running
             // download is writing must not happen, so the hold decides first.
             l.Held = true;
             r.Size = 1;
         }, ypmTaken},
        {"fetched from another address", [](TyaLeftPartFile &l, TyaRemoteFile &) {
             l.Stored.Url = QStringLiteral("http://h.test/other/f.bin");
         }, ypmTaken},
        {"another address, restarted", [](TyaLeftPartFile &l, TyaRemoteFile &r) {
             // A restart alone sets its own leftovers aside; with a foreign address they belong to
             // another download and stay where they are.
             l.Stored.Url = QStringLiteral("http://other.test/f.bin");
             r.Reset = true;
         }, ypmTaken},
    };
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are made anew for each row, so one row's change cannot leak into the next.
        TyaLeftPartFile left = ownLeftovers();
        TyaRemoteFile remote = theFile();
        c.change(left, remote);
        EXPECT_EQ(yMatchPartFile(left, remote), c.expected);
    }
}

TEST(yPartFileValidator, KeepsWhatTheRuleComparesAndReadsOlderFiles)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("f.bin.tdv"));
    TyaPartFileValidator v;
    v.ETag = QStringLiteral("\"abc\"");
    v.LastModified = kDate;
    // Larger than a signed 32-bit integer can hold (2147483647), so a size narrowed on the way to
    // disk or back would fail the comparison below.
    v.Size = 3000000000LL;
    v.Url = kUrl;
    ASSERT_TRUE(ySavePartFileValidator(path, v));
    const TyaPartFileValidator back = yLoadPartFileValidator(path);
    EXPECT_EQ(back.ETag, v.ETag);
    // The date may lose a little in the round trip; a tenth of a second is well within the half
    // second that the table accepts as equal.
    EXPECT_NEAR(back.LastModified, kDate, kSecond / 10);
    EXPECT_EQ(back.Size, v.Size);
    EXPECT_EQ(back.Url, kUrl);

    // The form an earlier version wrote: the ETag alone.
    dir.write(QStringLiteral("old.tdv"), "ETag: \"x\"\r\n");
    const TyaPartFileValidator old = yLoadPartFileValidator(dir.file(QStringLiteral("old.tdv")));
    EXPECT_EQ(old.ETag, QStringLiteral("\"x\""));
    EXPECT_EQ(old.Size, -1);
    EXPECT_TRUE(old.Url.isEmpty());

    // Saving a validator with nothing in it succeeds and removes the file written above, so no
    // stale tag remains for a later run to compare with.
    ASSERT_TRUE(ySavePartFileValidator(path, TyaPartFileValidator()));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(TyaPartFile, AHeldPartFileIsLeftToItsDownload)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("f.bin.tdc"));
    TyaPartFile running;
    ASSERT_TRUE(running.Create(path, 1000));
    ASSERT_TRUE(running.Open(path, dir.file(QStringLiteral("f.bin.tdi"))));
    // Puts three bytes at offset 10, a mark that the read further down uses to prove that the
    // refused Create changed nothing.
    ASSERT_TRUE(running.Write("abc", 3, 10));

    // Another download, of this process too, neither holds nor empties it.
    TyaPartFile other;
    EXPECT_FALSE(other.Hold(path));
    // Read right after Hold, before another call can overwrite errno; this value tells a file held
    // elsewhere from other failures. The hold must work between two objects of one process, which
    // classic fcntl record locks would not give.
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(other.Create(path, 50));
    // A Create that shortened the file before asking for the hold would leave another size here.
    EXPECT_EQ(QFileInfo(path).size(), 1000);
    EXPECT_EQ(dir.read(QStringLiteral("f.bin.tdc")).mid(10, 3), QByteArray("abc"));

    // The hold outlives the descriptor handed over for the sync, and ends
    // with Close.
    TyaFileDescriptor part = running.TakePart();
    EXPECT_FALSE(other.Hold(path));
    // The descriptor in part is still in scope, so the hold has to end through Close and not
    // through the end of that variable.
    running.Close();
    // The same object was refused before and succeeds now: a failed Hold leaves it usable.
    EXPECT_TRUE(other.Hold(path));
}

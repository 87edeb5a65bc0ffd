/*
 * Builds small archives with writeTestZip, unpacks them with TyaSafeExtract::Extract into
 * temporary folders, and checks both the result and what is really on disk. Two of its parts, the
 * cleaning of entry names and the choice of file modes, are also tested directly through tables of
 * inputs and expected values. Where an archive must be refused, a failed result is mostly not
 * enough: filesBelow has to find the target folder empty as well. The tests rely on POSIX calls
 * for links, modes and the umask.
 */
#include "companions/TyaSafeExtract.h"

#include "QtPrinters.h"
#include "TempDir.h"
#include "TestZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Lists everything under a folder, subfolders included, so even an empty folder left behind counts
// as something written. Hidden and System bring in dot files, dangling links and special files,
// which a plain listing would leave out. Links to folders are listed but not entered.
QStringList filesBelow(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(dir.size());
    // The iterator promises no order; sorting keeps failure messages the same from run to run.
    found.sort();
    return found;
}

TEST(TyaSafeExtract, EntryNames)
{
    // Backslashes count as separators, and "." and empty parts drop out. A ".." is refused even
    // where the path would stay inside: "a\..\x" would come to "x". A name with nothing left, such
    // as "./", is refused like an empty one.
    const struct {
        const char *name;
        const char *expected;  // nullptr: refused
    } cases[] = {
        {"Shop/Rules.ini", "Shop/Rules.ini"},
        {"Languages\\English.en", "Languages/English.en"},
        {"./a//b/./c", "a/b/c"},
        {"dir/", "dir"},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a\\..\\x", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share", nullptr},
        {"C:\\Windows\\x", nullptr},
        {"c:x", nullptr},
        {"", nullptr},
        {"./", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> path = TyaSafeExtract::RelativeEntryPath(QString::fromUtf8(c.name));
        // The placeholder lets a wrongly refused name show up as a plain mismatch instead of
        // reading an empty optional.
        if (c.expected)
            EXPECT_EQ(path.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected));
        else
            EXPECT_FALSE(path.has_value()) << path->toStdString();
    }
}

TEST(TyaSafeExtract, UnpacksFoldersFilesAndInnerLinks)
{
    TempDir dir;
    const QString zip = dir.file(QStringLiteral("good.zip"));
    // No entry announces Shop/Sub or bin, so the extraction has to create these parents itself.
    // The link's target is relative to the link's own folder: "Sub/List.ini" seen from Shop is
    // Shop/Sub/List.ini.
    ASSERT_TRUE(writeTestZip(zip, {
        TestZipEntry::folder(QStringLiteral("Shop/")),
        TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "[Options]\nVer=2\n"),
        TestZipEntry::file(QStringLiteral("Shop\\Sub\\List.ini"), "list"),
        TestZipEntry::file(QStringLiteral("bin/tool"), "#!/bin/sh\n", 04755),
        TestZipEntry::symlink(QStringLiteral("Shop/Latest.ini"), QStringLiteral("Sub/List.ini")),
    }));
    const QString stage = dir.file(QStringLiteral("stage"));
    ASSERT_TRUE(QDir().mkpath(stage));
    const TyaExtractResult result = TyaSafeExtract::Extract(zip, stage);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Counts the archive's own entries, with the folder and the link among them, but not the
    // parents created on the way.
    EXPECT_EQ(result.entries.size(), 5);
    EXPECT_EQ(dir.read(QStringLiteral("stage/Shop/Rules.ini")), "[Options]\nVer=2\n");
    EXPECT_EQ(dir.read(QStringLiteral("stage/Shop/Sub/List.ini")), "list");
    EXPECT_EQ(QFileInfo(stage + QStringLiteral("/Shop/Latest.ini")).symLinkTarget(),
              QFileInfo(stage + QStringLiteral("/Shop/Sub/List.ini")).canonicalFilePath());
    // Runnable stays runnable; set-id bits never survive.
    const QFile::Permissions perms = QFileInfo(stage + QStringLiteral("/bin/tool")).permissions();
    EXPECT_TRUE(perms & QFile::ExeOwner);
    struct stat info;
    // QFileInfo's permissions have no set-id bits, so the raw mode is needed for this check.
    ASSERT_EQ(::stat(QFile::encodeName(stage + QStringLiteral("/bin/tool")).constData(), &info), 0);
    // The mask covers set-user-id, set-group-id and sticky; the archive's 04755 kept as it was
    // would leave 04000 here.
    EXPECT_EQ(info.st_mode & 07000, 0u);
}

// One hostile entry among good ones refuses the whole archive: nothing is
// written, not even the good entries before it.
TEST(TyaSafeExtract, RefusesHostileArchivesWhole)
{
    TempDir dir;
    // A real folder, so the entries that give its absolute path have somewhere to land if they get
    // through.
    const QString outside = dir.file(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The relative link shows why targets are resolved from the link's place: from Shop, the first
    // ".." of "../../outside" reaches the top of the target folder and the second one leaves it.
    const struct {
        const char *label;
        TestZipEntry hostile;
    } cases[] = {
        {"dot-dot", TestZipEntry::file(QStringLiteral("../outside/escaped.txt"), "x")},
        {"dot-dot inside", TestZipEntry::file(QStringLiteral("Shop/../../outside/escaped.txt"), "x")},
        {"backslash dot-dot", TestZipEntry::file(QStringLiteral("..\\outside\\escaped.txt"), "x")},
        {"absolute", TestZipEntry::file(outside + QStringLiteral("/escaped.txt"), "x")},
        {"link out", TestZipEntry::symlink(QStringLiteral("Shop/out"), QStringLiteral("../../outside"))},
        {"absolute link", TestZipEntry::symlink(QStringLiteral("Shop/out"), outside)},
        {"device", {QStringLiteral("Shop/dev"), "x", TestZipEntry::CharDevice, QString(), 0644}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = dir.file(QStringLiteral("hostile.zip"));
        // Every round reuses the same path, so the archive of the round before is removed first.
        QFile::remove(zip);
        // The good entry comes first on purpose: an extraction that checked entries only as it
        // wrote them would leave Shop/Rules.ini behind.
        ASSERT_TRUE(writeTestZip(zip, {TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "good"), c.hostile}));
        TempDir stage;
        const TyaExtractResult result = TyaSafeExtract::Extract(zip, stage.path());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(filesBelow(stage.path()).isEmpty()) << filesBelow(stage.path()).join(u' ').toStdString();
        EXPECT_TRUE(filesBelow(outside + QLatin1Char('/')).isEmpty());
    }
}

// The zip reader takes a FIFO mode for a plain file; no FIFO may appear.
TEST(TyaSafeExtract, NeverMakesAFifo)
{
    TempDir dir;
    const QString zip = dir.file(QStringLiteral("fifo.zip"));
    ASSERT_TRUE(writeTestZip(zip, {{QStringLiteral("Shop/pipe"), "x", TestZipEntry::Fifo, QString(), 0644}}));
    TempDir stage;
    // The result is ignored because both outcomes are fine: refusing the archive, or writing a
    // regular file.
    TyaSafeExtract::Extract(zip, stage.path());
    struct stat info;
    // lstat looks at the entry itself and does not follow a link. If nothing was written it fails,
    // and the test passes.
    if (::lstat(QFile::encodeName(stage.file(QStringLiteral("Shop/pipe"))).constData(), &info) == 0) {
        EXPECT_TRUE(S_ISREG(info.st_mode));
    }
}

// A link to a folder inside the archive, then an entry written "through" it.
TEST(TyaSafeExtract, RefusesWritingThroughAnEarlierLink)
{
    TempDir dir;
    const QString zip = dir.file(QStringLiteral("through.zip"));
    // The link alone stays inside the archive, like the accepted one in the test of good archives.
    // What gets this one refused is the later entry that uses the link as a folder, which would
    // really write Shop/x.ini.
    ASSERT_TRUE(writeTestZip(zip, {
        TestZipEntry::folder(QStringLiteral("Shop/")),
        TestZipEntry::symlink(QStringLiteral("alias"), QStringLiteral("Shop")),
        TestZipEntry::file(QStringLiteral("alias/x.ini"), "x"),
    }));
    TempDir stage;
    EXPECT_FALSE(TyaSafeExtract::Extract(zip, stage.path()).ok);
    // The Shop folder comes before the bad entry and must not be left behind either.
    EXPECT_TRUE(filesBelow(stage.path()).isEmpty());
}

TEST(TyaSafeExtract, BrokenArchivesGiveAnError)
{
    TempDir dir;
    const QString notZip = dir.write(QStringLiteral("plain.zip"), "this is not an archive");
    TempDir stage;
    TyaExtractResult result = TyaSafeExtract::Extract(notZip, stage.path());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());

    // Cut in the middle: the central directory is gone.
    const QString good = dir.file(QStringLiteral("good.zip"));
    ASSERT_TRUE(writeTestZip(good, {TestZipEntry::file(QStringLiteral("a.txt"), QByteArray(20000, 'a'))}));
    const QByteArray bytes = dir.read(QStringLiteral("good.zip"));
    // A ZIP file is read from the directory at its end, so the first half still begins like an
    // archive but cannot be listed.
    const QString cut = dir.write(QStringLiteral("cut.zip"), bytes.left(bytes.size() / 2));
    result = TyaSafeExtract::Extract(cut, stage.path());
    EXPECT_FALSE(result.ok);

    result = TyaSafeExtract::Extract(dir.file(QStringLiteral("missing.zip")), stage.path());
    EXPECT_FALSE(result.ok);
}

// An archive that would unpack beyond a limit is refused before anything is
// written: a bomb of zeros, a ratio beyond the allowed one, too many entries.
TEST(TyaSafeExtract, ArchiveLimitsRefuseBombsBeforeWriting)
{
    TempDir dir;
    // 8 MiB of one repeated byte: large when unpacked, tiny when deflated.
    const QByteArray zeros(8 * 1024 * 1024, '\0');
    QList<TestZipEntry> many;
    for (int i = 0; i < 30; ++i)
        many.append(TestZipEntry::file(QStringLiteral("Shop/%1.ini").arg(i), "x"));
    // The three numbers limit the total bytes, the ratio and the entry count, and 0 switches a
    // limit off. 8 MiB fails against 4 MiB and passes against 16 MiB. The entry limit is
    // inclusive: 30 entries pass at 30 and fail at 29. Small contents are spared the ratio check,
    // so 200000 equal letters pass even with a ratio of 2.
    const struct {
        const char *label;
        QList<TestZipEntry> entries;
        TyaExtractLimits limits;
        bool ok;
    } cases[] = {
        {"bomb over the total", {TestZipEntry::file(QStringLiteral("Shop/zeros.bin"), zeros)}, {4 * 1024 * 1024, 0, 0}, false},
        {"bomb over the ratio", {TestZipEntry::file(QStringLiteral("Shop/zeros.bin"), zeros)}, {0, 100, 0}, false},
        {"within the total", {TestZipEntry::file(QStringLiteral("Shop/zeros.bin"), zeros)}, {16 * 1024 * 1024, 0, 0}, true},
        {"small text below the ratio floor", {TestZipEntry::file(QStringLiteral("Shop/a.ini"), QByteArray(200000, 'a'))}, {0, 2, 0}, true},
        {"too many entries", many, {0, 0, 29}, false},
        {"entries at the limit", many, {0, 0, 30}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = dir.file(QStringLiteral("bomb.zip"));
        QFile::remove(zip);
        ASSERT_TRUE(writeTestZip(zip, c.entries));
        TempDir stage;
        const TyaExtractResult result = TyaSafeExtract::Extract(zip, stage.path(), c.limits);
        EXPECT_EQ(result.ok, c.ok) << result.error.toStdString();
        if (!c.ok) {
            // Sets a refusal by limit apart from other failures, such as an archive that could not
            // be read.
            EXPECT_TRUE(result.error.contains(QStringLiteral("refused"))) << result.error.toStdString();
            EXPECT_TRUE(filesBelow(stage.path()).isEmpty()) << filesBelow(stage.path()).join(u' ').toStdString();
        }
    }
}

TEST(TyaSafeExtract, ACancelledExtractionWritesNothing)
{
    TempDir dir;
    const QString zip = dir.file(QStringLiteral("a.zip"));
    ASSERT_TRUE(writeTestZip(zip, {TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "x")}));
    // Set before the call, so the outcome does not depend on timing or on a second thread.
    std::atomic<bool> cancel{true};
    TyaExtractLimits limits;
    // The limits hold only a pointer, so the flag has to outlive the extraction.
    limits.Cancel = &cancel;
    TempDir stage;
    const TyaExtractResult result = TyaSafeExtract::Extract(zip, stage.path(), limits);
    EXPECT_FALSE(result.ok);
    // Cancelling also gives a failed result; this is how a caller tells it from a broken or
    // refused archive.
    EXPECT_TRUE(TyaSafeExtract::WasCancelled(result));
    EXPECT_TRUE(filesBelow(stage.path()).isEmpty());
}

// Files get what the user's umask allows, also from archives that kept no
// modes (made on Windows): not a fixed 0600.
TEST(TyaSafeExtract, ModesFollowTheUmask)
{
    // Permission 0 means the archive kept no mode: files then start from 0666 and folders from
    // 0777, less the umask, so 0 with 027 gives 0640. Stored modes lose their set-id bits: 04755
    // becomes 0755. The owner keeps read and write whatever the umask: 0666 without 0277 would be
    // 0400, yet 0600 is expected.
    const struct {
        unsigned perm, umask;
        bool folder;
        unsigned expected;
    } cases[] = {
        {0, 022, false, 0644},  {0, 027, false, 0640},   {0, 077, false, 0600}, {0644, 022, false, 0644},
        {0755, 022, false, 0755}, {0600, 022, false, 0600}, {04755, 0, false, 0755}, {0, 022, true, 0755},
        {0700, 022, true, 0700},  {0, 0277, false, 0600},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TyaSafeExtract::EntryMode(c.perm, c.folder, c.umask), c.expected)
            << std::oct << c.perm << " umask " << c.umask;

    TempDir dir;
    const QString zip = dir.file(QStringLiteral("modes.zip"));
    ASSERT_TRUE(writeTestZip(zip, {TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "x", 0)}));
    // The umask belongs to the whole process, so it is put back before the first ASSERT that could
    // leave the test early; until then the result waits in a variable. 027 gives a mode that
    // differs from both 0644 and a fixed 0600.
    const mode_t previous = ::umask(027);
    EXPECT_EQ(TyaSafeExtract::ProcessUmask(), 027u);
    TempDir stage;
    const bool ok = TyaSafeExtract::Extract(zip, stage.path()).ok;
    ::umask(previous);
    ASSERT_TRUE(ok);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(stage.file(QStringLiteral("Shop/Rules.ini"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace

/*
 * Replaces files of a small installation through TyaStagedReplace and checks that the outcome is
 * either the whole new tree or the old one. A replacement makes a work folder inside the root,
 * writeNew fills its NewDir, and Apply then moves the files into place one by one. The FAfterPlace
 * hook runs after each placed file and lets a test break or stop the run between two of them.
 * RecoverAll, called with the same root and prefix, cleans up after replacements that no longer
 * have a living object. The last test covers the SHA-256 helpers: parsing a published checksum and
 * hashing a file.
 */
#include "companions/TyaStagedReplace.h"

#include "companions/yFileHash.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The leading dot makes the work folders hidden, so the searches for leftovers have to pass
// QDir::Hidden or they would find nothing and pass.
const QString kPrefix = QStringLiteral(".test-");

// An installation: two old files and one that the new tree leaves alone.
void writeOld(const TempDir &root)
{
    root.write(QStringLiteral("trawlex"), "old program");
    // Only the old program gets the execute bit; writeNew sets no modes. A runnable program after
    // Apply therefore shows that the bit was carried over from the old file.
    QFile::setPermissions(root.file(QStringLiteral("trawlex")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    root.write(QStringLiteral("Languages/English.en"), "old texts");
    root.write(QStringLiteral("settings.ini"), "mine");
}

// Two of the files replace old ones, while plugins/Textsmith.so has no old counterpart, so undoing
// it means deleting it. Names are appended straight to NewDir, which has to end with a slash.
void writeNew(const TyaStagedReplace &replace)
{
    const QString base = replace.NewDir();
    QDir().mkpath(base + QStringLiteral("Languages"));
    QDir().mkpath(base + QStringLiteral("plugins"));
    // An ASSERT inside the lambda leaves only the lambda, not the test. The QFile closes at the
    // end of each call, so the bytes are written out before Apply moves the file.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile f(base + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(QStringLiteral("trawlex"), "new program");
    put(QStringLiteral("Languages/English.en"), "new texts");
    put(QStringLiteral("plugins/Textsmith.so"), "new plug-in");
}

// Checks the complete old state: contents, no plugins folder left from an undone placement, and no
// work folder under the prefix.
void expectOld(const TempDir &root)
{
    EXPECT_EQ(root.read(QStringLiteral("trawlex")), "old program");
    EXPECT_EQ(root.read(QStringLiteral("Languages/English.en")), "old texts");
    EXPECT_EQ(root.read(QStringLiteral("settings.ini")), "mine");
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("plugins"))));
    EXPECT_TRUE(QDir(root.path()).entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST(TyaStagedReplace, PutsTheNewTreeInPlaceAndKeepsTheRest)
{
    TempDir root;
    writeOld(root);
    {
        // The inner block ends the object's life before the final checks, since the work folder
        // has to be gone once the replacement is destroyed.
        TyaStagedReplace replace(root.path(), kPrefix);
        ASSERT_TRUE(replace.IsValid());
        EXPECT_TRUE(replace.WorkDir().startsWith(root.path() + kPrefix));
        EXPECT_EQ(QFileInfo(replace.WorkDir()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        writeNew(replace);
        ASSERT_TRUE(replace.Apply()) << replace.Error().toStdString();
        // Placed counts files, not the two folders made for them.
        EXPECT_EQ(replace.Placed().size(), 3);
    }
    EXPECT_EQ(root.read(QStringLiteral("trawlex")), "new program");
    EXPECT_EQ(root.read(QStringLiteral("Languages/English.en")), "new texts");
    EXPECT_EQ(root.read(QStringLiteral("plugins/Textsmith.so")), "new plug-in");
    EXPECT_EQ(root.read(QStringLiteral("settings.ini")), "mine");
    // The archive kept no modes; the program stays runnable.
    EXPECT_TRUE(QFileInfo(root.file(QStringLiteral("trawlex"))).permissions() & QFile::ExeOwner);
    EXPECT_TRUE(QDir(root.path()).entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// A rename that fails half-way: what was already replaced goes back.
TEST(TyaStagedReplace, AFailureHalfWayRestoresTheOldFiles)
{
    TempDir root;
    writeOld(root);
    TyaStagedReplace replace(root.path(), kPrefix);
    writeNew(replace);
    // Name order is Languages/English.en, plugins/Textsmith.so, trawlex. Two files are in place
    // when the third cannot be moved, so the rollback has to restore one and delete the other.
    // Returning true lets Apply go on.
    replace.FAfterPlace = [&](const QString &placed) {
        // Files go in name order: after the first, the last one vanishes.
        if (placed == QStringLiteral("Languages/English.en"))
            QFile::remove(replace.NewDir() + QStringLiteral("trawlex"));
        return true;
    };
    EXPECT_FALSE(replace.Apply());
    EXPECT_FALSE(replace.Error().isEmpty());
    EXPECT_EQ(root.read(QStringLiteral("trawlex")), "old program");
    EXPECT_EQ(root.read(QStringLiteral("Languages/English.en")), "old texts");
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("plugins/Textsmith.so"))));
}

TEST(TyaStagedReplace, AFolderInTheWayChangesNothing)
{
    TempDir root;
    writeOld(root);
    // Writing "inner" turns plugins/Textsmith.so into a folder that is not empty, so no file can
    // be renamed over it. Languages/English.en sorts before it and must still hold its old text
    // afterwards.
    root.write(QStringLiteral("plugins/Textsmith.so/inner"), "a folder where a file goes");
    TyaStagedReplace replace(root.path(), kPrefix);
    writeNew(replace);
    EXPECT_FALSE(replace.Apply());
    EXPECT_EQ(root.read(QStringLiteral("trawlex")), "old program");
    EXPECT_EQ(root.read(QStringLiteral("Languages/English.en")), "old texts");
}

// A process that dies half-way leaves its journal; the next start undoes it.
TEST(TyaStagedReplace, RecoveryUndoesAnInterruptedReplacement)
{
    TempDir root;
    writeOld(root);
    {
        TyaStagedReplace replace(root.path(), kPrefix);
        writeNew(replace);
        int placed = 0;
        // The hook returns true for the first file (1 < 2) and false for the second (2 < 2), so
        // Apply stops with trawlex still old. Unlike a failed move, this stop undoes nothing, and
        // neither does the destructor at the end of the block.
        replace.FAfterPlace = [&](const QString &) { return ++placed < 2; };
        EXPECT_FALSE(replace.Apply());
    }
    // Half new, half old right now.
    EXPECT_EQ(root.read(QStringLiteral("Languages/English.en")), "new texts");
    // The count is of replacements undone. The second call returns 0 because the first also
    // removed the work folder.
    EXPECT_EQ(TyaStagedReplace::RecoverAll(root.path(), kPrefix), 1);
    expectOld(root);
    EXPECT_EQ(TyaStagedReplace::RecoverAll(root.path(), kPrefix), 0);
}

TEST(TyaStagedReplace, RecoveryLeavesAWorkFolderInUseAlone)
{
    TempDir root;
    writeOld(root);
    TyaStagedReplace replace(root.path(), kPrefix);
    writeNew(replace);
    // The object is still alive, so its folder must be neither undone nor deleted; Apply
    // afterwards needs the files in it.
    EXPECT_EQ(TyaStagedReplace::RecoverAll(root.path(), kPrefix), 0);
    EXPECT_TRUE(QFileInfo::exists(replace.NewDir() + QStringLiteral("trawlex")));
    EXPECT_TRUE(replace.Apply());
}

// A process that died before its first step leaves a folder and nothing to undo.
TEST(TyaStagedReplace, RecoveryDropsAnUntouchedWorkFolder)
{
    TempDir root;
    writeOld(root);
    root.write(kPrefix + QStringLiteral("dead/new/trawlex"), "never placed");
    // Nothing was undone, so the count is 0 although the folder is deleted, which expectOld
    // confirms.
    EXPECT_EQ(TyaStagedReplace::RecoverAll(root.path(), kPrefix), 0);
    expectOld(root);
}

TEST(yFileHash, PublishedChecksumText)
{
    // The parser takes 64 hex digits, skips white space before them and ignores a file name after
    // them; upper case comes back in lower case. With 63 or 65 digits the text is refused.
    const QByteArray digest("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    const struct {
        QByteArray text;
        bool ok;
    } cases[] = {
        {digest, true},
        {digest.toUpper() + "  upgrade.zip\n", true},
        {"\n  " + digest + "\r\n", true},
        {digest.left(63), false},
        {digest + "0", false},
        {"<html>not found</html>", false},
        {QByteArray(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QByteArray> parsed = yParsePublishedSha256(c.text);
        // This has to be an ASSERT: parsed is dereferenced below when c.ok is set, which needs a
        // value to be there.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*parsed, digest);
        }
    }
    TempDir dir;
    EXPECT_EQ(ySha256OfFile(dir.write(QStringLiteral("t"), "test")), digest);
    // A file that cannot be read gives an empty hash, so callers have to check for that before
    // comparing.
    EXPECT_TRUE(ySha256OfFile(dir.file(QStringLiteral("missing"))).isEmpty());
}

} // namespace

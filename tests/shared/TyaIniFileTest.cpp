/*
 * Checks how ini text is read and how single changes are written back. The reading rules are tried
 * on a sample parsed in memory with fromText, while encodings, missing files and changes on disk
 * go through open with files in a TempDir. The write functions take a path instead of an object,
 * so their tests compare the bytes of the file or open it again to see the result. Reading is
 * forgiving and answers with the caller's default, whereas a write reports failure through its
 * return value.
 */
#include "shared/TyaIniFile.h"
#include "shared/yTextCodec.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Three tests share this text, so a changed line can alter expectations in each of them. The
// options section comes twice in different case, and Dup and dup differ only in case as well.
const char *kSample =
    "; a comment\r\n"
    "[Options]\r\n"
    "Visible = 0 \r\n"
    "DisplayName=\"Quoted Name\"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Hex=0x1F\r\n"
    "Neg=-12\r\n"
    "Junk=12abc\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Hidden=1\r\n"
    "\r\n"
    "[options]\r\n"
    "Late=1\r\n"
    "[Other]\r\n"
    "Key=val\r\n";

TEST(TyaIniFile, ReadsValuesWithProfileConventions)
{
    const TyaIniFile ini = TyaIniFile::fromText(QString::fromUtf8(kSample));
    // The default "d" is none of the stored values, so a fallback cannot be mistaken for a value
    // that was read. Blanks around names and values are dropped: "Visible = 0 " is the key Visible
    // with the value "0".
    struct Case { const char *section, *key, *def, *expected; } cases[] = {
        {"Options", "Visible", "d", "0"},
        {"OPTIONS", "visible", "d", "0"},            // names ignore case
        {"Options", "DisplayName", "d", "Quoted Name"}, // one pair of quotes dropped
        {"Options", "Single", "d", "x"},
        {"Options", "Half", "d", "\"open"},          // unbalanced quote kept
        {"Options", "Dup", "d", "first"},            // first duplicate wins
        {"Options", "Empty", "d", ""},               // present but empty
        {"Options", "Missing", "d", "d"},
        {"Options", "Late", "d", "1"},               // repeated section merges
        {"Options", ";Hidden", "d", "d"},            // comments are no keys
        {"Nowhere", "Key", "d", "d"},
        {" Other ", " Key ", "d", "val"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.def)),
                  QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
}

TEST(TyaIniFile, ReadsIntegersAndBooleans)
{
    const TyaIniFile ini = TyaIniFile::fromText(QString::fromUtf8(kSample));
    EXPECT_EQ(ini.readInteger(u"Options", u"Hex", 7), 31);
    EXPECT_EQ(ini.readInteger(u"Options", u"Neg", 7), -12);
    // "12abc" is rejected as a whole rather than read as 12, so the default comes back.
    EXPECT_EQ(ini.readInteger(u"Options", u"Junk", 7), 7);
    EXPECT_EQ(ini.readInteger(u"Options", u"Empty", 7), 7);
    EXPECT_EQ(ini.readInteger(u"Options", u"Missing", 7), 7);
    EXPECT_FALSE(ini.readBool(u"Options", u"Visible", true));
    // 0x1F is 31, and a number other than zero counts as true. Junk below is no number and
    // therefore leaves the default.
    EXPECT_TRUE(ini.readBool(u"Options", u"Hex", false));
    EXPECT_TRUE(ini.readBool(u"Options", u"Junk", true));
    // 0xFFFFFFFF fits into 32 bits and is taken as the signed value -1. 99999999999 does not fit,
    // so readInteger returns its default 5, while readInt64 can hold the number.
    const TyaIniFile big = TyaIniFile::fromText(QStringLiteral("[a]\nx=0xFFFFFFFF\ny=99999999999\nz=99999999999"));
    EXPECT_EQ(big.readInteger(u"a", u"x", 0), -1);
    EXPECT_EQ(big.readInteger(u"a", u"y", 5), 5);
    EXPECT_EQ(big.readInt64(u"a", u"z", 5), 99999999999LL);
}

TEST(TyaIniFile, ListsSectionsKeysAndLines)
{
    const TyaIniFile ini = TyaIniFile::fromText(QString::fromUtf8(kSample));
    // The two options blocks count as one section, listed under the spelling that came first.
    EXPECT_EQ(ini.sectionNames(), (QStringList{"Options", "Other"}));
    const QStringList keys = ini.keyNames(u"options");
    EXPECT_EQ(keys.first(), "Visible");
    // A line without "=" still counts as a key, a comment line does not.
    EXPECT_TRUE(keys.contains("NoEquals"));
    EXPECT_FALSE(keys.contains(";Hidden"));
    const QStringList values = ini.sectionValues(u"Options");
    EXPECT_TRUE(values.contains("DisplayName=Quoted Name"));
    // sectionValues pairs a key with the value a lookup would give, so the line "dup=second" is
    // listed as "dup=first". sectionLines below returns the lines as written, with their quotes
    // and the losing duplicate.
    EXPECT_EQ(values.count("dup=first"), 1);
    const QStringList lines = ini.sectionLines(u"Options");
    EXPECT_TRUE(lines.contains("DisplayName=\"Quoted Name\""));
    EXPECT_TRUE(lines.contains("dup=second"));
    EXPECT_TRUE(lines.contains("NoEquals"));
}

TEST(TyaIniFile, CapsValuesAt2047Characters)
{
    const QString longValue(5000, QLatin1Char('v'));
    const TyaIniFile ini = TyaIniFile::fromText("[s]\nk=" + longValue);
    // A value of 5000 characters is cut to the limit; it is neither refused nor replaced by the
    // default.
    EXPECT_EQ(ini.readString(u"s", u"k").size(), TyaIniFile::kMaxValueLength);
}

TEST(TyaIniFile, ReadsEveryEncoding)
{
    TempDir dir;
    const QString text = QStringLiteral("[Res]\r\nrsSave=Spéichern €\r\n");
    // The last file has no byte order mark and is not valid UTF-8, so it has to be read as
    // windows-1252. The byte 0x80 is the euro sign there but a control character in Latin-1, so
    // the two cannot be confused.
    struct Case { const char *name; QByteArray bytes; } cases[] = {
        {"utf8.ini", text.toUtf8()},
        {"utf8bom.ini", yEncodeText(text, TyaTextEncoding::Utf8Bom)},
        {"utf16le.ini", yEncodeText(text, TyaTextEncoding::Utf16LE)},
        {"utf16be.ini", yEncodeText(text, TyaTextEncoding::Utf16BE)},
        {"cp1252.ini", QByteArray("[Res]\r\nrsSave=Sp\xE9ichern \x80\r\n")},
    };
    for (const Case &c : cases) {
        auto ini = TyaIniFile::open(dir.write(c.name, c.bytes));
        EXPECT_TRUE(ini->exists());
        EXPECT_EQ(ini->readString(u"res", u"RSSAVE"), QStringLiteral("Spéichern €")) << c.name;
    }
}

TEST(TyaIniFile, MissingOrBrokenFilesGiveDefaults)
{
    TempDir dir;
    // open hands back an object that can be used even when there is nothing to read; exists tells
    // the difference.
    EXPECT_FALSE(TyaIniFile::open(dir.file("none.ini"))->exists());
    EXPECT_FALSE(TyaIniFile::open(dir.path())->exists()); // a folder
    // The length is given because the first byte is zero, which would otherwise end the data at
    // once.
    auto garbage = TyaIniFile::open(dir.write("bin.ini", QByteArray("\x00\x01[\xff\xfe=\n]]]==\n[", 15)));
    EXPECT_EQ(garbage->readInteger(u"x", u"y", 3), 3);
}

TEST(TyaIniFile, SeesChangesOnDisk)
{
    TempDir dir;
    const QString path = dir.writeText("a.ini", "[s]\nk=1\n");
    EXPECT_EQ(TyaIniFile::open(path)->readString(u"s", u"k"), "1");
    // The new text is one byte longer, so the two versions differ in size even if both writes get
    // the same time stamp.
    dir.writeText("a.ini", "[s]\nk=22\n");
    EXPECT_EQ(TyaIniFile::open(path)->readString(u"s", u"k"), "22");
}

TEST(TyaIniFile, SingleKeyWritesKeepEveryOtherLine)
{
    TempDir dir;
    const QString path = dir.write("w.ini", "; keep me\r\n[Default]\r\nLanguage=German\r\nOther = x \r\n\r\n[Editor]\r\nFont=Mono\r\n");
    // Section and key are found ignoring case, and the spelling in the file stays: the line
    // becomes "Language=French". The blanks in "Other = x " are left alone.
    ASSERT_TRUE(yWriteIniString(path, "default", "language", "French"));
    // A new key goes behind the last filled line of its section, ahead of the blank line that
    // separates it from [Editor].
    ASSERT_TRUE(yWriteIniInteger(path, "Default", "FontSize", 11));
    // A new section is added at the end after a blank line, and true is stored as 1.
    ASSERT_TRUE(yWriteIniBool(path, "New", "Flag", true));
    EXPECT_EQ(dir.read("w.ini"),
              QByteArray("; keep me\r\n[Default]\r\nLanguage=French\r\nOther = x \r\nFontSize=11\r\n\r\n"
                         "[Editor]\r\nFont=Mono\r\n\r\n[New]\r\nFlag=1\r\n"));
    ASSERT_TRUE(yDeleteIniKey(path, "Default", "Other"));
    ASSERT_TRUE(yEraseIniSection(path, "Editor"));
    auto ini = TyaIniFile::open(path);
    EXPECT_FALSE(ini->valueExists(u"Default", u"Other"));
    EXPECT_FALSE(ini->sectionExists(u"Editor"));
    EXPECT_EQ(ini->readInteger(u"Default", u"FontSize", 0), 11);
}

TEST(TyaIniFile, BatchWritesApplyInOrderInOnePass)
{
    TempDir dir;
    const QString path = dir.write("b.ini", "[Default]\r\nA=1\r\n; note\r\n");
    // The existing A is replaced in place and B goes after the note, the last line of its section.
    // The line break in "x\ny" becomes a blank, since a value spread over two lines would be read
    // back as two entries.
    ASSERT_TRUE(yWriteIniValues(path, {{"Default", "a", "2"}, {"Default", "B", "x\ny"}, {"Recent", "File0", "p"}}));
    EXPECT_EQ(dir.read("b.ini"), QByteArray("[Default]\r\nA=2\r\n; note\r\nB=x y\r\n\r\n[Recent]\r\nFile0=p\r\n"));
}

TEST(TyaIniFile, WritesKeepTheFilesEncoding)
{
    TempDir dir;
    const QString path = dir.write("u16.ini", yEncodeText("[a]\r\nb=ü\r\n", TyaTextEncoding::Utf16LE));
    ASSERT_TRUE(yWriteIniString(path, "a", "c", "€"));
    EXPECT_TRUE(dir.read("u16.ini").startsWith("\xFF\xFE"));
    auto ini = TyaIniFile::open(path);
    EXPECT_EQ(ini->readString(u"a", u"b"), "ü");
    EXPECT_EQ(ini->readString(u"a", u"c"), "€");
    // A missing file is created as UTF-8 without a byte order mark and with plain "\n" line ends.
    // A missing folder is not created, so the last write fails.
    ASSERT_TRUE(yWriteIniString(dir.file("fresh.ini"), "s", "k", "ä"));
    EXPECT_EQ(dir.read("fresh.ini"), QByteArray("[s]\nk=\xC3\xA4\n"));
    EXPECT_FALSE(yWriteIniString(dir.file("no/such/folder.ini"), "s", "k", "v"));
}

} // namespace

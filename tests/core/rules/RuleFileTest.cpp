// Rule-file helpers against real files in a temporary program folder,
// including packages written on Windows ("\" separators, names in other case).
#include "core/rules/yRuleFile.h"

#include "QtPrinters.h"
#include "TempDir.h"
#include "shared/yAppPaths.h"

#include "InstalledLayoutScope.h"

#include <gtest/gtest.h>

namespace {

// Checks the helpers that locate, read, list and sort rule files, using real files. The fixture
// gives each test a folder of its own and makes it the program folder before the test body runs;
// relative paths and the package list are resolved against it. Tests that need no such folder, or
// an installed layout instead, stand outside the fixture.
class RuleFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ySetAppDir(app.path()); }
    // The program folder is a setting outside the fixture, so it is taken back here; otherwise
    // later tests without the fixture would still see this test's path.
    void TearDown() override { ySetAppDir(QString()); }
    TempDir app;
};

} // namespace

TEST_F(RuleFileTest, ReadIniStringSubstitutesCurrentDirAndHandlesEmptyArguments)
{
    const QString file = app.writeText(QStringLiteral("Rules/Pkg/Rules.ini"),
                                       QStringLiteral("[Rules]\nList=%currentdir%\\links.ini|%CURRENTDIR%\n"
                                                      "[Options]\nCount=0x10\nFlag=1\n"));
    const QString folder = app.path() + QStringLiteral("Rules/Pkg");
    // The marker is replaced in any case by the folder of the INI file, without a slash at its
    // end. The backslash that follows stays, as reading a value does not convert separators.
    EXPECT_EQ(yReadIniString("Rules", "List", file, ""), folder + "\\links.ini|" + folder);
    EXPECT_EQ(yReadIniString("Rules", "Missing", file, "def"), "def");
    // An empty section or file name gives an empty text, not the default. The integer and bool
    // readers below do return their default then.
    EXPECT_EQ(yReadIniString("", "List", file, "def"), "");
    EXPECT_EQ(yReadIniString("Rules", "List", "", "def"), "");
    EXPECT_EQ(yReadIniInteger("Options", "Count", file, 1), 16);
    EXPECT_EQ(yReadIniInteger("", "Count", file, 7), 7);
    EXPECT_TRUE(yReadIniBool("Options", "Flag", file, false));
    EXPECT_TRUE(yReadIniBool("Options", "Flag", "", true));
    // Takes no section: it reads [Options] and returns the text as written, so 0x10 is not
    // converted.
    EXPECT_EQ(yReadRuleOption(file, "Count", "d"), "0x10");
    EXPECT_EQ(yReadRuleOption(file, "", "d"), "");
    EXPECT_EQ(yReadRuleOption(file, "None", "d"), "d");
    // A Windows-style path to the INI file itself is found too.
    EXPECT_EQ(yReadIniInteger("Options", "Count", app.path() + "rules\\PKG\\rules.INI", 1), 16);
}

TEST_F(RuleFileTest, ResolvePathIgnoringCase)
{
    app.writeText("Pkg/Links.ini", "x");
    // The two names differ only in case, so these expectations need a file system that keeps them
    // apart.
    app.writeText("Two/File.txt", "a");
    app.writeText("Two/FILE.txt", "b");
    app.writeText("Exact/a.txt", "a");
    app.writeText("Exact/A.txt", "b");
    const QString p = app.path();
    // A path without a single match comes back unchanged, so a result is no proof that the file
    // exists.
    struct Case { QString in, out; } cases[] = {
        {p + "Pkg/Links.ini", p + "Pkg/Links.ini"},
        {p + "pkg/LINKS.INI", p + "Pkg/Links.ini"},
        {p + "PKG//links.ini", p + "Pkg/Links.ini"},
        {p + "Two/file.txt", p + "Two/file.txt"},     // two candidates: no match
        {p + "Exact/a.txt", p + "Exact/a.txt"},       // exact match wins
        {p + "pkg/missing.ini", p + "pkg/missing.ini"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yResolvePathIgnoringCase(c.in), c.out) << c.in.toStdString();
    // Converts the backslashes before it looks for the names; the function above is only given
    // forward slashes.
    EXPECT_EQ(yResolveRulePath(p + "pkg\\links.ini"), p + "Pkg/Links.ini");
}

TEST_F(RuleFileTest, DrivesAndAbsolutePaths)
{
    // A leading slash or a server path counts as having a drive, just as a drive letter does.
    EXPECT_TRUE(yPathHasDrive("/srv/x"));
    EXPECT_TRUE(yPathHasDrive("\\\\server\\share"));
    EXPECT_TRUE(yPathHasDrive("C:\\x"));
    EXPECT_TRUE(yPathHasDriveLetter("c:"));
    EXPECT_FALSE(yPathHasDrive("Output"));
    EXPECT_FALSE(yPathHasDrive(""));
    EXPECT_EQ(yGetAbsolutePath("Output\\csv"), app.path() + "Output/csv");
    EXPECT_EQ(yGetAbsolutePath("/srv/out"), "/srv/out");
    // A path with a drive letter has no place under the program folder, so the result is empty;
    // callers have to expect that.
    EXPECT_EQ(yGetAbsolutePath("C:\\Output"), "");
}

TEST_F(RuleFileTest, GetRuleFileFindsWindowsPathsBesideTheRuleSetAndInTheProgramFolder)
{
    app.writeText("Rules/Pkg/Links.INI", "[Options]\n");
    app.writeText("Rules/Pkg/Detail.ini", "[Options]\n");
    const QString top = app.writeText("Rules/Pkg/Rules.ini",
                                      "[Rules]\nLinks=%CurrentDir%\\links.ini\nDetail=rules\\pkg\\detail.ini\n"
                                      "Drive=C:\\Rules\\Pkg\\x.ini\nMissing=Rules\\Pkg\\none.ini\n");
    EXPECT_EQ(yGetRuleFile(top, "Links"), app.path() + "Rules/Pkg/Links.INI");
    // The entry has no %CurrentDir%, so it is resolved against the program folder and its names
    // are matched in any case.
    EXPECT_EQ(yGetRuleFile(top, "Detail"), app.path() + "Rules/Pkg/Detail.ini");
    // A file that does not exist still gets its full path; the empty results below are for a drive
    // letter, an unknown step and an empty name.
    EXPECT_EQ(yGetRuleFile(top, "Missing"), app.path() + "Rules/Pkg/none.ini");
    EXPECT_EQ(yGetRuleFile(top, "Drive"), "");
    EXPECT_EQ(yGetRuleFile(top, "Unknown"), "");
    EXPECT_EQ(yGetRuleFile(top, ""), "");
}

TEST_F(RuleFileTest, GetSaveFile)
{
    const QString top = app.writeText("Rules/Pkg/Rules.ini",
                                      "[Skip]\nNoSave=1\nSaveFile=x.csv\n"
                                      "[Named]\nSaveFile=sub\\Named.csv\nOther=o.csv\n"
                                      "[Plain]\n"
                                      "[Escape]\nSaveFile=..\\..\\evil.csv\n"
                                      "[Absolute]\nSaveFile=/etc/evil.csv\n");
    // NoSave wins even though the section also names a file.
    EXPECT_EQ(yGetSaveFile("Skip", "d.csv", top, "", "/srv/out"), "");
    EXPECT_EQ(yGetSaveFile("Named", "d.csv", top, "", "/srv/out/"), "/srv/out/sub/Named.csv");
    // The fourth argument names the key to read in place of SaveFile.
    EXPECT_EQ(yGetSaveFile("Named", "d.csv", top, "Other", "/srv/out"), "/srv/out/o.csv");
    EXPECT_EQ(yGetSaveFile("Plain", "d.csv", top, "", "Output"), app.path() + "Output/d.csv");
    // A name that climbs out of the output folder is dropped for the default name inside it; the
    // absolute path below is treated the same way.
    EXPECT_EQ(yGetSaveFile("Escape", "d.csv", top, "", "/srv/out"), "/srv/out/d.csv");
    EXPECT_EQ(yGetSaveFile("Absolute", "d.csv", top, "", "/srv/out"), "/srv/out/d.csv");
    EXPECT_EQ(yGetSaveFile("Plain", "d.csv", top, "", "D:\\out"), "");
}

TEST_F(RuleFileTest, ListAndSortRuleFiles)
{
    const QString a = app.writeText("Rules/Alpha/Rules.ini", "[Options]\nRuleIndex=2\n");
    const QString b = app.writeText("Rules/beta/rules.ini", "[Options]\nRuleIndex=1\n");
    const QString c = app.writeText("Rules/Gamma/Rules.ini", "[Options]\nRuleIndex=abc\n");
    const QString d = app.writeText("Rules/Delta/Rules.ini", "[Options]\nName=x\n");
    app.writeText("Rules/Empty/readme.txt", "no rules here");
    // Only folders below Rules that hold a rule file count as packages, so neither this file nor
    // the Empty folder may show up in the list.
    app.writeText("Rules/Rules.ini", "a file, not a folder");

    QStringList list;
    yListRuleFiles(list);
    // Ordered by folder name without regard to case, so beta stands before Delta; RuleIndex has no
    // influence yet.
    EXPECT_EQ(list, (QStringList{a, b, d, c}));

    list.append(app.path() + "Rules/Gone/Rules.ini");
    ySortRulesByIndex(list);
    ASSERT_EQ(list.size(), 5);
    // RuleIndex 1 comes before 2. The entries with a text as index, without one, or without a file
    // follow, and their order among themselves is left open.
    EXPECT_EQ(list.mid(0, 2), (QStringList{b, a}));
    EXPECT_TRUE(list.mid(2).contains(c) && list.mid(2).contains(d));
}

TEST_F(RuleFileTest, ListRuleFilesWithoutRulesFolderAddsNothing)
{
    // Starts with an entry to show that the function appends and does not clear the list.
    QStringList list{"kept"};
    yListRuleFiles(list);
    EXPECT_EQ(list, QStringList{"kept"});
}

TEST(RuleFileInstalled, ListRuleFilesTakesTheUsersPackageOverAnInstalledOne)
{
    InstalledLayoutScope installed;
    // Shop and the installed shop differ only in case and count as the same package, so just the
    // user's one is listed.
    const QString mine = installed.home.writeText("data/trawlex/Rules/Shop/Rules.ini", "[Options]\n");
    installed.prefix.writeText("share/trawlex/Rules/shop/Rules.ini", "[Options]\n");
    const QString news = installed.prefix.writeText("share/trawlex/Rules/News/Rules.ini", "[Options]\n");
    QStringList list;
    yListRuleFiles(list);
    // The user's packages come first, so Shop stands before News in spite of the alphabet.
    EXPECT_EQ(list, (QStringList{mine, news}));
}

TEST(RuleFileNames, FolderName)
{
    // The result is the last folder before the file name, with either separator; a bare file name
    // has none.
    EXPECT_EQ(yGetFolderName("C:\\Trawlex\\Rules\\Shop\\Rules.ini"), "Shop");
    EXPECT_EQ(yGetFolderName("/opt/trawlex/Rules/News/Rules.ini"), "News");
    EXPECT_EQ(yGetFolderName("Rules.ini"), "");
}

/*
 * Checks the program information that TyaAppInfo takes from App.xml, its built-in values when the
 * file or parts of it are absent, the list of languages found in the Languages folder, and the
 * rule for offering an update. The tests put their files into an AppDirScope folder before they
 * construct the object, because the values are expected without a separate call of Read. The last
 * test copies the shipped resources into such a folder and passes the language from TyaAppInfo on
 * to a TyaLanguageMaster, which fills the process-wide text table.
 */
#include "shared/TyaAppInfo.h"
#include "shared/TyaLanguageMaster.h"
#include "shared/yLanguageText.h"
#include "shared/yVendorInfo.h"

#include "AppDirScope.h"
#include "QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(TyaAppInfo, DefaultsWithoutAppXml)
{
    AppDirScope app;
    TyaAppInfo info("trawlex");
    // A missing App.xml makes Read return false and leaves the built-in values in place. The
    // display name is then derived from the program name, "trawlex" giving "Trawlex".
    EXPECT_FALSE(info.Read());
    EXPECT_EQ(info.Name(), QString("trawlex"));
    EXPECT_EQ(info.DisplayName(), QString("Trawlex"));
    EXPECT_EQ(info.Version(), 100);
    EXPECT_EQ(info.DisplayVer(), QString("3.0"));
    EXPECT_EQ(info.AppCode(), QString("trawlex"));
    EXPECT_EQ(info.Language(), QString("English"));
    EXPECT_EQ(info.LanguageEx(), QString("English"));
    EXPECT_EQ(info.HomePage(), kVendorHomePage);
    EXPECT_EQ(info.Mail(), kVendorSupportMail);
    EXPECT_TRUE(info.ForumUrl().isEmpty());
    EXPECT_EQ(info.NewestVer(), 0);
}

TEST(TyaAppInfo, ReadsTheLanguageAndTheProgramsElement)
{
    // An element that is found replaces its texts as a whole, so an absent DisplayName or VerStr
    // becomes empty, while an absent or unreadable Version falls back to 100. " 0x10 " is trimmed
    // and read as hexadecimal 16, but "1.5" is no integer. The malformed case shows that nothing
    // is taken from a broken file, not even the German element ahead of the error.
    struct Case {
        const char *name, *xml;
        const char *language, *languageEx, *displayName;
        int version;
        const char *verStr;
    } cases[] = {
        {"full", R"(<Application><Language Name="German" DisplayName="Deutsch"/>
            <trawlex Name="T" DisplayName="Trawlex Pro" Version="205" VerStr="3.2" SetVer="s"/></Application>)",
         "German", "Deutsch", "Trawlex Pro", 205, "3.2"},
        {"names ignore case, root not examined", R"(<Anything><LANGUAGE Name="French"/>
            <TrawLex Version=" 0x10 "/></Anything>)",
         "French", "", "", 16, ""},
        {"no Language element, no Version", R"(<Application><trawlex DisplayName="X" VerStr="9"/></Application>)",
         "English", "English", "X", 100, "9"},
        {"Version not a number", R"(<Application><trawlex Version="1.5"/></Application>)",
         "English", "English", "", 100, ""},
        {"other programs only", R"(<Application><ruleforge Version="7"/></Application>)",
         "English", "English", "Trawlex", 100, "3.0"},
        {"malformed", R"(<Application><Language Name="German"><trawlex Version="7"></Application>)",
         "English", "English", "Trawlex", 100, "3.0"},
        {"empty file", "", "English", "English", "Trawlex", 100, "3.0"},
    };
    for (const Case &c : cases) {
        AppDirScope app;
        app.dir.write("App.xml", c.xml);
        TyaAppInfo info("trawlex");
        EXPECT_EQ(info.Language(), QString(c.language)) << c.name;
        EXPECT_EQ(info.LanguageEx(), QString(c.languageEx)) << c.name;
        EXPECT_EQ(info.DisplayName(), QString(c.displayName)) << c.name;
        EXPECT_EQ(info.Version(), c.version) << c.name;
        EXPECT_EQ(info.DisplayVer(), QString(c.verStr)) << c.name;
    }
}

TEST(TyaAppInfo, LanguageRuleAndLanguageList)
{
    AppDirScope app;
    // The list goes by the Name key inside the file, not by the file name. German2.en repeats
    // German in capitals and is skipped, so "Deutsch" stays the display name.
    app.dir.write("Languages/German.en", "[Language]\nName=German\nDisplayName=Deutsch\n");
    app.dir.write("Languages/German2.en", "[Language]\nName=GERMAN\nDisplayName=second\n");
    app.dir.write("Languages/NoName.en", "[Language]\nDisplayName=none\n");
    app.dir.write("Languages/Spanish.en", "[Language]\nName=Spanish\n");
    TyaAppInfo info("trawlex");

    TyaLanguageList &list = info.LanguageList();
    ASSERT_EQ(list.Count(), 2); // empty and repeated names skipped
    EXPECT_EQ(list.Name(0), QString("German"));
    EXPECT_EQ(list.Languages("german")->DisplayName, QString("Deutsch"));
    // A listed language without a DisplayName gives an entry with an empty text; nullptr is the
    // answer for a name that is not listed.
    EXPECT_EQ(list.Languages("Spanish")->DisplayName, QString());
    EXPECT_EQ(list.Languages("French"), nullptr);

    info.SetLanguage("German");
    EXPECT_EQ(info.LanguageEx(), QString("Deutsch"));
    info.SetLanguage("French"); // not listed: the display name stays
    EXPECT_EQ(info.Language(), QString("French"));
    EXPECT_EQ(info.LanguageEx(), QString("Deutsch"));

    EXPECT_EQ(info.LanguageDir(), app.dir.path() + "Languages/");
    // With no language set, LanguageDir is the application folder itself and not its Languages
    // folder.
    info.SetLanguage("");
    EXPECT_EQ(info.LanguageDir(), app.dir.path());

    // Removing German moves Spanish from index 1 to 0. Index 5 lies outside the list and is
    // ignored.
    list.Delete(0);
    list.Delete(5);
    EXPECT_EQ(list.IndexOfName("SPANISH"), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TyaAppInfo, NeedUpdateOnlyForAKnownNewerVersion)
{
    // The newest version must be strictly above the program's own, and the own version must be
    // above zero: 101 against 100 needs an update, 101 against 0 or -5 does not. A newest version
    // of 0 gives no update either.
    struct Case { const char *xml; int newest; bool expected; } cases[] = {
        {"<a><trawlex Version=\"100\"/></a>", 0, false},
        {"<a><trawlex Version=\"100\"/></a>", 100, false},
        {"<a><trawlex Version=\"100\"/></a>", 101, true},
        {"<a><trawlex Version=\"0\"/></a>", 101, false},
        {"<a><trawlex Version=\"-5\"/></a>", 101, false},
    };
    for (const Case &c : cases) {
        AppDirScope app;
        app.dir.write("App.xml", c.xml);
        TyaAppInfo info("trawlex");
        info.SetNewestVer(c.newest, "x");
        EXPECT_EQ(info.NeedUpdate(), c.expected) << c.xml << " newest " << c.newest;
    }
}

// The shipped App.xml and English.en read as the program reads them.
TEST(ShippedResources, AppXmlAndEnglishLanguageFile)
{
    AppDirScope app;
    // TRAWLEX_SOURCE_DIR must be defined by the build as a string literal, as it is joined with
    // the path at compile time.
    const QString resources = QStringLiteral(TRAWLEX_SOURCE_DIR "/Main/resources/");
    ASSERT_TRUE(QFile::copy(resources + "App.xml", app.dir.path() + "App.xml"));
    // QFile::copy does not create folders, so this write makes Languages exist before English.en
    // is copied into it.
    app.dir.write("Languages/.keep", "");
    ASSERT_TRUE(QFile::copy(resources + "Languages/English.en", app.dir.path() + "Languages/English.en"));

    TyaAppInfo info("trawlex");
    EXPECT_EQ(info.DisplayName(), QString("Trawlex"));
    EXPECT_EQ(info.Version(), 100);
    EXPECT_EQ(info.DisplayVer(), QString("3.0"));
    EXPECT_EQ(info.Language(), QString("English"));
    EXPECT_EQ(info.LanguageList().Languages("English")->DisplayName, QString("English"));

    TyaLanguageMaster master;
    ASSERT_TRUE(master.Load(info.Language()));
    EXPECT_EQ(master.GetTitleByName("English"), QString("English"));
    const QStringList lines = yGetLanguageLines();
    EXPECT_GT(lines.size(), 200);
    QStringList keys;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf('=');
        // The "=" must stand at position 3 or later, so at least one character follows the "rs"
        // prefix.
        ASSERT_GT(eq, 2) << line.toStdString();
        EXPECT_TRUE(line.startsWith("rs", Qt::CaseInsensitive)) << line.toStdString();
        // Lookups ignore case and the first line wins, so two keys that differ only in case would
        // hide one text. Lower-casing lets removeDuplicates find such pairs.
        keys.append(line.left(eq).toLower());
    }
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), lines.size()) << "a key is listed twice";
    // The empty default makes sure that the text comes from the file and not from the caller.
    EXPECT_EQ(yGetLanguageText("rsAddressName", ""), QString("Address"));
    EXPECT_EQ(yGetLanguageText("rsOk", ""), QString("Ok"));
    // No ResetTable is used here, so the table is emptied by hand for the tests that follow.
    ySetLanguageLines({});
}

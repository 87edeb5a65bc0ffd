/*
 * Covers language texts at three levels: picking one section out of a list of lines, looking a key
 * up in the process-wide text table, and loading ".en" files from the application folder into that
 * table. The file tests write into an AppDirScope folder first and load through a
 * TyaLanguageMaster afterwards, then read the result back with yGetLanguageText. The table belongs
 * to the process and not to the master, so each test that changes it has to empty it again. The
 * last test reads the table from worker threads while the main thread replaces it.
 */
#include "shared/TyaLanguageHelper.h"
#include "shared/TyaLanguageMaster.h"
#include "shared/yLanguageText.h"

#include "AppDirScope.h"
#include "QtPrinters.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString text(const char *key, const char *def) { return yGetLanguageText(key, def); }

// Empties the table when the test ends, also when a failed ASSERT returns early, so texts loaded
// by one test cannot satisfy a lookup in the next.
struct ResetTable {
    ~ResetTable() { ySetLanguageLines({}); }
};

} // namespace

TEST(TyaLanguageHelper, CollectsTheTextSection)
{
    const QStringList file = {
        "[Language]", "Title=Deutsch", "rsOutside=x",
        "  [res]  ",                 // header ignoring case, trimmed
        "rsSave=Speichern",
        ";;rsOpen=comment",
        ";rsOpen=single semicolon is a line",
        "",
        "   rsClose = Schliessen   ",
        "[Other]", "rsSkipped=y",
        "[Res]",                     // a second header resumes
        "rsExit=Beenden",
        "[Res] trailing",            // not a header and no "]" at the end: a line
    };
    // The lines of both Res blocks come back as one list in file order. Blanks at the ends of a
    // line are trimmed while those around "=" stay, the empty line is kept, and the ";;" line is
    // dropped.
    EXPECT_EQ(TyaLanguageHelper::CollectSectionLines(file, "Res"),
              QStringList({"rsSave=Speichern", ";rsOpen=single semicolon is a line", "",
                           "rsClose = Schliessen", "rsExit=Beenden", "[Res] trailing"}));
    EXPECT_EQ(TyaLanguageHelper::CollectSectionLines(file, "Other"), QStringList({"rsSkipped=y"}));
}

TEST(yGetLanguageText, LooksUpKeysIgnoringCase)
{
    ResetTable reset;
    // The first "=" splits a line, so "rsEq=a=b" is the key rsEq with the text "a=b". "rsEmpty="
    // is a key with an empty text, which is returned as it is and not replaced by the default.
    ySetLanguageLines({"rsSave=Speichern", "rsOpen = Oeffnen", "rsExit=Beenden", "RSEXIT=second",
                       "no separator", "rsEmpty=", "rsEq=a=b"});
    struct Case { const char *key, *expected; } cases[] = {
        {"rsSave", "Speichern"}, {"RSSAVE", "Speichern"},
        {"rsOpen", "default"},   {"rsOpen ", " Oeffnen"}, // blanks belong to key and text
        {"rsExit", "Beenden"},                            // first line wins
        {"no separator", "default"},
        {"rsEmpty", ""}, {"rsEq", "a=b"}, {"rsMissing", "default"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.key, "default"), QString(c.expected)) << c.key;
}

TEST(TyaLanguageMaster, LoadsLanguageFilesByName)
{
    AppDirScope app;
    ResetTable reset;
    app.dir.write("Languages/English.en", "[Language]\nTitle=English\n[Res]\nrsSave=Save it\n");
    app.dir.write("Languages/German.en", "[Language]\nTitle= Deutsch \n[Res]\nrsSave=Speichern\n");
    // Without a [Language] section the file still belongs to the catalogue; its title falls back
    // to the name. notes.txt differs only by its extension and must not be counted.
    app.dir.write("Languages/Plain.en", "[Res]\nrsSave=Plain\n");
    app.dir.write("Languages/notes.txt", "[Res]\nrsSave=not a language\n");

    TyaLanguageMaster master;
    EXPECT_TRUE(master.Load("German"));
    EXPECT_EQ(master.LanguageName(), QString("German.en"));
    EXPECT_EQ(text("rsSave", "Save"), QString("Speichern"));

    // An empty name loads English.en, so a caller without a chosen language still gets texts.
    EXPECT_TRUE(master.Load(""));
    EXPECT_EQ(master.LanguageName(), QString("English.en"));
    EXPECT_EQ(text("rsSave", "Save"), QString("Save it"));

    EXPECT_TRUE(master.Load("gERMAN.EN")); // names typed for a case-blind file system
    EXPECT_EQ(text("rsSave", "Save"), QString("Speichern"));

    // A missing file leaves the texts of the previous load in force.
    EXPECT_FALSE(master.Load("Klingon"));
    // The name follows the request even though the load failed, so LanguageName alone does not
    // tell which file the texts in force came from.
    EXPECT_EQ(master.LanguageName(), QString("Klingon.en"));
    EXPECT_EQ(text("rsSave", "Save"), QString("Speichern"));

    // Catalogue: ".en" files by name, titles trimmed or the name.
    ASSERT_EQ(master.LanguageCount(), 3);
    EXPECT_EQ(master.GetItem(1)->FName, QString("German"));
    EXPECT_EQ(master.GetItem(1)->FFileName, app.dir.path() + "Languages/German.en");
    EXPECT_EQ(master.GetTitleByName("german"), QString("Deutsch"));
    EXPECT_EQ(master.GetTitleByName("Plain"), QString("Plain"));
    EXPECT_EQ(master.GetTitleByName("Klingon"), QString());
    // Catalogue names carry no extension, so "German.en" is not found here although Load accepts a
    // name typed with it.
    EXPECT_EQ(master.IndexOfName("PLAIN"), 2);
    EXPECT_EQ(master.IndexOfName("German.en"), -1);
    EXPECT_FALSE(master.CheckIndex(3));
    EXPECT_EQ(master.GetItem(-1), nullptr);

    EXPECT_TRUE(master.Load(2));
    EXPECT_EQ(text("rsSave", "Save"), QString("Plain"));
    // Valid indexes are 0 to 2. Unlike a failed load by name, a bad index leaves LanguageName as
    // the last load set it.
    EXPECT_FALSE(master.Load(7));
    EXPECT_EQ(master.LanguageName(), QString("Plain.en"));
}

TEST(TyaLanguageMaster, MissingFolderGivesAnEmptyCatalogueAndDefaults)
{
    AppDirScope app;
    ResetTable reset;
    TyaLanguageMaster master;
    EXPECT_EQ(master.LanguageCount(), 0);
    // There is no English.en to fall back on, so the load fails, the table stays empty and the
    // lookup returns the caller's default.
    EXPECT_FALSE(master.Load(QString()));
    EXPECT_EQ(text("rsSave", "Save"), QString("Save"));
}

TEST(TyaLanguageMaster, ReadsLanguageFilesInTheirEncoding)
{
    const QString body = QString::fromUtf8("[Language]\r\nTitle=Türkçe\r\n[Res]\r\nrsSave=Kaydet ü\r\n");
    // The first four cases are recognised from their bytes alone. The last has no byte order mark
    // and its single-byte "ü" is not valid UTF-8, so it depends on the CodePage setting.
    struct Case { const char *name; QByteArray bytes; const char *codePage; } cases[] = {
        {"UTF-16LE", QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(body), nullptr},
        {"UTF-16BE", QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(body), nullptr},
        {"UTF-8 BOM", QByteArray("\xEF\xBB\xBF") + body.toUtf8(), nullptr},
        {"UTF-8", body.toUtf8(), nullptr},
        {"windows-1254", QStringEncoder("windows-1254").encode(body), "windows-1254"},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps the CodePage of one from reaching another; the scope's
        // destructor also clears the cached ini files.
        AppDirScope app;
        ResetTable reset;
        if (c.codePage)
            app.dir.write("settings.ini", QByteArray("[Default]\nCodePage=") + c.codePage + "\n");
        app.dir.write("Languages/Turkish.en", c.bytes);
        TyaLanguageMaster master;
        EXPECT_TRUE(master.Load("Turkish")) << c.name;
        EXPECT_EQ(text("rsSave", "Save"), QString::fromUtf8("Kaydet ü")) << c.name;
        EXPECT_EQ(master.GetTitleByName("Turkish"), QString::fromUtf8("Türkçe")) << c.name;
    }
}

TEST(TyaLanguageMaster, ResSectionNameIsPassedToTheHelper)
{
    AppDirScope app;
    ResetTable reset;
    app.dir.write("Languages/English.en", "[Res]\nrsSave=main\n[Editor]\nrsSave=editor\n");
    TyaLanguageMaster master;
    // Set before Load, because loading fills the table from the section named at that time. With
    // the default section the lookup would give "main".
    master.SetResSectionName("Editor");
    EXPECT_EQ(master.Helper().ResSectionName(), QString("Editor"));
    master.Load("English");
    EXPECT_EQ(text("rsSave", "Save"), QString("editor"));
}

// Readers on worker threads never see a half-loaded table while the window
// thread switches languages over and over.
TEST(yGetLanguageText, ReloadIsAtomicForConcurrentReaders)
{
    AppDirScope app;
    ResetTable reset;
    constexpr int kKeys = 300;
    // Both files hold the same 300 keys, and each text names its file and its key: key 17 reads
    // "One 17" or "Two 17". A reader can therefore check a single lookup without knowing which
    // file is loaded.
    for (const char *name : {"One", "Two"}) {
        QByteArray file = "[Res]\n";
        for (int k = 0; k < kKeys; ++k)
            file += QString("rsKey%1=%2 %1\n").arg(k).arg(name).toUtf8();
        app.dir.write(QString("Languages/%1.en").arg(name), file);
    }
    TyaLanguageMaster master;
    // The table has to be filled before the readers start, or their first lookups would rightly
    // return "missing" and count as faults.
    ASSERT_TRUE(master.Load("One"));

    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    std::atomic<long> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            // The readers start at keys 0 to 3 and step by 7. As 7 and 300 share no factor, a
            // reader passes through all 300 keys before it repeats one.
            for (int k = t; !stop.load(); k = (k + 7) % kKeys) {
                const QString v = yGetLanguageText(QString("RSKEY%1").arg(k), "missing");
                // An emptied or partly filled table shows up as "missing", which matches neither
                // text.
                if (v != QString("One %1").arg(k) && v != QString("Two %1").arg(k))
                    faults.fetch_add(1);
                lookups.fetch_add(1);
            }
        });
    }
    // The first pass loads "Two" over the "One" already in force and the names alternate from
    // there, so each load really changes the texts.
    for (int i = 0; i < 200; ++i)
        master.Load(i % 2 ? "One" : "Two");
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread &r : readers)
        r.join();
    EXPECT_EQ(faults.load(), 0);
    // Without a single lookup the check for zero faults would prove nothing.
    EXPECT_GT(lookups.load(), 0);
}

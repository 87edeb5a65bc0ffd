// The editor's text work: snippet catalogues, find and replace, addresses,
// positions named by a test run, the temporary rule, the settings.

#include "EditorFixture.h"
#include "QtPrinters.h"

#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaEditorSettings.h"
#include "Editor/TyaParamCatalogue.h"
#include "Editor/TyaTempRule.h"
#include "Editor/TyaSearch.h"
#include "Editor/yEditorFetch.h"
#include "Editor/yOutputPosition.h"
#include "shared/TyaIniFile.h"

#include <gtest/gtest.h>

namespace {

// Two halves: ParseSnippets works on text in memory, then Load follows a catalogue file to the
// snippet files it names and makes a tab of each.
TEST(ParamCatalogue, SnippetRecordsAndTabs)
{
    TyaNTItems items;
    // A record is name, text and an optional help text, split at commas. The first text holds a CR
    // LF inside its double quotes, so the input cannot simply be cut into lines. The blank line
    // gives no item: five pieces, four items. The comma in 'a,b' does not split the field, though
    // its single quotes remain part of the text.
    TyaParamCatalogue::ParseSnippets(QStringLiteral("Start,\"[Start]\r\nElementName=body\",Where the content begins\r\n"
                                                    "\r\n"
                                                    "Contains,\"Text=,4\"\r\n"
                                                    "Quoted,'a,b',\"say \"\"hi\"\"\"\r\n"
                                                    "Gap,,help\r\n"),
                                     items);
    // The loop below reads items 0 to 3, so a smaller count has to end the test here.
    ASSERT_EQ(items.Count(), 4);
    struct Row {
        const char *name, *text, *display;
    } const rows[] = {
        {"Start", "[Start]\r\nElementName=body", "Where the content begins"},
        {"Contains", "Text=,4", "Text=,4"}, // no help text: the snippet itself
        {"Quoted", "'a,b'", "say \"hi\""},  // single quotes stay, double quotes go
        {"Gap", " ", "help"},               // an empty field is one blank
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items.Item(i)->FItemName, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(items.Item(i)->FItemText, QString::fromUtf8(rows[i].text)) << i;
        EXPECT_EQ(items.Item(i)->FItemDisplay, QString::fromUtf8(rows[i].display)) << i;
    }

    EditorFixture app;
    app.write(QStringLiteral("Docs/Params.txt"), QStringLiteral("A,a=1,help\n"));
    app.write(QStringLiteral("Docs/More/Extra.txt"), QStringLiteral("B,b=1\nC,c=1\n"));
    // A tab takes its title from the key and its snippets from the file in the value. The
    // placeholder stands for the catalogue's own folder, Docs, while a plain relative path starts
    // one level higher.
    const QString catalogue = app.write(
        QStringLiteral("Docs/ParamList.ini"),
        QStringLiteral("[Items]\nFirst=%currentdir%\\Params.txt\nExtra=Docs/More/Extra.txt\nGone=%CurrentDir%\\No.txt\n"));
    TyaParamCatalogue list;
    list.Load(catalogue);
    ASSERT_EQ(list.Tabs().size(), 3u);
    // One item shows that the lower-case placeholder and the backslash after it led to
    // Docs/Params.txt.
    EXPECT_EQ(list.Tabs()[0].Items.Count(), 1);
    EXPECT_EQ(list.Tabs()[1].Title, QStringLiteral("Extra"));
    EXPECT_EQ(list.Tabs()[1].Items.Count(), 2); // relative to the program's folder
    EXPECT_EQ(list.Tabs()[2].Items.Count(), 0); // a missing file: an empty tab
    // The same object still holds three tabs here, so loading a catalogue that does not exist has
    // to clear them and not just add nothing.
    list.Load(app.file(QStringLiteral("Docs/None.ini")));
    EXPECT_TRUE(list.Tabs().empty());
}

// Every test gets a fresh fixture and with it a fresh editor, but the text and the caret must be
// set before each search because both steer the result.
class SearchTest : public ::testing::Test
{
protected:
    SearchTest() : m_editor(TyaCodeEditor::Language::Ini) {}
    TyaSearchOptions options(const QString &text, const QString &replacement = QString())
    {
        // Only the two texts are filled in. Direction, case and whole words keep their defaults,
        // which search downwards and ignore case, as the first test relies on.
        TyaSearchOptions o;
        o.Text = text;
        o.Replacement = replacement;
        return o;
    }
    TyaCodeEditor m_editor;
};

TEST_F(SearchTest, ReplaceAllCountsAndReturnsToWhereItBegan)
{
    m_editor.setText(QStringLiteral("x Ab ab AB"));
    // An empty range just sets the caret. In "x Ab ab AB" the matches start at 2, 5 and 8, so all
    // three lie after offset 1, and the caret can return there unchanged.
    m_editor.SelectRange(1, 1);
    EXPECT_EQ(TyaSearch::Replace(m_editor, options(QStringLiteral("ab"), QStringLiteral("cd")), true), 3);
    EXPECT_EQ(m_editor.text(), QStringLiteral("x cd cd cd"));
    EXPECT_EQ(m_editor.SelectionStart(), 1);
    EXPECT_EQ(m_editor.SelectionEnd(), 1);

    // A replacement that holds the search text is not searched again, in
    // either direction.
    for (bool up : {false, true}) {
        // The caret starts at the end the search moves away from, 3 when going up and 0 when going
        // down, so the whole text lies ahead. Resuming inside the inserted "aa" would find "a"
        // again and again; a count of 2 shows that each original letter was replaced once.
        m_editor.setText(QStringLiteral("a-a"));
        m_editor.SelectRange(up ? 3 : 0, up ? 3 : 0);
        TyaSearchOptions o = options(QStringLiteral("a"), QStringLiteral("aa"));
        o.Up = up;
        EXPECT_EQ(TyaSearch::Replace(m_editor, o, true), 2) << up;
        EXPECT_EQ(m_editor.text(), QStringLiteral("aa-aa")) << up;
    }

    // Match case leaves the other spellings alone; nothing found: 0.
    m_editor.setText(QStringLiteral("ab Ab"));
    // From offset 0 the search passes "ab" at 0 and replaces only "Ab" at 3.
    m_editor.SelectRange(0, 0);
    TyaSearchOptions exact = options(QStringLiteral("Ab"), QStringLiteral("X"));
    exact.MatchCase = true;
    EXPECT_EQ(TyaSearch::Replace(m_editor, exact, true), 1);
    EXPECT_EQ(m_editor.text(), QStringLiteral("ab X"));
    EXPECT_EQ(TyaSearch::Replace(m_editor, options(QStringLiteral("zz"), QStringLiteral("y")), true), 0);
}

TEST_F(SearchTest, FindGoesFromTheCaretWithoutWrapping)
{
    // The three words start at 0, 5 and 11.
    m_editor.setText(QStringLiteral("item items item"));
    m_editor.SelectRange(0, 0);
    TyaSearchOptions word = options(QStringLiteral("item"));
    word.WholeWord = true;
    // A match that begins right at the caret counts. The second call goes on behind the selection
    // this one leaves, otherwise it would find offset 0 again.
    ASSERT_TRUE(TyaSearch::FindNext(m_editor, word));
    EXPECT_EQ(m_editor.SelectionStart(), 0);
    ASSERT_TRUE(TyaSearch::FindNext(m_editor, word));
    EXPECT_EQ(m_editor.SelectionStart(), 11); // "items" is no whole word
    // Nothing follows 11, and the word at 0 is not taken up again. A failed search leaves the
    // selection where it was.
    EXPECT_FALSE(TyaSearch::FindNext(m_editor, word));
    EXPECT_EQ(m_editor.SelectionStart(), 11);

    word.Up = true; // from the start of the selection backwards
    ASSERT_TRUE(TyaSearch::FindNext(m_editor, word));
    EXPECT_EQ(m_editor.SelectionStart(), 0);
    EXPECT_FALSE(TyaSearch::FindNext(m_editor, word));
}

TEST(EditorUrl, TheAddressAsItIsFetched)
{
    const std::pair<const char *, const char *> cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"  WWW.example.org/a  ", "http://WWW.example.org/a"},
        {"example.org?q=1", "example.org/?q=1"},
        {"example.org?q=1/2", "example.org/?q=1/2"},
        {"http://example.org/a?b", "http://example.org/a?b"},
        {"http://127.0.0.1:8000/x.html", "http://127.0.0.1:8000/x.html"},
        {"   ", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(yEditorUrl(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(OutputPosition, LinesThatNamePlacesAndWhereTheCaretGoes)
{
    // Offset 0 is a real place, the first character, so a line that names no place has to give
    // nullopt and not 0. The name may have any case and blanks around it, and a bare number will
    // do.
    EXPECT_EQ(yOutputPosition(QStringLiteral("Pos=0")), 0);
    EXPECT_EQ(yOutputPosition(QStringLiteral("  pos=12 ")), 12);
    EXPECT_EQ(yOutputPosition(QStringLiteral("42")), 42);
    EXPECT_EQ(yOutputPosition(QStringLiteral("CurText=abc")), std::nullopt);
    EXPECT_EQ(yOutputPosition(QStringLiteral("Pos=")), std::nullopt);
    EXPECT_EQ(yOutputPosition(QStringLiteral("Pos=-3")), std::nullopt);

    // The offset counts the text as it stands: CR LF or LF alike.
    TyaCodeEditor editor(TyaCodeEditor::Language::Html);
    for (const char *lineEnd : {"\r\n", "\n"}) {
        // With CR LF the "c" is at 10 + 2 + 3 = 15, with LF at 14. The accented letter before it
        // takes two bytes in UTF-8, so a byte position taken for an offset would be off by one.
        const QString text = QStringLiteral("0123456789") + QString::fromLatin1(lineEnd) + QStringLiteral("ab\u00e9cd");
        editor.setText(text);
        int line = -1, index = -1;
        editor.GotoOffset(0);
        editor.getCursorPosition(&line, &index);
        EXPECT_EQ(line, 0);
        EXPECT_EQ(index, 0);
        editor.GotoOffset(text.indexOf(QLatin1Char('c')));
        editor.getCursorPosition(&line, &index);
        EXPECT_EQ(line, 1) << lineEnd;
        EXPECT_EQ(editor.CaretOffset(), text.indexOf(QLatin1Char('c'))) << lineEnd;
        editor.GotoOffset(10000); // beyond the text: its end
        // The end is 17 with CR LF and 16 with LF.
        EXPECT_EQ(editor.CaretOffset(), text.size());
    }
}

TEST(TempRule, CurrentDirIsTheRulesOwnFolder)
{
    // The second argument is the rule's file, and its folder, /packs/Shop, replaces the
    // placeholder in any case. Nothing else changes, so the backslash after it stays.
    EXPECT_EQ(TyaTempRule::Text(QStringLiteral("[ResultCheck]\n@File=%currentdir%\\list.txt\n"),
                                          QStringLiteral("/packs/Shop/Items.ini")),
              QStringLiteral("[ResultCheck]\n@File=/packs/Shop\\list.txt\n"));
    // Without a path there is no folder to put in, and the text comes back as it was.
    EXPECT_EQ(TyaTempRule::Text(QStringLiteral("%CurrentDir%"), QString()), QStringLiteral("%CurrentDir%"));
}

TEST(EditorSettings, DefaultsAndAWriteThatKeepsTheRest)
{
    EditorFixture app;
    TyaEditorSettings fresh;
    // Read before this test has stored any setting, so the checks below see the defaults.
    fresh.Read();
    EXPECT_TRUE(fresh.RuleListShow && fresh.ParamListShow && fresh.HtmlAreaShow && fresh.BackupFile);
    EXPECT_EQ(fresh.RuleListWidth, -1);
    EXPECT_EQ(fresh.EditorFontSize, 11);

    // UserAgent is there for the last check: saving the editor's settings must not drop a key that
    // belongs to others.
    app.write(QStringLiteral("settings.ini"),
              QStringLiteral("[Default]\nLanguage=German\nUserAgent=agent\n[Editor]\nHtmlFontSize=0\nParamListShow=0\n"));
    TyaEditorSettings settings;
    settings.Read();
    EXPECT_EQ(settings.Language, QStringLiteral("German"));
    EXPECT_FALSE(settings.ParamListShow);
    EXPECT_EQ(settings.HtmlFontSize, 11); // unusable sizes give the default
    // The value holds an equals sign itself, so reading it back works only if the line is split at
    // the first one.
    settings.LastUrl = QStringLiteral("http://127.0.0.1/a?b=1");
    settings.RuleListWidth = 300;
    ASSERT_TRUE(settings.Write());
    // Without this the next Read could be answered from memory and would prove nothing about the
    // file.
    TyaIniFile::clearCache();
    TyaEditorSettings again;
    again.Read();
    EXPECT_EQ(again.LastUrl, settings.LastUrl);
    EXPECT_EQ(again.RuleListWidth, 300);
    EXPECT_EQ(TyaIniFile::open(TyaEditorSettings::FileName())->readString(u"Default", u"UserAgent"),
              QStringLiteral("agent"));
}

} // namespace

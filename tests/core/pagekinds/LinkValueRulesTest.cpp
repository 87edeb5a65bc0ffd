// What a URL step makes of the links and titles of a page in each joining
// mode: character references, escapes and fragments, and what the page
// tells its run when the traditional joining or undecoded values are used.

#include "core/pagekinds/TyaUrlParser.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// One item per list entry: the link is the text, its words the title.
const QString kStep = QStringLiteral(
    "[Start]\nValue=1\n[ItemStart]\nElementName=a\nAttriName=href\n[ItemTextStart]\nElementName=a\n"
    "AttriName=href\n[ItemTextEnd]\nAttriName=href,0,1\n[ItemTitleStart]\nElementName=a\n"
    "[ElementEnd-li]\nName=ItemEnd\nValue=1\n");

const QString kPage = QStringLiteral(
    "<html><body><ul>"
    "<li><a href=\"Preface.html\">Preface &mdash; why</a></li>"
    "<li><a href=\"../command/x&lt;y&gt;.html\">x&lt;y&gt;</a></li>"
    "<li><a href=\"Unix Makefiles.html#Gen%20erators\">Unix Makefiles</a></li>"
    "<li><a href=\"caf&eacute;%20bar.html?a=1&amp;b=2&copy=3\">Caf&#233;</a></li>"
    "<li><a href=\"/top.html\">Top</a></li>"
    "<li><a href=\"http://other.test/x.html\">Other</a></li>"
    "</ul></body></html>");

struct Walk {
    QStringList texts;
    QStringList titles;
    TyaPageNotices notices;
};

Walk walk(const QString &options)
{
    TempDir dir;
    dir.writeText(QStringLiteral("pkg/Links.ini"), kStep);
    const QString rules = dir.writeText(QStringLiteral("pkg/Rules.ini"),
                                        QStringLiteral("[Options]\n") + options +
                                            QStringLiteral("\n[Rules]\nLinks=%CurrentDir%\\Links.ini\n"
                                                           "[Links]\nRuleType=3\nNoSave=1\n"));
    TyaStringItem source;
    source.Text = QStringLiteral("http://h.test/docs/guide/index.html");
    auto parser = TyaCustomHtmlParser::Make<TyaUrlParser>(&source);
    parser->SetTopRule(rules);
    parser->SetRuleName(QStringLiteral("Links"));
    parser->RuleMaster()->Init();
    parser->ParseString(kPage, source.Text);
    Walk w;
    for (const auto &item : *parser->ResultList()) {
        w.texts << item->Text;
        w.titles << item->Title;
    }
    w.notices = parser->Notices();
    return w;
}

} // namespace

TEST(LinkValueRules, EachModeMakesLinksAndTitlesAsItSays)
{
    const QStringList rawTitles = {"Preface &mdash; why", "x&lt;y&gt;", "Unix Makefiles", "Caf&#233;", "Top", "Other"};
    const QStringList decodedTitles = {"Preface \u2014 why", "x<y>", "Unix Makefiles", "Caf\u00e9", "Top", "Other"};
    struct Case {
        const char *options;
        QStringList texts;
        QStringList titles;
        int linkDiffs;
        int charRefValues;
    } cases[] = {
        // traditional: joined to the site's root, only "&amp;" decoded; the
        // three relative links land elsewhere than in a browser
        {"",
         {"http://h.test/Preface.html", "http://h.test/docs/guide/command/x&lt;y&gt;.html",
          "http://h.test/Unix Makefiles.html#Gen%20erators", "http://h.test/caf&eacute;%20bar.html?a=1&b=2&copy=3",
          "http://h.test/top.html", "http://other.test/x.html"},
         rawTitles, 4, 3},
        // standard: references decoded first (not "&copy" before "="), the
        // result percent-encoded, escapes of the page and the fragment kept
        {"StandardLinks=1",
         {"http://h.test/docs/guide/Preface.html", "http://h.test/docs/command/x%3Cy%3E.html",
          "http://h.test/docs/guide/Unix%20Makefiles.html#Gen%20erators",
          "http://h.test/docs/guide/caf%C3%A9%20bar.html?a=1&b=2&copy=3", "http://h.test/top.html",
          "http://other.test/x.html"},
         rawTitles, 0, 3},
        {"StandardLinks=1\nDecodeEntities=1",
         {"http://h.test/docs/guide/Preface.html", "http://h.test/docs/command/x%3Cy%3E.html",
          "http://h.test/docs/guide/Unix%20Makefiles.html#Gen%20erators",
          "http://h.test/docs/guide/caf%C3%A9%20bar.html?a=1&b=2&copy=3", "http://h.test/top.html",
          "http://other.test/x.html"},
         decodedTitles, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        const Walk w = walk(QString::fromLatin1(c.options));
        EXPECT_EQ(w.texts, c.texts);
        EXPECT_EQ(w.titles, c.titles);
        EXPECT_EQ(w.notices.LinkDiffCount, c.linkDiffs);
        EXPECT_EQ(w.notices.CharRefValues, c.charRefValues);
    }
}

TEST(LinkValueRules, TheTraditionalModeNotesItsFirstDifferenceAndEveryUrl)
{
    const Walk w = walk(QString());
    EXPECT_EQ(w.notices.LinkDiffLink, QStringLiteral("Preface.html"));
    EXPECT_EQ(w.notices.LinkDiffPage, QStringLiteral("http://h.test/docs/guide/index.html"));
    EXPECT_EQ(w.notices.LinkDiffStandard, QStringLiteral("http://h.test/docs/guide/Preface.html"));
    EXPECT_EQ(w.notices.LinkDiffUrls.size(), 4);
    EXPECT_EQ(w.notices.LinkDiffUrls.value(0), QStringLiteral("http://h.test/Preface.html"));
    EXPECT_EQ(w.notices.CharRefExample, QStringLiteral("&mdash;"));
}

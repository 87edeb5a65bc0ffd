// URL pages and list pages: the same rule gives absolute links on a URL
// step and raw values on a list step; only the URL step writes a CSV file.

#include "core/pagekinds/TyaListParser.h"
#include "core/pagekinds/TyaUrlParser.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// One package serves several tests; the step name given to runStep() picks Links, List or Quiet
// from it.
QString packageRules()
{
    return QStringLiteral(TRAWLEX_TEST_DATA "/engine/package/Rules.ini");
}

// Gives an empty string when the file cannot be opened, so a lost fixture shows up as missing
// items and not as a file error.
QString page()
{
    QFile f(QStringLiteral(TRAWLEX_TEST_DATA "/engine/links.html"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs one named step of the package with the parser class T, so that the same page can go through
// different page kinds. The rule file, the step name and the output path are set before Init(),
// and parsing comes last. Writing is left to the caller.
template <class T>
std::unique_ptr<T> runStep(const QString &ruleName, const QString &outputPath)
{
    TyaStringItem source;
    source.Text = kPageUrl;
    source.Title = QStringLiteral("Source");
    auto parser = TyaCustomHtmlParser::Make<T>(&source);
    parser->SetTopRule(packageRules());
    parser->SetRuleName(ruleName);
    parser->SetOutputPath(outputPath);
    parser->RuleMaster()->Init();
    // The page text is handed in together with its URL, which is what relative links are joined
    // to.
    parser->ParseString(page(), kPageUrl);
    return parser;
}

} // namespace

TEST(UrlListParsers, UrlStepMakesLinksAbsoluteListStepKeepsThem)
{
    TempDir out;
    auto urls = runStep<TyaUrlParser>(QStringLiteral("Links"), out.path());
    // Stops here with the path of the rule file if it was not loaded; otherwise the long list
    // comparison would fail without showing the cause.
    ASSERT_TRUE(urls->RuleMaster()->UseRule()) << urls->RuleFile().toStdString();
    // The traditional joining: two.jpg goes to the root of the host although the page lies in
    // /dir/, and ../up/four.html becomes /dir/up/four.html. &amp; is decoded, the mailto link
    // stays as it is, and the repeated home link is kept.
    EXPECT_EQ(texts(*urls->ResultList()),
              QStringList({"http://www.h.test/home.html", "http://www.h.test/a/one.html?x=1&y=2",
                           "http://www.h.test/two.jpg", "http://other.test/three.png",
                           "http://www.h.test/dir/up/four.html", "http://www.h.test/home.html",
                           "mailto:x@h.test"}));

    // The same page on a list step: values stay exactly as written in the HTML, with &amp; and
    // relative paths intact.
    auto list = runStep<TyaListParser>(QStringLiteral("List"), out.path());
    EXPECT_EQ(texts(*list->ResultList()),
              QStringList({"/home.html", "/a/one.html?x=1&amp;y=2", "two.jpg", "http://other.test/three.png",
                           "../up/four.html", "/home.html", "mailto:x@h.test"}));
    EXPECT_TRUE(list->SupperMode());
    EXPECT_FALSE(urls->SupperMode());
}

TEST(UrlListParsers, OnlyTheUrlStepWritesItsFile)
{
    TempDir out;
    // The folder name is appended without a separator, so this relies on out.path() ending in one;
    // the file is looked up below as run/Urls.csv.
    auto urls = runStep<TyaUrlParser>(QStringLiteral("Links"), out.path() + QStringLiteral("run"));
    urls->Write();
    urls->Write(); // a second page appends
    const QString csv = out.file(QStringLiteral("run/Urls.csv"));
    ASSERT_TRUE(QFileInfo::exists(csv));
    // Accepts both kinds of line end. Dropping empty parts matters because the line end after the
    // last row would otherwise add an extra entry to the count.
    const QStringList lines = QString::fromUtf8(out.read(QStringLiteral("run/Urls.csv"))).split(
        QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // Seven links written twice. The number also shows that the second call did not overwrite the
    // first and that no header row is written.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("\"http://www.h.test/home.html\",\"\",\"\""));

    // A list step writes nothing even with WriteToFile=1; NoSave=1 neither.
    runStep<TyaListParser>(QStringLiteral("List"), out.path() + QStringLiteral("list"))->Write();
    runStep<TyaUrlParser>(QStringLiteral("Quiet"), out.path() + QStringLiteral("quiet"))->Write();
    // QDir gives an empty list for a folder that does not exist, so this holds whether the step
    // creates no folder or leaves it empty.
    EXPECT_TRUE(QDir(out.path() + QStringLiteral("list")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(out.path() + QStringLiteral("quiet")).entryList(QDir::Files).isEmpty());
}

// A package that asks for standard link resolution gets links as a browser
// resolves them, <base href> included; the traditional joining is unchanged
// for every other package (above).
TEST(UrlListParsers, StandardLinksOptionResolvesAsBrowsersDo)
{
    TempDir dir;
    dir.writeText(QStringLiteral("pkg/Links.ini"), QStringLiteral("[Start]\nValue=1\n[ItemStart]\nElementName=a\n"
                                                                  "AttriName=href\n[ItemTextStart]\nValue=1\n"
                                                                  "[TextGetEnd]\nValue=1\n"));
    const QString rules = dir.writeText(QStringLiteral("pkg/Rules.ini"),
                                        QStringLiteral("[Options]\nStandardLinks=1\n[Rules]\n"
                                                       "Links=%CurrentDir%\\Links.ini\n[Links]\nRuleType=3\nNoSave=1\n"));
    // Each link tests one point against the base /lib/. http.client.html starts like a scheme but
    // is a relative name, ../up.html climbs to the root of the host, and ?p=2 keeps the folder of
    // the base.
    const QString html = QStringLiteral("<html><head><base href=\"/lib/\"></head><body><a href=\"http.client.html\">a</a>"
                                        "<a href=\"../up.html\">b</a><a href=\"?p=2\">c</a></body></html>");
    TyaStringItem source;
    // The page lies in /dir/ while the base names /lib/, so results under /dir/ would reveal that
    // the base was ignored.
    source.Text = QStringLiteral("http://www.h.test/dir/page.html");
    auto parser = TyaCustomHtmlParser::Make<TyaUrlParser>(&source);
    parser->SetTopRule(rules);
    parser->SetRuleName(QStringLiteral("Links"));
    parser->RuleMaster()->Init();
    parser->ParseString(html, source.Text);
    EXPECT_EQ(texts(*parser->ResultList()),
              QStringList({"http://www.h.test/lib/http.client.html", "http://www.h.test/up.html",
                           "http://www.h.test/lib/?p=2"}));
}

// Result matching: the item machine over real pages, the rule options,
// end-tag sections, post-processing (values, checks, limits, extra items)
// and the parameters a rule can ask for.

#include "core/rules/TyaRuleItemInfo.h"
#include "core/pagekinds/TyaUrlParser.h"
#include "core/parse/yResultCheck.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

QString dataFile(const char *name)
{
    return QStringLiteral(TRAWLEX_TEST_DATA "/engine/") + QLatin1String(name);
}

// An unreadable file gives an empty string, which a test then sees as an empty rule or page.
QString readData(const char *name)
{
    QFile f(dataFile(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString ruleText(const char *name)
{
    return readData(name);
}

// A rule file made of a fixture rule and extra lines.
QString writeRule(const TempDir &dir, const QString &text)
{
    // The file name is fixed, so two rules written to the same directory share one path. Parse the
    // first rule before writing the second, as the list file test does.
    return dir.writeText(QStringLiteral("Step.ini"), text);
}

// The href values in page order, undecoded. /home.html appears twice, which the cases with Unique
// rely on, and just one entry starts with http.
const QStringList kAllLinks = {"/home.html", "/a/one.html?x=1&amp;y=2", "two.jpg", "http://other.test/three.png",
                               "../up/four.html", "/home.html", "mailto:x@h.test"};

} // namespace

TEST(ResultMatching, RuleExamplesOverAPage)
{
    // The two fixture rules differ in what makes an item: the links rule takes each href by
    // itself, the rows rule takes one item for each table row and adds a title from the link
    // words.
    const QString links = ruleText("links-rule.ini");
    const QString rows = ruleText("rows-rule.ini");
    const QString page = readData("links.html");
    // Unique keeps the last of equal items: the first /home.html disappears and the later one
    // stays in its place after four.html. Limited counts page results only, so Limited=0 removes
    // all of them and still leaves both custom items. In [ItemTitle] the bare name ParentUrl is
    // resolved to its value, just as %ParentTitle% is in [ItemText].
    struct Case {
        const char *name;
        QString rule;
        QStringList texts;
        QStringList titles; // compared when not empty
    } cases[] = {
        {"every href is one item", links, kAllLinks, {}},
        {"rows end at </tr>; titles from the link words", rows,
         {"/a/one.html?x=1&amp;y=2", "two.jpg", "http://other.test/three.png", "../up/four.html"},
         {"One", "Two", "Three", "Four"}},
        {"result check, alternatives", links + "[ResultCheck]\n1=or=1\n2=contains=.jpg,0,1\n3=contains=.png,0,1\n",
         {"two.jpg", "http://other.test/three.png"}, {}},
        {"result check, all must hold", links + "[ResultCheck]\n1=starts=/\n2=ends=.html\n",
         {"/home.html", "/home.html"}, {}},
        {"result check on the title", rows + "[ResultCheck]\n1=text<>two,1\n",
         {"/a/one.html?x=1&amp;y=2", "http://other.test/three.png", "../up/four.html"}, {}},
        {"result check, unique", links + "[ResultCheck]\nUnique=1\n1=len>3\n",
         {"/a/one.html?x=1&amp;y=2", "two.jpg", "http://other.test/three.png", "../up/four.html", "/home.html",
          "mailto:x@h.test"}, {}},
        {"limited", links + "[ResultCheck]\nLimited=3\n", kAllLinks.mid(0, 3), {}},
        {"item check: procedure, conditions, unique",
         links + "[ItemCheck]\nCheckValue=Text\nCheckTextProc=CheckUrl\nUnique=1\nText=/,2\n",
         {"/a/one.html?x=1&amp;y=2", "/home.html"}, {}},
        {"values applied to every item", links + "[ItemTextValue]\nGetText=P5\n[ItemTitleValue]\nGetText=%ParentTitle%\n",
         {"home.html", "one.html?x=1&amp;y=2", "two.jpg", "three.png", "four.html", "home.html", "x@h.test"},
         {"Source", "Source", "Source", "Source", "Source", "Source", "Source"}},
        {"item text and title templates",
         links + "[ResultCheck]\nLimited=1\n[ItemText]\nValue=%ParentTitle%\n[ItemTitle]\nValue=ParentUrl\n",
         {"Source"}, {kPageUrl}},
        {"custom items after the results",
         links + "[ResultCheck]\nLimited=0\n[CustomItems]\nHome=%ParentUrl%\nPlain=abc\n",
         {kPageUrl, "abc"}, {"Home", "Plain"}},
        {"first </div> ends the content", links + "[ElementEnd-div]\nName=End\nValue=1\n", {"/home.html"}, {}},
        {"end-tag section with a failing check", links + "[ElementEnd-div]\nName=End\nCheck=%ItemStart%\nValue=1\n",
         kAllLinks, {}},
        {"missing items: nothing", QStringLiteral("[Other]\nValue=1\n"), {}, {}},
    };
    for (const Case &c : cases) {
        // A fresh directory for each case, because writeRule() uses the same file name every time.
        TempDir dir;
        auto parser = parsePage(writeRule(dir, c.rule), page);
        EXPECT_EQ(texts(*parser->ResultList()), c.texts) << c.name;
        if (!c.titles.isEmpty()) {
            EXPECT_EQ(titles(*parser->ResultList()), c.titles) << c.name;
        }
    }
}

TEST(ResultMatching, ListSectionFromAFileWrittenOnWindows)
{
    TempDir dir;
    // The lines end in CRLF. A carriage return left on a line would become part of its last
    // argument, so the reader has to strip it. The rule below also asks for the file with a
    // backslash and different letter case, which must still find it on a system with
    // case-sensitive names.
    dir.writeText(QStringLiteral("Lists/Checks.txt"), QStringLiteral("or=1\r\ncontains=.jpg,0,1\r\ncontains=.png,0,1\r\n"));
    // The section's own line len>100 would reject every link on the page. Getting two items
    // therefore shows that the lines of the file are used in place of the section's own.
    const QString rule = writeRule(dir, ruleText("links-rule.ini") + "[ResultCheck]\n@File=lists\\CHECKS.txt\n1=len>100\n");
    auto parser = parsePage(rule, readData("links.html"));
    EXPECT_EQ(texts(*parser->ResultList()), QStringList({"two.jpg", "http://other.test/three.png"}));

    // One leading "\\" (or "/") means the package's own folder when no such
    // absolute path exists.
    const QString rooted = writeRule(dir, ruleText("links-rule.ini") + "[ResultCheck]\n@File=\\Lists\\Checks.txt\n1=len>100\n");
    EXPECT_EQ(texts(*parsePage(rooted, readData("links.html"))->ResultList()),
              QStringList({"two.jpg", "http://other.test/three.png"}));

    // A file that is not there: the section's own values are the lines, and
    // the log says so.
    LogLines log;
    // Here the section's own line has to work: starts=http leaves the single absolute link of the
    // page.
    const QString missing = writeRule(dir, ruleText("links-rule.ini") + "[ResultCheck]\n@File=none.txt\n1=starts=http\n");
    EXPECT_EQ(texts(*parsePage(missing, readData("links.html"))->ResultList()),
              QStringList({"http://other.test/three.png"}));
    EXPECT_TRUE(log.contains(QStringLiteral("List file not found: none.txt"))) << log.lines().join(u'\n').toStdString();
}

TEST(ResultMatching, OptionsOfTheRule)
{
    // All three conditions hold at every token, so the first text opens an item and later texts
    // are joined to it. Cases that want one item for each text add [TextGetEnd], which closes the
    // item after a text.
    const QString every = QStringLiteral("[Start]\nValue=1\n[ItemStart]\nValue=1\n[ItemTextStart]\nValue=1\n");
    // Removing quotes follows the quoting itself: in "a""b"c the doubled quote stands for one
    // quote, the next single quote closes the text, and the c after it is dropped, which gives
    // a"b. In the %CurItem% case an item could start only if one already existed, so none ever
    // does.
    struct Case {
        const char *name;
        QString rule;
        const char *page;
        QStringList texts;
    } cases[] = {
        {"texts of one item joined", every + "[TextSepStr]\nValue=|\n", "<li>a</li><li>b</li><li> c </li>", {"a|b| c "}},
        {"no separator by default", every, "<li>a</li><li>b</li>", {"ab"}},
        {"quotes dropped by default", every + "[TextGetEnd]\nValue=1\n", "<p>\"x\"</p><p>\"a\"\"b\"c</p>",
         {"x", "a\"b"}},
        {"quotes kept on request", every + "[TextGetEnd]\nValue=1\n[TextDequoted]\nValue=0\n", "<p>\"x\"</p>",
         {"\"x\""}},
        {"blank texts taken with EmptyElement", every + "[TextSepStr]\nValue=,\n[EmptyElement]\nValue=1\n",
         "<p>a</p> <p>b</p>", {"a, ,b"}},
        {"value of ItemGetText", every + "[TextGetEnd]\nValue=1\n[ItemGetText]\nValue=ElementName\n",
         "<p>a</p><b>b</b>", {"p", "b"}},
        {"a value is expanded: no current item, no item start",
         "[Start]\nValue=1\n[ItemStart]\nValue=%CurItem%\n[ItemTextStart]\nValue=1\n", "<p>a</p><p>b</p>", {}},
        {"title only onto an existing item",
         "[Start]\nValue=1\n[ItemStart]\nValue=1\n[ItemTitleCheck]\nValue=1\n[ItemTitleStart]\nElementName=h1\n"
         "[ItemTextStart]\nElementName=p\n",
         "<h1>lost</h1><p>kept</p>", {"kept"}},
    };
    for (const Case &c : cases) {
        TempDir dir;
        auto parser = parsePage(writeRule(dir, c.rule), QString::fromUtf8(c.page));
        EXPECT_EQ(texts(*parser->ResultList()), c.texts) << c.name;
    }
}

TEST(ResultMatching, BannedPagesAndDisabledSteps)
{
    TempDir dir;
    const QString links = ruleText("links-rule.ini");
    // The banned text is found in any letter case. The page also holds a link that the rule would
    // normally take, so the empty result shows that a banned page gives no items.
    auto banned = parsePage(writeRule(dir, links + "[BannedStr]\nValue=ACCESS denied\n"),
                            QStringLiteral("<body class=x><a href=y>Access Denied</a></body>"));
    EXPECT_TRUE(banned->Banned());
    EXPECT_EQ(banned->ResultList()->Count(), 0);

    // A disabled step fetches nothing and passes its URL on.
    TempDir dir2;
    TyaStringItem source;
    source.Text = QStringLiteral("http://h.test/list");
    auto parser = TyaCustomHtmlParser::Make<TyaCustomResultParser>(&source);
    // This parser gets its rule file directly and skips the package, since only the [Disabled]
    // section of the step matters.
    parser->SetRuleFile(writeRule(dir2, links + "[Disabled]\nValue=1\n"));
    parser->Parse();
    ASSERT_EQ(parser->ResultList()->Count(), 1);
    EXPECT_EQ(parser->ResultList()->Items(0)->Text, source.Text);
    // The item passed on is the source URL and not a match, and its index keeps the value -1.
    EXPECT_EQ(parser->ResultList()->Items(0)->SignIndex, -1);
}

TEST(ResultMatching, OutputIndexTypeAndExportLimit)
{
    TempDir dir;
    // LimitedCheck=1 changes what Limited does. Without it the list itself is cut to three items;
    // with it the list stays whole and the limit is reported through CountEx.
    const QString rule = ruleText("links-rule.ini") +
                         "[OutputIndex]\nValue=2\n[OutputType]\nValue=abc\n[ResultCheck]\nLimited=3\nLimitedCheck=1\n";
    auto parser = parsePage(writeRule(dir, rule), readData("links.html"));
    const TyaStringList &list = *parser->ResultList();
    EXPECT_EQ(list.Count(), kAllLinks.size());
    EXPECT_EQ(list.CountEx, 3);
    EXPECT_EQ(list[0]->SignIndex, 2);
    // OutputType=abc is not a number, so the type falls back to -1, while the valid OutputIndex=2
    // on the line before is taken over.
    EXPECT_EQ(list[0]->SignType, -1);
    EXPECT_EQ(list[0]->ParentIndex, 4);
    EXPECT_EQ(list[0]->Source, kPageUrl);
}

TEST(ResultMatching, MissingRuleFileYieldsNothing)
{
    // The page is one that gives seven links under a working rule, so the empty result comes from
    // the rule file that cannot be read. The failure is reported through UseRule() and does not
    // stop the parse.
    auto parser = parsePage(QStringLiteral("/nonexistent/rule.ini"), readData("links.html"));
    EXPECT_EQ(parser->ResultList()->Count(), 0);
    EXPECT_FALSE(parser->RuleMaster()->UseRule());
}

TEST(ResultMatching, ParametersAtAToken)
{
    // Records the parameters when the token "two" is read.
    class Recorder : public TyaCustomResultParser
    {
    public:
        using TyaCustomResultParser::TyaCustomResultParser;
        // Filled by the test before parsing; values receives one entry for each name in the same
        // order, which is what lets the test compare them by index.
        QStringList names;
        QStringList values;
        // Called with each text the parser reads. The parameters are recorded before the base
        // class handles the text, so they show the state in which the rule conditions would find
        // it.
        void ProcessText(QStringView text, TyaRuleItemInfo *info) override
        {
            if (text == u"two") {
                // The current text has to be set by hand at this point, because the base class has
                // not run yet. Without it the parameter Text would not give "two".
                SetCurText(text.toString());
                for (const QString &name : names) {
                    bool handled = false;
                    QString value;
                    GetParamValue(name, handled, value, nullptr);
                    // Keeps an unknown name apart from a known one with no value: Url is handled
                    // and empty, while Nope is not handled at all.
                    values << (handled ? value : QStringLiteral("<unhandled>"));
                }
            }
            // The normal handling still runs for each text, so recording does not change the
            // parse.
            TyaCustomResultParser::ProcessText(text, info);
        }
    };
    // Names are trimmed, and Element works like ElementName. A section answers -1 when it holds
    // and 0 when it does not: [Start] has Value=1 and gives -1, while the rule has no [ItemStart]
    // and gives 0. CurItemText is unhandled because no item exists yet.
    struct Case { const char *name; const char *value; } cases[] = {
        {"ElementName", "a"}, {" element ", "a"}, {"AttriName", ""}, {"PrevAttri", "href"},
        {"PrevElementName", "p"}, {"Text", "two"}, {"PrevText", "http://www.h.test/x"},
        {"ParentUrl", "http://www.h.test/dir/page.html"}, {"Parent", "Source"}, {"ParentTitle", "Source"},
        {"Host", "http://www.h.test"}, {"URLHost", "h.test"}, {"Suppers", "s1;s2"}, {"Url", ""},
        {"Start", "-1"}, {"ItemStart", "0"}, {"OutputIndex", "-1"}, {"CurItem", "0"},
        {"CurItemText", "<unhandled>"}, {"SupperItem", "0"}, {"IsEmpty", "0"}, {"IURL", "1"}, {"EURL", "0"},
        {"Nope", "<unhandled>"},
    };
    TempDir dir;
    TyaStringItem source;
    source.Text = kPageUrl;
    source.Title = QStringLiteral("Source");
    // The spaces around the value are there to be removed; the parameter Suppers is expected as
    // s1;s2.
    source.Suppers = QStringLiteral(" s1;s2 ");
    auto parser = TyaCustomHtmlParser::Make<Recorder>(&source);
    // Has to happen before ParseString(), because the names are looked up while the page is being
    // read.
    for (const Case &c : cases)
        parser->names << QString::fromUtf8(c.name);
    parser->SetRuleFile(writeRule(dir, QStringLiteral("[Start]\nValue=1\n")));
    parser->RuleMaster()->Init();
    parser->ParseString(QStringLiteral("<body><p class=c>one</p><a href=\"http://www.h.test/x\">two</a></body>"),
                        kPageUrl);
    // The loop below reads values by case number, so a differing size must stop the test. It would
    // differ if the text "two" were met never or more than once.
    ASSERT_EQ(parser->values.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(parser->values[int(i)], QString::fromUtf8(cases[i].value)) << cases[i].name;
}

TEST(ResultMatching, LogShowsFlagsAndTexts)
{
    LogLines log;
    TempDir dir;
    // The parser is discarded at once; only the lines it logged are of interest.
    parsePage(writeRule(dir, ruleText("links-rule.ini")), QStringLiteral("<body class=p><a href=\"/x\">y</a></body>"));
    const QStringList lines = log.lines();
    const qsizetype block = lines.indexOf(QStringLiteral("[ItemStart]"));
    // The checks below count from this position, so they make sense only if the block was found.
    ASSERT_GE(block, 0) << lines.join('\n').toStdString();
    // The block has a fixed order: the conditions as they stand in the rule, then the current
    // text, then the position. value() returns an empty string past the end of the list, so a
    // short log fails the comparison and does not read out of bounds.
    EXPECT_EQ(lines.value(block + 1), QStringLiteral("ElementName=a"));
    EXPECT_EQ(lines.value(block + 2), QStringLiteral("AttriName=href"));
    EXPECT_EQ(lines.value(block + 3), QStringLiteral("CurText=/x"));
    // Only the start of the line is compared, which leaves the position itself free to change.
    EXPECT_TRUE(lines.value(block + 4).startsWith(QStringLiteral("Pos=")));
    EXPECT_TRUE(log.contains(QStringLiteral("ItemText Geted: /x")));
    EXPECT_TRUE(log.contains(QStringLiteral("Begin Parse. ")));
    EXPECT_TRUE(log.contains(QStringLiteral("End Parse. ")));

    // The second page consists of spaces and line ends only, and it has to be reported as empty
    // just like a page of no length.
    LogLines empty;
    parsePage(writeRule(dir, ruleText("links-rule.ini")), QStringLiteral("  \r\n "));
    EXPECT_TRUE(empty.contains(QStringLiteral("HtmlText is Empty!!")));
}

TEST(ResultMatching, DebugLinesCanBeLeftOut)
{
    TempDir dir;
    TyaStringItem source;
    source.Text = kPageUrl;
    auto parser = TyaCustomHtmlParser::Make<TyaCustomResultParser>(&source);
    // Set before the rule is loaded and the page parsed. It silences the lines about single items,
    // while the lines that mark the start and end of a parse stay.
    parser->SetDebugLines(false);
    parser->SetRuleFile(writeRule(dir, ruleText("links-rule.ini")));
    parser->RuleMaster()->Init();
    // Opened after Init(), just before the parse whose lines are checked.
    LogLines log;
    parser->ParseString(readData("links.html"), kPageUrl);
    // Leaving out the lines must not change the result: the same seven links as with logging on.
    EXPECT_EQ(texts(*parser->ResultList()), kAllLinks);
    EXPECT_FALSE(log.contains(QStringLiteral("[ItemStart]")));
    EXPECT_FALSE(log.contains(QStringLiteral("Geted")));
    EXPECT_TRUE(log.contains(QStringLiteral("Begin Parse. ")));
}

TEST(ResultMatching, MalformedPagesNeverCrash)
{
    TempDir dir;
    const QString rule = writeRule(dir, ruleText("rows-rule.ini") + "[TextSepStr]\nValue=|\n");
    QString garbage;
    // A fixed sequence, so a failure can be repeated. It begins with a null character and also
    // reaches the surrogate range. Neighbouring values differ by far more than the size of that
    // range, so every surrogate in it stands unpaired, as in badly broken input.
    for (int i = 0; i < 5000; ++i)
        garbage.append(QChar(char16_t((i * 7919) % 0xFFFF)));
    // Several pages stop in the middle of a construct: an attribute value, a comment, a CDATA
    // block. The last one never closes an attribute of 4,194,304 characters, so handling that
    // grows much faster than the length of the text would show up as a very slow test.
    const QString pages[] = {
        QStringLiteral("<table class=list><tr><td><a href=\"x"),           // runs to the end
        QStringLiteral("<table class=list><!-- <tr><td><a href=y>z</a>"),   // unclosed comment
        QStringLiteral("</tr></tr></td><<<>>><a href=>"),
        QStringLiteral("<![CDATA[<table class=list>"),
        garbage,
        QStringLiteral("<table class=list><tr><td><a href=\"") + QString(4 * 1024 * 1024, u'x'),
    };
    for (const QString &page : pages) {
        auto parser = parsePage(rule, page);
        // The exact result for broken input is left open: an unfinished row may give one item or
        // none. The main point is that each parse returns.
        EXPECT_LE(parser->ResultList()->Count(), 1);
    }
}

TEST(ResultMatching, ResultCheckLines)
{
    // Plain lines must all hold. Lines ending in ,0,1 form an OR group, which counts only when
    // or=1 is present: a.gif fails contains=.png,0,1 with it and passes without it. Unknown tests
    // and limits that are not numbers leave the result true, but contains= with nothing to look
    // for is false.
    struct Case {
        const char *name;
        // len> is strict and len< includes the limit: a.jpg has five characters, so len>5 fails
        // and len<5 holds. leftsign splits the text for leftlen and rightlen: abc-de has 3
        // characters on the left and fails leftlen<2, while a-cdef has 1 on the left and 4 on the
        // right and passes both.
        QStringList lines;
        const char *text;
        // Read in place of the text when the test's argument ends in ,1. In that case text=Title,1
        // matches TITLE, so letter case is ignored there.
        const char *title;
        bool expected;
    } cases[] = {
        {"contains", {"contains=JPG"}, "a.jpg", "", true},
        {"contains the empty text", {"contains="}, "a.jpg", "", false},
        {"does not contain", {"contains<>.png"}, "a.jpg", "", true},
        {"starts / ends", {"starts=A.", "ends=.JPG"}, "a.jpg", "", true},
        {"not starts", {"starts<>a"}, "a.jpg", "", false},
        {"text equal, on the title", {"text=Title,1"}, "a.jpg", "TITLE", true},
        {"len>", {"len>5"}, "a.jpg", "", false},
        {"len< is at most", {"len<5"}, "a.jpg", "", true},
        {"not a number passes", {"len>many"}, "a.jpg", "", true},
        {"left and right of the sign", {"leftsign=-", "leftlen<2", "rightlen>3"}, "abc-de", "", false},
        {"left and right of the sign", {"leftsign=-", "leftlen<2", "rightlen>3"}, "a-cdef", "", true},
        {"OR lines: one holds", {"or=1", "contains=.png,0,1", "contains=.jpg,0,1"}, "a.jpg", "", true},
        {"OR lines: none holds", {"or=1", "contains=.png,0,1"}, "a.gif", "", false},
        {"OR lines without or=1 pass", {"contains=.png,0,1"}, "a.gif", "", true},
        {"stored size", {"size>9.5"}, "a.jpg", "", true},
        {"unknown tests change nothing", {"colour=red", "", "3"}, "a", "", true},
    };
    // Every case passes the same stored size of 10.0, which is what size>9.5 is compared with.
    for (const Case &c : cases)
        EXPECT_EQ(yCheckResultList(c.lines, QString::fromUtf8(c.text), false, 10.0, QString::fromUtf8(c.title)),
                  c.expected)
            << c.name;
}

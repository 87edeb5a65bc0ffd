// Paging steps: page counts from the rule or from the page, start index,
// arithmetic and the page URL patterns.

#include "core/pagekinds/TyaSubParser.h"
#include "core/text/yPaging.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Source page of most cases, stem of the expected page URLs, and the expected result where a rule
// yields no page URL of its own. Changing it moves both the input and the expectation.
const QString kList = QStringLiteral("http://h.test/list.html");

// Puts the two pattern sections in front of a case's own sections: the pattern appends ?page={p}
// to the list URL, and {p} is the sign that the page token replaces. Cases about the pattern
// itself, or about having none, pass a bare rule instead.
QString pages(const QString &rule)
{
    return QStringLiteral("[PageFmtStr]\nValue=%Url%?page={p}\n[PageFmtSign]\nValue={p}\n") + rule;
}

// Builds the expected URLs, one for each token. An empty token stands for the list URL without any
// ?page= part, so {"", "1"} gives list.html and then list.html?page=1.
QStringList pageUrls(std::initializer_list<const char *> tokens)
{
    QStringList out;
    for (const char *t : tokens)
        out << (QString::fromUtf8(t).isEmpty() ? kList : kList + QStringLiteral("?page=") + QString::fromUtf8(t));
    return out;
}

} // namespace

TEST(Paging, CountsAndArithmeticOfTheRule)
{
    // The 1 is the only digit on this page. The case with [TotalPageStart] matches this text and
    // its replace,1, step removes the 1, so no count is left and only the list page is expected.
    const QString page = QStringLiteral("<html><body><p>第 1 页</p></body></html>");
    // The arithmetic, worked through: StartIndex=0 with three pages gives 0, 1, 2, which
    // PageCalcStr=10 multiplies to 0, 10, 20, and the 0 becomes the bare list URL. With 1,- the
    // pages 1, 2 become 0, 1. TotalPageCalc=2,% turns 5 pages into 3, because 2.5 is rounded up.
    struct Case {
        const char *name;
        QString rule;
        // Expected URLs in page order; the length also sets how many titles are expected.
        QStringList texts;
    } cases[] = {
        {"five pages given by the rule", pages("[TotalPage]\nValue=5\n"), pageUrls({"1", "2", "3", "4", "5"})},
        {"token 0 is the list itself", pages("[TotalPage]\nValue=3\n[StartIndex]\nValue=0\n"), pageUrls({"", "1", "2"})},
        {"letters", pages("[TotalPage]\nValue=3\n[StartIndex]\nValue=a\n"), pageUrls({"a", "b", "c"})},
        {"letters run on past z", pages("[TotalPage]\nValue=3\n[StartIndex]\nValue=y\n"), pageUrls({"y", "z", "{"})},
        {"page numbers multiplied", pages("[TotalPage]\nValue=3\n[StartIndex]\nValue=0\n[PageCalcStr]\nValue=10\n"),
         pageUrls({"", "10", "20"})},
        {"page numbers minus one", pages("[TotalPage]\nValue=2\n[PageCalcStr]\nValue=1,-\n"), pageUrls({"", "1"})},
        {"division by zero leaves the number", pages("[TotalPage]\nValue=2\n[PageCalcStr]\nValue=0,/\n"),
         pageUrls({"1", "2"})},
        {"leading zero below 10", pages("[TotalPage]\nValue=2\n[StartIndex]\nValue=9\n[PlusZero]\nValue=1\n"),
         pageUrls({"09", "10"})},
        {"page count halved, rounded up", pages("[TotalPage]\nValue=5\n[TotalPageCalc]\nValue=2,%\n"),
         pageUrls({"1", "2", "3"})},
        {"no count anywhere: the list page only", pages("[Start]\nValue=1\n"), {kList}},
        {"count text cleaned to no digits: the list page only",
         pages("[Start]\nValue=1\n[TotalPageStart]\nText=页,4\n[TotalPageText]\nGetText=replace,1,\n"), {kList}},
        {"absurd count capped, then bounded", pages("[TotalPage]\nValue=99999999999999\n[Max]\nValue=2\n"),
         pageUrls({"1", "2"})},
        {"page URL by a value operation", "[TotalPage]\nValue=2\n[PageFmtStr]\nGetText=%ParentTitle%\n",
         {"Source", "Source"}},
        {"page URL by a text procedure", "[TotalPage]\nValue=1\n[PageFmtStr]\nGetTextProc=GetRefUrl\n",
         {"http://x.test/list"}},
        {"unknown text procedure: the list page", "[TotalPage]\nValue=1\n[PageFmtStr]\nGetTextProc=NoSuchProc\n",
         {kList}},
        {"no pattern: the list page", "[TotalPage]\nValue=2\n", {kList, kList}},
    };
    for (const Case &c : cases) {
        TempDir dir;
        // The case is found by its name, so renaming it means changing this line too. It needs a
        // list URL with another address in its u= parameter, because the expected page URL is that
        // address with %3a decoded.
        const bool proc = QLatin1String(c.name) == QLatin1String("page URL by a text procedure");
        const QString list = proc ? QStringLiteral("http://h.test/go?u=http%3a//x.test/list") : kList;
        auto parser = parsePage<TyaSubParser>(dir.writeText("Sub.ini", c.rule), page, list);
        // The count decides the number of items even when no pattern exists: TotalPage=2 without
        // [PageFmtStr] gives the list URL twice.
        EXPECT_EQ(texts(*parser->ResultList()), c.texts) << c.name;
        // Each page item carries the title of the source item, repeated list pages included.
        EXPECT_EQ(titles(*parser->ResultList()), QStringList(c.texts.size(), "Source")) << c.name;
    }
}

TEST(Paging, CountsFoundOnThePage)
{
    TempDir dir;
    // No page count is given here; it has to be derived from the total number of entries and the
    // 20 entries on each page.
    const QString rule = pages("[Start]\nValue=1\n[TotalCountStart]\nText=条,4\n[PerPageCount]\nValue=20\n");
    // Two texts contain the searched character, with 1,234 before 999, so the test can tell which
    // of them is used. The comma inside the number must not end it.
    const QString page = QStringLiteral("<body><p>第 1 页</p><p>共 1,234 条</p><p>共 999 条</p></body>");
    auto parser = parsePage<TyaSubParser>(dir.writeText("A.ini", rule), page, kList);
    EXPECT_EQ(parser->TotalCount(), 1234); // the first count text only
    // 1234 / 20 is 61.7, and the last partly filled page counts as well, so 62. The assertion
    // stops the test before Items(61) is read from a shorter list.
    ASSERT_EQ(parser->ResultList()->Count(), 62);
    EXPECT_EQ(parser->ResultList()->Items(61)->Text, kList + "?page=62");

    // The same rule with an upper bound: 62 pages are found and [Max] cuts them to 10.
    auto bounded = parsePage<TyaSubParser>(dir.writeText("B.ini", rule + "[Max]\nValue=10\n"), page, kList);
    EXPECT_EQ(bounded->ResultList()->Count(), 10);

    // Counts on the page are read between the content start and end only.
    auto outside = parsePage<TyaSubParser>(
        dir.writeText("C.ini", pages("[Start]\nText=begin,4\n[TotalPageStart]\nText=pages,4\n")),
        "<p>7 pages</p><p>begin</p><p>3 pages</p>", kList);
    // The 7 stands before the text "begin" and the 3 after it, so a result of 7 would mean that
    // the content start was ignored.
    EXPECT_EQ(outside->TotalPage(), 3);
}

TEST(Paging, BadCountsAreLogged)
{
    TempDir dir;
    LogLines log;
    const QString rule = pages("[Start]\nValue=1\n[TotalPageStart]\nText=pages,4\n");
    auto noDigits = parsePage<TyaSubParser>(dir.writeText("A.ini", rule), "<p>many pages</p>", kList);
    // A count text without digits is not fatal: the list page remains as the single result, and
    // the log quotes the text that failed.
    EXPECT_EQ(texts(*noDigits->ResultList()), QStringList{kList});
    EXPECT_TRUE(log.contains("TotalPage: no number in \"many pages\""));

    // Two limits act in turn: the twelve-digit number is capped at 9999999, then [Max] lowers it
    // to 1. The bound also keeps the test from building millions of items.
    auto huge = parsePage<TyaSubParser>(dir.writeText("B.ini", rule + "[Max]\nValue=1\n"),
                                        "<p>123456789012 pages</p>", kList);
    EXPECT_EQ(huge->TotalPage(), 1);
    // TotalPage() shows just the final 1, so the log is the evidence that the cap was applied
    // first.
    EXPECT_TRUE(log.contains("capped at 9999999"));

    // The escaped bytes are the UTF-8 form of one character close to the end of Unicode. Five
    // pages are asked for, but the letters run out earlier and the list has to stop there.
    auto letters = parsePage<TyaSubParser>(
        dir.writeText("C.ini", pages("[TotalPage]\nValue=5\n[StartIndex]\nValue=\xF4\x8F\xBF\xBE\n")), "", kList);
    EXPECT_EQ(letters->ResultList()->Count(), 2); // U+10FFFE and U+10FFFF, then no more characters
    EXPECT_TRUE(log.contains("no character after page 2"));
}

TEST(Paging, ReadCountsAndCalculations)
{
    // The first number in the text counts: "page 3 of 12" gives 3. Commas inside it are skipped, a
    // minus sign is ignored, and missing digits give 0. Values above 9999999 become 9999999,
    // however long the digits run.
    const struct {
        const char *text;
        int count;
    } counts[] = {{"共 1,234 条", 1234}, {"  007 ", 7}, {"-12", 12}, {"no digits", 0}, {"", 0},
                  {"9999999", 9999999}, {"10000000", 9999999}, {"123456789012345678901234567890", 9999999},
                  {"page 3 of 12", 3}};
    for (const auto &c : counts)
        EXPECT_EQ(yReadPageCount(QString::fromUtf8(c.text)), c.count) << c.text;

    const struct {
        qint64 value;
        // An operand, then an optional operator after a comma. Without an operator the value is
        // multiplied, so 20 turns 7 into 140. For 7 and 2, / rounds down to 3 and % rounds up to
        // 4. Quotes and spaces around either part are ignored. A zero divisor leaves the value
        // alone, and so does x,+, while a lone abc gives 0.
        const char *calc;
        // The last case overflows: 4000000000 times itself is 1.6e19, more than the roughly 9.2e18
        // a qint64 can hold, and 0 is expected instead of a wrapped number.
        qint64 result;
    } calcs[] = {{7, "", 7}, {7, ",", 7}, {7, "20", 140}, {7, "1,-", 6}, {7, "3,+", 10}, {7, "2,/", 3},
                 {7, "2,%", 4}, {8, "2,%", 4}, {7, "0,/", 7}, {7, "0,%", 7}, {7, "x,+", 7}, {7, "abc", 0},
                 {7, "\"2\",'/'", 3}, {7, " 2 , * ", 14}, {4000000000LL, "4000000000", 0}};
    for (const auto &c : calcs)
        EXPECT_EQ(yApplyPageCalc(c.value, QString::fromUtf8(c.calc)), c.result) << c.value << " " << c.calc;
}

TEST(Paging, PageUrlPatterns)
{
    // Placeholders and signs match in any case, as %url% and {N} show. %UrlEx% also drops the
    // extension and the query, so list.php?id=1 becomes list. A slash at the end of the parent is
    // merged with one that follows the placeholder, but kept before ?p=. With an empty sign the
    // token is not inserted and # stays in the URL.
    const struct {
        // deleteSign cuts the parent URL from that sign on: with "#", list.php?id=1#top loses #top
        // before &page=4 is appended.
        const char *pattern, *sign, *token, *parent, *deleteSign, *url;
    } cases[] = {
        {"%Url%/p2.html", "", "", "http://h/list/", "", "http://h/list/p2.html"},
        {"%UrlEx%_2.html", "", "", "http://h/list.html", "", "http://h/list_2.html"},
        {"%UrlEx%/p{N}.html", "{n}", "3", "http://h/list/", "", "http://h/list/p3.html"},
        {"%url%&page=#", "#", "4", "http://h/list.php?id=1#top", "#", "http://h/list.php?id=1&page=4"},
        {"%UrlEx%-#.php", "#", "2", "http://h/list.php?id=1", "", "http://h/list-2.php"},
        {"%UrlEx%?p=#", "#", "2", "http://www.h.com/list/", "", "http://www.h.com/list/?p=2"},
        {"http://h/?p=#", "", "2", "http://h/", "", "http://h/?p=#"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yFormatPageUrl(c.pattern, c.sign, c.token, c.parent, c.deleteSign), QString::fromUtf8(c.url))
            << c.pattern << " on " << c.parent;
}

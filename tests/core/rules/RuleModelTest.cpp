// The rule model: where a rule item holds along a page's tokens, the rule
// set options, loading and re-reading of rule files.

#include "core/rules/TyaRuleFileModel.h"
#include "core/rules/TyaRuleItemInfo.h"
#include "core/rules/TyaRuleItemList.h"
#include "core/parse/TyaRuleMaster.h"
#include "shared/TyaIniFile.h"
#include "shared/yTextCodec.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Records the tokens at which rule item "Probe" holds.
class ProbeParser : public TyaCustomResultParser
{
public:
    using TyaCustomResultParser::TyaCustomResultParser;
    QStringList hits;
    void ProcessText(QStringView text, TyaRuleItemInfo *) override
    {
        // The check must find the token under test as the current text, and the previous text
        // moves on only afterwards, so during the check the two still belong to neighbouring
        // tokens.
        SetCurText(text.toString());
        bool found = false;
        if (RuleMaster()->CheckRuleItem(QStringLiteral("Probe"), found, false))
            hits << text.toString();
        SetPrevText(text);
    }
};

// Attribute values count as tokens beside the text between tags, which makes nine in all. The
// mixed spelling of .jpg and .JPG and the blanks around Spaced give the case and trimming rows
// something to tell apart.
const char *kProbePage =
    "<body><a href=\"x.html\">Link</a><img src=\"p.jpg\" alt=\" Spaced \">"
    "<a class=\"k\">Other</a><p>Y</p><a href=\"q.JPG\">Pic</a></body>";

QStringList probe(const QString &probeLines, const QString &extraSections = QString(),
                  const char *page = kProbePage)
{
    // The folder exists just for this call. That is enough because the hits are returned by value,
    // as a copy taken before the parser and the folder go away.
    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Step.ini"),
                                       QStringLiteral("[Probe]\r\n") + probeLines + QStringLiteral("\r\n") +
                                           extraSections);
    return parsePage<ProbeParser>(rule, QString::fromUtf8(page))->hits;
}

} // namespace

TEST(RuleModel, ConditionLinesAlongATokenStream)
{
    // Tokens of the page: x.html Link p.jpg " Spaced " k Other Y q.JPG Pic
    struct Case {
        const char *name;
        // As the rows show, the fields after the expected text are comparison, negate, OR and keep
        // blanks. Comparison 0 is equal, 1 exact case, 2 starts with, 3 ends with and 4 contains.
        // In the OR row, p.jpg fails ElementName=a but ends in .jpg, so the fourth field lets it
        // in; Link fails both, being inside an a element but not in its href.
        const char *lines;
        QStringList expected;
    } cases[] = {
        {"AND of two lines", "ElementName=a\r\nAttriName=href", {"x.html", "q.JPG"}},
        {"OR line joins the result so far", "ElementName=a\r\nAttriName=href\r\nText=.jpg,3,0,1",
         {"x.html", "p.jpg", "q.JPG"}},
        {"contains the empty text: never", "Text=,4", {}},
        {"equal to the empty text: only blank texts", "Text=,0", {}},
        {"starts with the empty text: always", "Text=,2",
         {"x.html", "Link", "p.jpg", " Spaced ", "k", "Other", "Y", "q.JPG", "Pic"}},
        {"exact comparison keeps case", "Text=Y,1", {"Y"}},
        {"ignoring case by default", "Text=y", {"Y"}},
        {"negated", "ElementName=a,0,1\r\nElement=img,0,1", {"Y"}},
        // Lines are read as the profile functions read a section: a repeated
        // key answers with its first value (rules use the aliases instead).
        {"repeated key", "ElementName=a,0,1\r\nElementName=img,0,1", {"p.jpg", " Spaced ", "Y"}},
        {"blanks trimmed unless kept", "Text=Spaced", {" Spaced "}},
        {"kept blanks", "Text=Spaced ,3,0,0,1", {" Spaced "}},
        {"kept blanks do not match trimmed", "Text=Spaced,1,0,0,1", {}},
        {"contains", "Text=th,4", {"Other"}},
        {"unknown comparison reads as equal", "Text=pic,9", {"Pic"}},
        {"unknown parameter is empty", "Bogus=", {"x.html", "Link", "p.jpg", " Spaced ", "k", "Other", "Y", "q.JPG", "Pic"}},
        {"a line without a name is false", "=x", {}},
        {"parameter by %Name%", "%ElementName%=p", {"Y"}},
        {"first true evaluation only", "ElementName=a\r\nItemListIndex=0", {"x.html"}},
        {"third true evaluation only", "ElementName=a\r\nItemListIndex=2", {"k"}},
        {"value item", "Value=1", {"x.html", "Link", "p.jpg", " Spaced ", "k", "Other", "Y", "q.JPG", "Pic"}},
        {"value item, word form", "Value=False", {}},
        {"sub-item ORed by default", "ElementName=p\r\nSub1=Img", {"p.jpg", " Spaced ", "Y"}},
        {"sub-item with Or=0 is ANDed", "ElementName=a\r\nSub1=Href", {"x.html", "q.JPG"}},
        {"reserved first line starts from the default (AND)", "Unique=1\r\nText=k,0,0,0", {}},
        {"reserved first line starts from the default (OR)", "Unique=1\r\nText=k,0,0,1", {"k"}},
    };
    // Both sections are appended for every row but take part only where a Sub1 line names them.
    // Img has no Or and widens ElementName=p from Y to p.jpg and Spaced as well; Href has Or=0 and
    // narrows the a tokens to the two href values, x.html and q.JPG.
    const QString subs = QStringLiteral("[Img]\r\nElementName=img\r\n[Href]\r\nAttriName=href\r\nOr=0\r\n");
    for (const Case &c : cases)
        EXPECT_EQ(probe(QString::fromUtf8(c.lines), subs), c.expected) << c.name;
}

TEST(RuleModel, ExpectedTextIsExpanded)
{
    // ParentTitle's own name is not on the page, so a hit on Source can come only from expanding
    // it. The second paragraph holds the literal %Unknown% to catch a name that is left alone.
    const char *page = "<p>Source</p><p>%Unknown%</p><p> 0 </p>";
    EXPECT_EQ(probe(QStringLiteral("Text=%ParentTitle%"), QString(), page), QStringList({"Source"}));
    // An unknown name stays as written; a flag that is not set reads "0".
    EXPECT_EQ(probe(QStringLiteral("Text=%Unknown%"), QString(), page), QStringList({"%Unknown%"}));
    // The expanded 0 equals the paragraph after trimming, while the hit keeps its blanks.
    EXPECT_EQ(probe(QStringLiteral("Text=%Start%"), QString(), page), QStringList({" 0 "}));
}

TEST(RuleModel, FixedSectionsAndSelfReferencesAreHarmless)
{
    // A fixed section is no rule item; a section naming itself stops.
    EXPECT_EQ(probe(QStringLiteral("Fixed=1\r\nValue=1")), QStringList());
    // If the self-reference counted as true, all nine tokens would be hits. It adds nothing, and
    // the OR in the fourth field of the Text line then lets Y through on its own.
    EXPECT_EQ(probe(QStringLiteral("Sub=Probe\r\nText=Y,0,0,1")), QStringList({"Y"}));

    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Step.ini"),
                                       QStringLiteral("[Hidden]\r\nFixed=1\r\nName=ItemEnd\r\nValue=1\r\n"));
    auto parser = parsePage(rule, QStringLiteral("<p>x</p>"));
    // Starts as true so that the later check on it proves the call writes false, and does not just
    // leave it alone.
    bool found = true;
    EXPECT_FALSE(parser->RuleMaster()->CheckRuleItem(QStringLiteral("Hidden"), found, true));
    EXPECT_FALSE(found);
    EXPECT_EQ(parser->RuleMaster()->ReadItemName(QStringLiteral("Hidden")), QStringLiteral("ItemEnd"));
}

TEST(RuleModel, RuleItemListIsSortedAndIgnoresCase)
{
    TyaRuleItemList list;
    list.Add(QStringLiteral("ItemStart"))->SetItemList({QStringLiteral("Value=1")});
    list.Add(QStringLiteral("end"));
    list.Add(QStringLiteral("Start"));
    EXPECT_EQ(list.Count(), 3);
    // Sorting by character code would put the capitals of ItemStart and Start before end; without
    // regard to case, e comes first.
    EXPECT_EQ(list.Item(0)->ItemName(), QStringLiteral("end"));
    ASSERT_NE(list.FindItemName(u"ITEMSTART"), nullptr);
    EXPECT_TRUE(list.FindItemName(u"itemstart")->HasValue());
    // Adding a name that differs only in case returns the item already there with its value 1
    // intact, and the count stays at 3.
    EXPECT_EQ(list.Add(QStringLiteral("ITEMSTART"))->ValueStr(), QStringLiteral("1"));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FindItemName(u"Missing"), nullptr);
}

TEST(RuleModel, RuleSetOptionsAndRuleFileLookUp)
{
    TempDir dir;
    dir.writeText(QStringLiteral("Pack/Steps/List.ini"), QStringLiteral("[ItemStart]\r\nValue=1\r\n"));
    // The entry spells the file LIST.ini with backslashes, while the folder has List.ini; the
    // look-up has to bridge both, and RuleFile() reports the spelling on disk. Each step's options
    // stand in the top file, in the section named after the step.
    const QString top = dir.writeText(
        QStringLiteral("Pack/Rules.ini"),
        QStringLiteral("[Rules]\r\nList=%CurrentDir%\\Steps\\LIST.ini\r\nGone=%CurrentDir%/none.ini\r\n"
                       "[List]\r\nUseCookie=0\r\nUseHead=0\r\nRetryCount=0x5\r\nUseDecode=1\r\nWriteToFile=0\r\n"
                       "[Gone]\r\nRetryCount=x\r\n"));
    TyaRuleMaster list(nullptr);
    list.SetTopRule(top);
    list.SetRuleName(QStringLiteral("List"));
    EXPECT_TRUE(list.UseRule());
    EXPECT_EQ(list.RuleFile(), dir.file(QStringLiteral("Pack/Steps/List.ini")));
    EXPECT_FALSE(list.UseCookie());
    // UseReferer and UseRedirects have no line in [List], so the checks on these two show that a
    // missing switch counts as on.
    EXPECT_TRUE(list.UseReferer());
    EXPECT_FALSE(list.UseHead());
    EXPECT_TRUE(list.UseRedirects());
    EXPECT_FALSE(list.WriteToFile());
    EXPECT_TRUE(list.UseDecode());
    EXPECT_EQ(list.RetryCount(), 5);

    // A step whose file is missing finds nothing but still has its options.
    LogLines log;
    TyaRuleMaster gone(nullptr);
    gone.SetTopRule(top);
    gone.SetRuleName(QStringLiteral("Gone"));
    EXPECT_FALSE(gone.UseRule());
    // RetryCount=x is no number, so the default of 3 applies.
    EXPECT_EQ(gone.RetryCount(), 3);
    gone.Init();
    EXPECT_TRUE(log.contains(QStringLiteral("Checking RuleFile: ") + dir.file(QStringLiteral("Pack/none.ini"))));
    EXPECT_FALSE(log.contains(QStringLiteral("Loading Rule: ")));
    bool found = true;
    EXPECT_FALSE(gone.CheckRuleItem(QStringLiteral("ItemStart"), found, true));
    EXPECT_FALSE(found);
    EXPECT_EQ(gone.HandleGetStrValue(QStringLiteral("ItemStart"), QStringLiteral("Value"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(RuleModel, ChangedRuleFileIsSeenAtTheNextPage)
{
    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Step.ini"), QStringLiteral("[Probe]\r\nText=Y\r\n"));
    auto parser = TyaCustomHtmlParser::Make<ProbeParser>();
    parser->SetRuleFile(rule);
    const QString page = QString::fromUtf8(kProbePage);
    parser->RuleMaster()->Init();
    parser->ParseString(page, QString());
    EXPECT_EQ(parser->hits, QStringList({"Y"}));

    // Same size, new content: the cache must notice the change.
    QThread::msleep(20);
    // Y and k are both one byte, so the file's size cannot give the change away; the pause before
    // the write lets its modification time differ.
    dir.writeText(QStringLiteral("Step.ini"), QStringLiteral("[Probe]\r\nText=k\r\n"));
    parser->hits.clear();
    parser->RuleMaster()->Init();
    parser->ParseString(page, QString());
    EXPECT_EQ(parser->hits, QStringList({"k"}));
}

TEST(RuleModel, BrokenAndForeignRuleFilesNeverCrash)
{
    // The array holds a zero byte at its start, so its length is passed explicitly below, less one
    // for the terminator that ends the literal; built as a plain C string it would be empty.
    static const char kBinaryRule[] = "\x00\xff\xfe[\x01]\n\x7f=\x80\x81";
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"broken lines", QByteArray("[Probe\r\n=\r\n==\r\nText\r\nText=,,,,,,,,\r\n[]\r\nx=1\r\n[Probe]\r\nSub=\r\n")},
        {"binary", QByteArray(kBinaryRule, sizeof kBinaryRule - 1)},
        {"no sections", QByteArray("Text=Y\r\n")},
        {"non-numeric values", QByteArray("[Probe]\r\nText=Y,abc,maybe,0x,\r\nItemListIndex=two\r\n")},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const QString rule = dir.write(QStringLiteral("Step.ini"), c.bytes);
        auto parser = parsePage<ProbeParser>(rule, QString::fromUtf8(kProbePage));
        // A token is recorded once at most and the page has nine, so nine is the ceiling whatever
        // the rules say.
        EXPECT_LE(parser->hits.size(), 9) << c.name;
    }
    // Non-numeric fields take their defaults: compare equal, not negated.
    TempDir dir;
    // Index 3 is the non-numeric row, so the table's order matters here. Its Text line ends up as
    // a plain Text=Y, and the ItemListIndex line does not take that hit away.
    const QString rule = dir.write(QStringLiteral("Step.ini"), cases[3].bytes);
    EXPECT_EQ(parsePage<ProbeParser>(rule, QString::fromUtf8(kProbePage))->hits, QStringList({"Y"}));
}

TEST(RuleModel, Utf16RuleFilesAreRead)
{
    TempDir dir;
    // The capitals in the rule against small letters on the page also show that ignoring case
    // reaches beyond ASCII.
    const QString text = QStringLiteral("[Probe]\r\nText=Ünïcode\r\n");
    const QString rule = dir.write(QStringLiteral("Step.ini"), yEncodeText(text, TyaTextEncoding::Utf16LE));
    EXPECT_EQ(parsePage<ProbeParser>(rule, QStringLiteral("<p>ünïcode</p><p>x</p>"))->hits,
              QStringList({QStringLiteral("ünïcode")}));
}

TEST(RuleModel, ItemInfoSetterSideEffects)
{
    int changes = 0;
    TyaRuleItemInfo info;
    info.SetOnItemChanged([](void *c, TyaRuleItemInfo &) { ++*static_cast<int *>(c); }, &changes);
    info.SetItemTextStart(true);
    info.SetItemTitleEnd(true);
    info.SetItemStart(true);
    EXPECT_FALSE(info.ItemTextStart());
    EXPECT_FALSE(info.ItemTitleEnd());
    EXPECT_EQ(changes, 1);
    info.SetItemStart(true); // no change, no event
    EXPECT_EQ(changes, 1);
    info.SetItemTitleStart(true);
    info.SetItemTextStart(true); // clears the title region
    EXPECT_FALSE(info.ItemTitleStart());
    // Ending the item clears both the item start and the text start, yet brings the count only
    // from 1 to 2: the flags cleared on the way raise no events of their own.
    info.SetItemEnd(true);
    EXPECT_FALSE(info.ItemStart());
    EXPECT_FALSE(info.ItemTextStart());
    EXPECT_EQ(changes, 2);
    info.SetOutputIndex(3);
    info.Init();
    EXPECT_EQ(info.OutputIndex(), -1);
    EXPECT_FALSE(info.ItemEnd());
}

TEST(RuleModel, OneRuleFileParsedByManyThreads)
{
    // The split rule file is shared between the parsers of all threads.
    const QString rule = QStringLiteral(TRAWLEX_TEST_DATA "/engine/rows-rule.ini");
    QFile page(QStringLiteral(TRAWLEX_TEST_DATA "/engine/links.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // Parsed once on this thread first, to give the others a result to compare with. html, rule
    // and expected are only read from then on, so the threads can share them by reference.
    const QStringList expected = texts(*parsePage(rule, html)->ResultList());
    ASSERT_EQ(expected.size(), 4);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                if (texts(*parsePage(rule, html)->ResultList()) != expected)
                    ++mismatches;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

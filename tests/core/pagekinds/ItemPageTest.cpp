// Item pages: each field's own machine, Share/OnlyOnce/IsList/Ended, the
// cleaning at the end of the page, routing and the files of section Files.

#include "core/items/TyaHtmlItem.h"
#include "core/items/TyaHtmlItemList.h"
#include "core/pagekinds/TyaHtmlParser.h"
#include "core/output/TyaHtmlWriter.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// "name=text" of every field, in order.
QStringList fieldTexts(const TyaHtmlParser &parser)
{
    // The result keeps the order and number of the fields, so comparing the whole list also
    // catches a missing, extra or moved field. A rule without an Items section gives an empty
    // list.
    QStringList out;
    const TyaHtmlItemList &fields = *parser.HtmlItems();
    for (int i = 0; i < fields.Count(); ++i)
        out << fields.Field(i)->ItemName + "=" + fields.Field(i)->Text;
    return out;
}

// Two fields A and B that both start on every token and take each text that
// begins with "x"; extra sections are appended to the rule.
const QString kTwoFields = QStringLiteral("[Start]\nValue=1\n[TextSepStr]\nValue=|\n[Items]\nA=a\nB=b\n"
                                          "[AStart]\nValue=1\n[ATextStart]\nText=x,2\n[ATextEnd]\nValue=1\n"
                                          "[BStart]\nValue=1\n[BTextStart]\nText=x,2\n[BTextEnd]\nValue=1\n");
// The middle text does not begin with "x", so neither field takes it by the plain rule. With two
// matching texts, "x1|x2" shows a field that went on and "x1" one that stopped.
const QString kTwoTexts = QStringLiteral("<p>x1</p><p>y</p><p>x2</p>");

// Gives the whole file with its \r\n line ends kept, so the tests compare those too. A file that
// cannot be opened gives "<missing>" rather than an empty text.
QString readLines(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

} // namespace

TEST(ItemPage, FieldMachines)
{
    // Most rules here are kTwoFields plus one or two extra sections, so a case differs from the
    // first one by just the setting it names. The expected list shows both what A took and what
    // was left over for B.
    struct Case {
        const char *name;
        QString rule;
        QString page;
        QStringList fields;
    } cases[] = {
        {"the first field keeps a token", kTwoFields, kTwoTexts, {"A=x1|x2", "B="}},
        {"Share offers it to the later fields", kTwoFields + "[A]\nShare=1\n", kTwoTexts, {"A=x1|x2", "B=x1|x2"}},
        {"OnlyOnce keeps the first text, and the token", kTwoFields + "[A]\nOnlyOnce=1\n", kTwoTexts, {"A=x1", "B="}},
        {"an Ended field takes nothing", kTwoFields + "[A]\nEnded=1\n", kTwoTexts, {"A=", "B=x1|x2"}},
        {"a field that ended leaves the rest", kTwoFields + "[AEnd]\nValue=1\n", kTwoTexts, {"A=x1", "B=x2"}},
        {"IsList starts it again", kTwoFields + "[AEnd]\nValue=1\n[A]\nIsList=1\n", kTwoTexts, {"A=x1|x2", "B="}},
        {"TextGet false: the token is the field's but not kept", kTwoFields + "[ATextGet]\nText=x2\n", kTwoTexts,
         {"A=x2", "B="}},
        {"what a field takes: GetText section", kTwoFields + "[AGetText]\nValue=ElementName\n", kTwoTexts,
         {"A=p|p", "B="}},
        {"tags recorded inside the text region",
         "[Start]\nValue=1\n[Items]\nD=d\n[DStart]\nText=desc\n[DTextStart]\nAttriName=\n"
         "[D]\nAddTags=1\nGetTags=b, I\n",
         "<div class=desc>Boils <b>fast</b> and <i>quiet</i>.<u>!</u></div>",
         {"D=Boils <b>fast</b> and <i>quiet</i>.!"}},
        {"no Items section: no fields", "[Start]\nValue=1\n[AStart]\nValue=1\n", kTwoTexts, {}},
    };
    // A new TempDir per case gives each rule a folder of its own, so settings read for one case
    // are not taken for the next. The check is not fatal: after a failure the remaining cases
    // still run, and the case name tells which one it was.
    for (const Case &c : cases) {
        TempDir dir;
        auto parser = parsePage<TyaHtmlParser>(dir.writeText("Item.ini", c.rule), c.page);
        EXPECT_EQ(fieldTexts(*parser), c.fields) << c.name;
    }
}

// The fields and their settings are read once per rule file; a file
// changed during a run gives the next page the new ones.
TEST(ItemPage, ChangedFieldsAreSeenAtTheNextPage)
{
    TempDir dir;
    const QString rule = dir.writeText("Item.ini", kTwoFields);
    EXPECT_EQ(fieldTexts(*parsePage<TyaHtmlParser>(rule, kTwoTexts)), QStringList({"A=x1|x2", "B="}));
    // The same unchanged file a second time: fields already read must not carry over any text from
    // the page before.
    EXPECT_EQ(fieldTexts(*parsePage<TyaHtmlParser>(rule, kTwoTexts)), QStringList({"A=x1|x2", "B="}));
    // Written to the same path, with one new field and one new setting. A now stops at "x1" but
    // still holds on to the token "x2", so B stays empty; C takes "y", which neither A nor B
    // matches.
    dir.writeText("Item.ini", QString(kTwoFields).replace("B=b\n", "B=b\nC=c\n") +
                                  "[A]\nOnlyOnce=1\n[CStart]\nValue=1\n[CTextStart]\nText=y\n");
    EXPECT_EQ(fieldTexts(*parsePage<TyaHtmlParser>(rule, kTwoTexts)), QStringList({"A=x1", "B=", "C=y"}));
}

TEST(ItemPage, EndOfPageCleaning)
{
    const QString rule = QStringLiteral(
        "[Start]\nValue=1\n[Items]\nPrice=Price\nLink=Link\nEmpty=Empty\nCode=Code\nTotal=Total\nQuote=Quote\n"
        "Copy=Copy\nFar=Far\n"
        "[PriceStart]\nText=Price,2\n[PriceTextStart]\nValue=1\n[PriceEnd]\nValue=1\n[Price]\nNumStart=1\n"
        "[LinkStart]\nAttriName=href\n[LinkTextStart]\nValue=1\n[LinkEnd]\nValue=1\n[Link]\nIsLink=1\n"
        "[EmptyStart]\nText=nothing here\n[Empty]\nIsLink=1\n"
        "[Code]\nValue=%ItemValue%0\n[Total]\nValue=%price%\nGetText=Add,EUR\n"
        "[Quote]\nValue=say \"hi\"\nQuoted=1\n"
        "[Copy]\nValue=%Link%\nGetText=copy,1,8\n[Far]\nValue=%ItemValue%99\n");
    TempDir dir;
    // The link in the page is relative and holds "&amp;". Given the page address, Link must come
    // out absolute and with a plain "&".
    auto parser = parsePage<TyaHtmlParser>(dir.writeText("Item.ini", rule),
                                           "<p>Price: 1,299 yen</p><a href=\"/p?a=1&amp;b=2\">next</a>",
                                           "http://h/dir/item.html");
    // Empty has IsLink=1 but never starts, and its text must stay empty instead of turning into
    // the page's own address.
    EXPECT_EQ(fieldTexts(*parser),
              (QStringList{"Price=1299", "Link=http://h/p?a=1&b=2", "Empty=", "Code=1299", "Total=1299EUR",
                           "Quote=\"say \"\"hi\"\"\"", "Copy=http://h", "Far=%ItemValue%99"}));
}

TEST(ItemPage, RoutingToTheNextStepAndTheMainWindow)
{
    // Next and Image both hold links but go different ways: NextUrl=1 sends Next to UrlList, while
    // an OutputIndex sends Image and Note to OutputList. Name has neither setting and shows up
    // only as the title of Next, through %Name%.
    const QString rule = QStringLiteral(
        "[Start]\nValue=1\n[Items]\nName=Name\nNext=Next\nImage=Image\nNote=Note\n"
        "[NameStart]\nElementName=h1\n[NameTextStart]\nValue=1\n[NameEnd]\nValue=1\n"
        "[NextStart]\nAttriName=href\n[NextTextStart]\nValue=1\n[NextEnd]\nValue=1\n[Next]\nNextUrl=1\nIsLink=1\n"
        "[NextGetTitle]\nValue=%Name%\n[NextGetTitleEx]\nValue=ParentTitle\nGetText=Add,(,),1\n"
        "[ImageStart]\nAttriName=src\n[ImageTextStart]\nValue=1\n[ImageEnd]\nValue=1\n"
        "[Image]\nIsLink=1\nOutputIndex=0\nOutputType=1\n[ImageGetTitle]\nValue=CurUrlExt\n"
        "[Note]\nValue=plain\nOutputIndex=1\n");
    TempDir dir;
    // Stands for the entry of the step before. Its title, Suppers and OriIndex are what the checks
    // below expect to find again in the routed link.
    TyaStringItem source;
    source.Text = "http://h/dir/item.html";
    source.Title = "Kettles";
    source.Suppers = "Shop;Kitchen";
    source.OriIndex = 3;
    auto parser = TyaCustomHtmlParser::Make<TyaHtmlParser>(&source);
    // The rule file is set and Init called before ParseString, so the rule is in place when the
    // text is parsed.
    parser->SetRuleFile(dir.writeText("Item.ini", rule));
    parser->RuleMaster()->Init();
    parser->ParseString("<h1>Blue kettle</h1><a href=\"/p2.html\">next</a><img src=\"/img/k.jpg\">",
                        source.Text);

    const TyaStringList &next = *parser->UrlList();
    ASSERT_EQ(next.Count(), 1);
    EXPECT_EQ(next[0]->Text, "http://h/p2.html");
    // The title comes from the field Name, while TitleEx takes the title of the source item,
    // "Kettles", and puts it in the brackets given to Add.
    EXPECT_EQ(next[0]->Title, "Blue kettle");
    EXPECT_EQ(next[0]->TitleEx, "(Kettles)");
    EXPECT_EQ(next[0]->Suppers, "Shop;Kitchen");
    EXPECT_EQ(next[0]->Source, source.Text);
    // ParentIndex is the OriIndex of the source item, which ties the new link back to the entry it
    // came from.
    EXPECT_EQ(next[0]->ParentIndex, 3);
    // Next sets no OutputIndex, which shows as -1.
    EXPECT_EQ(next[0]->SignIndex, -1);

    const TyaStringList &output = *parser->OutputList();
    // Two entries in the order of the fields: Image first, then Note.
    ASSERT_EQ(output.Count(), 2);
    EXPECT_EQ(output[0]->Text, "http://h/img/k.jpg");
    // CurUrlExt gives the extension of the field's own link, not that of the page, which would be
    // ".html".
    EXPECT_EQ(output[0]->Title, ".jpg");
    EXPECT_EQ(output[0]->SignIndex, 0);
    EXPECT_EQ(output[0]->SignType, 1);
    EXPECT_EQ(output[1]->Text, "plain");
    EXPECT_EQ(output[1]->SignIndex, 1);
    // SignIndex and SignType carry OutputIndex and OutputType. Note sets no OutputType, so its
    // type is -1, whereas Image has 1.
    EXPECT_EQ(output[1]->SignType, -1);
}

TEST(ItemPage, FilesSection)
{
    TempDir dir;
    const QString out = dir.path() + "out";
    // FileIndex counts the entries of Files from 0, and the empty Unused still takes up number 2,
    // so E with FileIndex=3 goes to Blocked. No field points at Outside, number 4. The doubled
    // backslashes are single ones in the rule file.
    const QString rule = QStringLiteral(
        "[Items]\nA=a\nB=b\nC=c\nD=d\nE=e\n"
        "[A]\nValue=a\nFileIndex=0\nSaveIndex=0\n[C]\nValue=c\nFileIndex=0\nSaveIndex=2\n"
        "[B]\nValue=b\nFileIndex=1\nSaveIndex=1\n[D]\nValue=d\nFileIndex=1\nSaveIndex=1\n"
        "[E]\nValue=e\nFileIndex=3\n"
        "[Files]\nMain=main.csv\nSecond=sub\\Second.csv\nUnused=\nBlocked=blocker\\x.csv\nOutside=..\\..\\evil.csv\n");
    // A file where a folder is wanted: its line cannot be written.
    ASSERT_TRUE(QDir().mkpath(out));
    QFile blocker(out + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LogLines log;
    auto parser = parsePage<TyaHtmlParser>(dir.writeText("rules/Item.ini", rule), "<p>x</p>");
    parser->SetOutputPath(out);
    parser->Write();
    // A second Write adds to the files instead of replacing them, so the lines below are expected
    // twice.
    parser->Write();

    // A sits in column 0 and C in column 2; column 1 has no field and stays empty, which gives
    // "a,,c".
    EXPECT_EQ(readLines(out + "/main.csv"), "a,,c\r\na,,c\r\n");
    // Two fields at one column: the later one goes first.
    EXPECT_EQ(readLines(out + "/sub/Second.csv"), ",d,b\r\n,d,b\r\n");
    // The path that cannot be written must not stop the other files: main.csv and Second.csv are
    // complete all the same, and the failure shows in the log.
    EXPECT_FALSE(QFile::exists(out + "/blocker/x.csv"));
    EXPECT_FALSE(QFile::exists(dir.path() + "evil.csv"));
    EXPECT_FALSE(QFile::exists(out + "/../../evil.csv"));
    EXPECT_TRUE(log.contains("Cannot create the folder"));
    EXPECT_TRUE(log.contains("refused"));
}

TEST(ItemPage, BadRules)
{
    TempDir dir;
    LogLines log;
    // Neither mistake stops the parsing. Ghost stays in the list with an empty text, and Wide
    // keeps its value although its column is far out of range.
    auto parser = parsePage<TyaHtmlParser>(
        dir.writeText("Item.ini", "[Start]\nValue=1\n[Items]\nGhost=g\nWide=w\n[Wide]\nValue=w\nSaveIndex=99999999\n"
                                  "FileIndex=0\n[Files]\nOut=wide.csv\n"),
        "<p>x</p>");
    EXPECT_EQ(fieldTexts(*parser), (QStringList{"Ghost=", "Wide=w"}));
    EXPECT_TRUE(log.contains("field \"Ghost\" has neither"));
    EXPECT_TRUE(log.contains("SaveIndex 99999999 taken as 9999"));
    // Column 9999 needs 9999 commas in front of it, and the value "w" adds one character, so the
    // line is 10000 long.
    EXPECT_EQ(TyaHtmlWriter::BuildLine(*parser->HtmlItems(), 0).size(), 9999 + 1);
}

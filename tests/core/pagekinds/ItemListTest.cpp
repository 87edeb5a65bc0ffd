// Item lists: records framed by ListItemStart/ListItemEnd, one file line
// per record, and every record's entries routed on.

#include "core/items/TyaHtmlItemList.h"
#include "core/pagekinds/TyaHtmlListParser.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The three rows have the same shape, so a record's name, price and link can be told apart only by
// their row. The anchor text "more" comes after its href, which lets a rule end the record on that
// text when the link has already been taken.
const QString kPage = QStringLiteral(
    "<table class=list>"
    "<tr><td class=name>Red kettle</td><td class=price>12</td><td><a href=\"/r.html\">more</a></td></tr>"
    "<tr><td class=name>Blue kettle</td><td class=price>15</td><td><a href=\"/b.html\">more</a></td></tr>"
    "<tr><td class=name>Green kettle</td><td class=price>9</td><td><a href=\"/g.html\">more</a></td></tr>"
    "</table>");

// Each field starts at its class marker and ends once it has its text.
const QString kFields = QStringLiteral(
    "[Start]\nValue=1\n[ListItemStart]\nText=name\n"
    "[Items]\nName=Name\nPrice=Price\nLink=Link\n"
    "[NameStart]\nText=name\n[NameTextStart]\nAttriName=\n[NameEnd]\nHtmlItemTextStart=-1\n"
    "[Name]\nFileIndex=0\nSaveIndex=0\n"
    "[PriceStart]\nText=price\n[PriceTextStart]\nAttriName=\n[PriceEnd]\nHtmlItemTextStart=-1\n"
    "[Price]\nFileIndex=0\nSaveIndex=1\n"
    "[LinkStart]\nAttriName=href\n[LinkTextStart]\nValue=1\n[LinkEnd]\nValue=1\n"
    "[Link]\nIsLink=1\nNextUrl=1\nOutputIndex=1\nFileIndex=1\n"
    "[Files]\nRows=rows.csv\nLinks=links.csv\n");

const QStringList kLinks = {"http://h/r.html", "http://h/b.html", "http://h/g.html"};

// A file that cannot be opened reads as "<missing>", so a comparison shows a file that was not
// written apart from one that was written empty.
QString readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

} // namespace

TEST(ItemList, ThreeRecordsThreeLinesAndEveryEntryRouted)
{
    // Both cases share kFields and differ in the section that closes a record, so one set of
    // expectations has to hold for both.
    const struct {
        const char *name;
        QString recordEnd;
    } cases[] = {
        {"records ended by an end tag", "[ElementEnd-tr]\nName=ListItemEnd\nValue=1\n"},
        {"records ended by a rule item", "[ListItemEnd]\nText=more\n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        auto parser = parsePage<TyaHtmlListParser>(dir.writeText("List.ini", kFields + c.recordEnd), kPage,
                                                   "http://h/list.html");
        // A fatal check, because Record(1) below needs at least two records.
        ASSERT_EQ(parser->RecordCount(), 3) << c.name;
        EXPECT_EQ(parser->Record(1)->FindField(u"Name")->Text, "Blue kettle") << c.name;
        // The fields start empty again after each record; the last one ended.
        EXPECT_EQ(parser->HtmlItems()->FindField(u"Name")->Text, "") << c.name;

        // Link sets both NextUrl=1 and OutputIndex=1, so its three values must turn up in both
        // lists, in page order.
        EXPECT_EQ(texts(*parser->UrlList()), kLinks) << c.name;
        EXPECT_EQ(texts(*parser->OutputList()), kLinks) << c.name;

        parser->SetOutputPath(dir.path() + "out");
        parser->Write();
        // Name and Price share FileIndex=0, the first entry of Files, and SaveIndex gives their
        // columns 0 and 1: "Red kettle" and "12" make "Red kettle,12".
        EXPECT_EQ(readFile(dir.path() + "out/rows.csv"), "Red kettle,12\r\nBlue kettle,15\r\nGreen kettle,9\r\n")
            << c.name;
        EXPECT_EQ(readFile(dir.path() + "out/links.csv"), kLinks.join("\r\n") + "\r\n") << c.name;
    }
}

TEST(ItemList, RecordFlagsAsParameters)
{
    // A field that only takes texts while a record is open.
    TempDir dir;
    // AllTextStart has ListItemStart=-1 as its condition, which ties the taking of text to an open
    // record. The texts that open and close the record still belong to it, while the "out" before
    // and between the records is left behind.
    const QString rule = QStringLiteral(
        "[Start]\nValue=1\n[TextSepStr]\nValue=|\n[ListItemStart]\nText=begin\n[ListItemEnd]\nText=end\n"
        "[Items]\nAll=All\n[AllStart]\nValue=1\n[AllTextStart]\nListItemStart=-1\n[AllTextEnd]\nValue=1\n");
    auto parser = parsePage<TyaHtmlListParser>(dir.writeText("List.ini", rule),
                                               "<p>out</p><p>begin</p><p>a</p><p>end</p><p>out</p><p>begin</p>"
                                               "<p>b</p><p>end</p>");
    ASSERT_EQ(parser->RecordCount(), 2);
    // The first record joins its three texts with the TextSepStr value "|". The second starts from
    // an empty field, so nothing of "begin|a|end" may show up in it.
    EXPECT_EQ(parser->Record(0)->FindField(u"All")->Text, "begin|a|end");
    EXPECT_EQ(parser->Record(1)->FindField(u"All")->Text, "begin|b|end");
}

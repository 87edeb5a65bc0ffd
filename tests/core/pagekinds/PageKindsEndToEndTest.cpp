// A whole walk through a small shop: the paging step turns the list URL into
// its pages, the list step takes the kettle links of each page, the item
// step takes each kettle's fields into the files of its rule. Every page is
// handed to its parser with ParseString, as a parser thread would after
// fetching it.

#include "core/pagekinds/TyaHtmlParser.h"
#include "core/items/TyaStringItem.h"
#include "core/pagekinds/TyaSubParser.h"
#include "core/items/TyaUrlList.h"
#include "core/pagekinds/TyaUrlParser.h"
#include "core/parse/TyaRuleMaster.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The macro has to be a string literal, since it is joined with the path at compile time. The
// slash at the end is needed because file names are appended directly.
const QString kShop = QStringLiteral(TRAWLEX_TEST_DATA "/pagekinds/shop/");

// The fixture page served at url.
QString pageAt(const QString &url)
{
    // The bare list address and page 1 share one fixture, so the paging step and the list step can
    // both ask for it.
    static const QList<QPair<QString, QString>> pages = {
        {"http://shop.test/kettles/?page=1", "list-1"}, {"http://shop.test/kettles/?page=2", "list-2"},
        {"http://shop.test/kettles/?page=3", "list-3"}, {"http://shop.test/kettles/", "list-1"},
    };
    QString name;
    for (const auto &p : pages)
        if (p.first == url)
            name = p.second;
    if (name.isEmpty() && url.startsWith("http://shop.test/item/"))
        name = "item-" + url.mid(22).chopped(5);
    // If the file cannot be opened, the page is an empty text and no error. A wrong link therefore
    // shows up later, as missing fields or entries.
    QFile f(kShop + "pages/" + name + ".html");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Runs one step over its input items; answers what the step hands on.
template <class Parser>
void runStep(const QString &ruleName, const TyaStringList &input, const QString &output,
             const std::function<const TyaStringList &(Parser &)> &handedOn, TyaStringList &next,
             TyaStringList *toWindow = nullptr)
{
    for (int i = 0; i < input.Count(); ++i) {
        // Set before the parser is made from this item, because the parser hands the number on as
        // the ParentIndex of what it finds.
        input[i]->OriIndex = i;
        auto parser = TyaCustomHtmlParser::Make<Parser>(input[i]);
        parser->SetTopRule(kShop + "Rules.ini");
        // SetTopRule names the rule file that holds all steps and SetRuleName picks the step. Both
        // must come before Init, and the output path before Write.
        parser->SetRuleName(ruleName);
        parser->SetOutputPath(output);
        parser->RuleMaster()->Init();
        parser->ParseString(pageAt(input[i]->Text), input[i]->Text);
        // Called once per page, so the files of a step grow line by line over the loop;
        // kettles.csv gets its five lines from five parsers.
        parser->Write();
        // handedOn returns a reference to a list the parser gives out, so it has to be used before
        // the parser goes at the end of this pass.
        next.AddStrings(handedOn(*parser), true);
        // The cast gives null for the paging and list parsers, so output entries are collected
        // only from item pages, and only if the caller passed a list for them.
        if (auto *items = dynamic_cast<TyaHtmlParser *>(parser.get()); items && toWindow)
            toWindow->AddStrings(*items->OutputList(), false);
    }
}

} // namespace

TEST(PageKindsEndToEnd, ShopListPagingAndItemPages)
{
    TempDir dir;
    const QString out = dir.path() + "Output";
    TyaUrlList start;
    TyaStringItem *first = start.Add("http://shop.test/kettles/", "Shop");
    // Set once here and expected again in the third column of Pages.csv and, two steps later, on
    // the image entries.
    first->Suppers = "Kettles";

    TyaUrlList pages;
    // The lambda must state its reference return type. Without it the list would be returned by
    // value, and the reference handed out by std::function would point to a temporary.
    runStep<TyaSubParser>("Paging", start, out, [](TyaSubParser &p) -> const TyaStringList & { return *p.ResultList(); },
                          pages);
    EXPECT_EQ(texts(pages), (QStringList{"http://shop.test/kettles/?page=1", "http://shop.test/kettles/?page=2",
                                         "http://shop.test/kettles/?page=3"}));
    EXPECT_EQ(readFile(out + "/Pages.csv"),
              "\"http://shop.test/kettles/?page=1\",\"Shop\",\"Kettles\"\r\n"
              "\"http://shop.test/kettles/?page=2\",\"Shop\",\"Kettles\"\r\n"
              "\"http://shop.test/kettles/?page=3\",\"Shop\",\"Kettles\"\r\n");

    TyaUrlList kettles;
    runStep<TyaUrlParser>("List", pages, out, [](TyaUrlParser &p) -> const TyaStringList & { return *p.ResultList(); },
                          kettles);
    // The kettles of all three pages in page order, which shows that the results of the separate
    // parsers are appended one after another.
    EXPECT_EQ(titles(kettles), (QStringList{"Red kettle", "Blue kettle", "Green kettle", "Black kettle", "White kettle"}));
    EXPECT_EQ(kettles[4]->Text, "http://shop.test/item/white.html");

    TyaUrlList nothing;
    TyaUrlList window;
    // UrlList is what an item page hands on. The Item rule is expected to send no links further,
    // so "nothing" must stay empty while "window" collects the images.
    runStep<TyaHtmlParser>("Item", kettles, out,
                           [](TyaHtmlParser &p) -> const TyaStringList & { return *p.UrlList(); }, nothing, &window);
    EXPECT_EQ(nothing.Count(), 0);
    EXPECT_EQ(readFile(out + "/kettles.csv"),
              "Red kettle,1200,http://shop.test/item/red.html\r\n"
              "Blue kettle,1250,http://shop.test/item/blue.html\r\n"
              "Green kettle,1300,http://shop.test/item/green.html\r\n"
              "Black kettle,1350,http://shop.test/item/black.html\r\n"
              "White kettle,1400,http://shop.test/item/white.html\r\n");
    EXPECT_EQ(readFile(out + "/images/list.csv").split("\r\n").value(2), ",http://shop.test/img/green.jpg");
    // Fatal, since the checks below read window[0]. One image per kettle makes five.
    ASSERT_EQ(window.Count(), 5);
    EXPECT_EQ(window[0]->Text, "http://shop.test/img/red.jpg");
    EXPECT_EQ(window[0]->Title, "Red kettle");
    EXPECT_EQ(window[0]->SignIndex, 0);
    EXPECT_EQ(window[0]->Suppers, "Kettles");
}

// Whole runs of rule sets over sites served on 127.0.0.1: the demo package
// over the demo shop, and small rule sets over scripted pages for the
// step sequencing, the dispatch and the failure paths.

#include "core/TyaCustomCtrlsHelper.h"
#include "core/TyaMainParserController.h"
#include "core/TyaParserHelper.h"
#include "core/TyaResultParserController.h"

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <gtest/gtest.h>

using namespace runtest;

namespace {

class ParseRun : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_TRUE(allThreadsEnded()); }

    TestAppDir app;
    TempDir out;
    QString output() const { return out.path() + QStringLiteral("Output"); }
};

} // namespace

TEST_F(ParseRun, DemoPackageWalksTheShop)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TyaMainParserController main;
    RunRecorder run(main);
    TyaStringList start;
    start.Add(site.url("/index.html"), "Demo Shop");

    main.Start(kDemoRules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());

    TyaCustomCtrlsHelper *helper = main.CtrlsHelper();
    ASSERT_EQ(helper->Count(), 4);
    const int expected[] = {1, 4, 20, 200};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TyaCustomParserController *step = helper->Controller(i);
        EXPECT_EQ(step->GetList()->Count(), expected[i]);
        EXPECT_EQ(stateCounts(*step).value(ypsFinished), expected[i]);
        EXPECT_EQ(step->State, 3);
    }
    EXPECT_EQ(main.ParseStatus(), psDone);
    EXPECT_EQ(run.runCompletions, 1);

    // Each step's file, as the main program writes them.
    EXPECT_EQ(readLines(output() + "/categories.csv").size(), 4);
    EXPECT_EQ(readLines(output() + "/pages.csv").size(), 20);
    EXPECT_EQ(readLines(output() + "/product-links.csv").size(), 200);
    const QStringList products = readLines(output() + "/products.csv");
    EXPECT_EQ(products.size(), 200);
    EXPECT_EQ(products.filter("/item/kettles-0020.html").value(0),
              "\"White kettle No. 20\",3537," + site.url("/img/kettles.png") + ","
                  + site.url("/item/kettles-0020.html"));
    EXPECT_EQ(readLines(output() + "/manuals.csv").size(), 8);

    // The manuals reach the program as files to download.
    run.output.removeAll(QString());
    EXPECT_EQ(run.output.size(), 8);
    EXPECT_TRUE(run.output.contains(site.url("/files/kettles-0020-manual.txt")));

    // The paging step reads each list's first page, and the list step reads
    // it again: a page read by the step before is not vetoed.
    EXPECT_EQ(site.count("/category/kettles/page-1.html"), 2);
    EXPECT_EQ(site.count("/item/cups-0007.html"), 1);
    EXPECT_EQ(helper->ReadedList().Count(), 1 + 20 + 200);

    // Items know the item of the step before that they were found on.
    helper->DoReadParentItems(helper->Controller(3));
    const TyaStringItem *item = helper->Controller(3)->GetList()->Items(0);
    ASSERT_TRUE(item->ParentItem);
    EXPECT_TRUE(item->ParentItem->Text.contains("/category/")) << item->ParentItem->Text.toStdString();
    EXPECT_EQ(helper->GetTotalProgressStr(), "3/4");
    EXPECT_EQ(helper->GetProgressStr(), "200/200");
}

// Whole runs of rule sets over sites served on 127.0.0.1: the demo package
// over the demo shop, and small rule sets over scripted pages for the
// step sequencing, the dispatch and the failure paths.

#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaResultParserController.h"
#include "core/pagekinds/yParserClass.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

class ParseRun : public ::testing::Test
{
protected:
    // Runs when the test's own controllers and sites are gone, so a worker thread that outlived
    // them fails the test here.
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
    // One start page, the 4 categories, their 4 x 5 = 20 list pages and 10 products on each of
    // these, 200 in all.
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
    // A step's file holds what the step found, so it runs one ahead of the item counts: the start
    // page gives 4 categories, the categories 20 pages, the pages 200 links. The last step writes
    // a row for each product.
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
    // The steps finish 1 + 4 + 20 + 200 = 225 items, but the 4 pages of the paging step are among
    // the 20 of the list step, and an address read twice is held once: 221.
    EXPECT_EQ(helper->ReadedList().Count(), 1 + 20 + 200);

    // Items know the item of the step before that they were found on.
    helper->DoReadParentItems(helper->Controller(3));
    const TyaStringItem *item = helper->Controller(3)->GetList()->Items(0);
    ASSERT_TRUE(item->ParentItem);
    EXPECT_TRUE(item->ParentItem->Text.contains("/category/")) << item->ParentItem->Text.toStdString();
    // Steps before the current one over all steps: the last step has index 3. The line below
    // counts items instead, and so reaches its full 200.
    EXPECT_EQ(helper->GetTotalProgressStr(), "3/4");
    EXPECT_EQ(helper->GetProgressStr(), "200/200");
}

namespace {

const QString kDemo = QStringLiteral(TRAWLEX_SOURCE_DIR "/examples/Rules/Demo");

// A rule set in the temp folder; "%Demo%" names the demo package's folder.
QString writeRules(const TempDir &dir, QString text)
{
    // text is taken by value so that the folder can be filled in here. The file name is fixed, so
    // a second call in one test overwrites the first rule set.
    text.replace(QStringLiteral("%Demo%"), kDemo);
    return dir.writeText(QStringLiteral("rules/Rules.ini"), text);
}

// The list pages of the demo shop.
void addListPages(const SiteServer &site, TyaStringList &list)
{
    for (const char *category : {"kettles", "teapots", "cups", "spoons"})
        for (int page = 1; page <= 5; ++page)
            list.Add(site.url(QStringLiteral("/category/%1/page-%2.html").arg(QLatin1String(category)).arg(page)));
}

// [Lists] has to stay the last section and end in a line break, because a test appends a
// ThreadCount line that must land in it.
const char *kListStep = "[Rules]\nLists=%Demo%/Lists.ini\n"
                        "[Lists]\nRuleType=3\nUseHead=0\nUseCookie=0\nRetryCount=1\nSaveFile=links.csv\n";

} // namespace

TEST_F(ParseRun, MultiModeStartsTheNextStepWhileTheFirstGoesOn)
{
    SiteServer site(kDemoSite);
    // Slowing the list pages keeps the first step busy long enough for the second to be seen
    // starting beside it.
    site.slowDown("/category/", 40);
    ASSERT_TRUE(site.start());
    const QString rules = writeRules(out, "[Rules]\nLists=%Demo%/Lists.ini\nProducts=%Demo%/Products.ini\n"
                                          "[Lists]\nRuleType=3\nMultiMode=1\nThreadCount=2\nUseHead=0\nUseCookie=0\n"
                                          "[Products]\nRuleType=4\nUseHead=0\nUseCookie=0\n");
    TyaMainParserController main;
    RunRecorder run(main);
    bool overlapped = false;
    // Three things must hold at once: an item of the second step is starting, the first step is
    // still parsing, and the first is still the current one. Seen once is enough, so the flag is
    // never reset.
    run.onState = [&](TyaCustomParserController *step, TyaStringItem *item) {
        const TyaCustomParserController *lists = main.CtrlsHelper()->Controller(0);
        if (step->ParseIndex == 1 && item->ItemState() == ypsStarting && lists->Parsing
            && main.CtrlsHelper()->CurIndex() == 0)
            overlapped = true;
    };
    TyaStringList start;
    addListPages(site, start);

    main.Start(rules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());

    EXPECT_TRUE(overlapped);
    // What was handed over is read: starting the step did not empty it.
    const TyaCustomParserController *products = main.CtrlsHelper()->Controller(1);
    EXPECT_EQ(products->GetList()->Count(), 200);
    EXPECT_EQ(stateCounts(*products).value(ypsFinished), 200);
    EXPECT_EQ(readLines(output() + "/products.csv").size(), 200);
    EXPECT_EQ(main.CtrlsHelper()->CurIndex(), 1);
}

TEST_F(ParseRun, UrlsDifferingInCaseBlanksOrFragmentAreReadOnce)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    const QString rules = writeRules(out, kListStep);
    TyaMainParserController main;
    RunRecorder run(main);
    TyaStringList start;
    start.Add(site.url("/category/kettles/page-1.html"));
    start.Add(site.url("/CATEGORY/Kettles/Page-1.html"));
    start.Add("  " + site.url("/category/kettles/page-1.html") + " ");
    // The fragment is never sent: one page, read and written once.
    start.Add(site.url("/category/kettles/page-1.html#reviews"));
    start.Add(site.url("/category/kettles/page-1.html#top"));

    main.Start(rules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());

    // The five entries are one page to the run, and the request uses the spelling that came first;
    // the capitals of the second entry never reach the site.
    EXPECT_EQ(site.count("/category/kettles/page-1.html"), 1);
    EXPECT_EQ(site.count("/CATEGORY/Kettles/Page-1.html"), 0);
    // The duplicates end as finished too, not as failed or waiting, though only one request was
    // made.
    EXPECT_EQ(stateCounts(*main.CtrlsHelper()->Controller(0)).value(ypsFinished), 5);
    // One list page has 10 links; written for each of the five entries it would be 50 lines.
    EXPECT_EQ(readLines(output() + "/links.csv").size(), 10);
}

TEST_F(ParseRun, ThreadCountBoundsThePagesInFlight)
{
    struct Case {
        const char *threadCount;
        int most;
    };
    // ThreadCount=0 has to behave like 1, as with no thread at all the run would never end.
    for (const Case c : {Case{"0", 1}, Case{"4", 4}}) {
        SCOPED_TRACE(c.threadCount);
        // A new site for each case, so that requestCount and maxInFlight start from zero.
        SiteServer site(kDemoSite);
        site.slowDown("/category/", 25);
        ASSERT_TRUE(site.start());
        const QString rules = writeRules(out, QString::fromLatin1(kListStep) + "ThreadCount=" + c.threadCount + "\n");
        TyaMainParserController main;
        RunRecorder run(main);
        TyaStringList start;
        addListPages(site, start);

        main.Start(rules, &start, ywmRestart, output());
        ASSERT_TRUE(run.waitDone());

        EXPECT_EQ(site.requestCount(), 20);
        // Four is the upper bound for ThreadCount=4. The check after it asks for just 2 at once,
        // because reaching all four depends on timing; for the single-thread case qMin makes it 1.
        EXPECT_LE(site.maxInFlight(), c.most);
        // Dispatch does not wait for the next second: slots stay in use.
        EXPECT_GE(site.maxInFlight(), qMin(c.most, 2));
        EXPECT_EQ(stateCounts(*main.CtrlsHelper()->Controller(0)).value(ypsFinished), 20);
        EXPECT_TRUE(allThreadsEnded());
    }
}

TEST_F(ParseRun, AFailingPageFailsItsItemAndIsTriedAgainOnTheNextStart)
{
    SiteServer site(kDemoSite);
    site.failWith("/category/cups/page-3.html", 500);
    ASSERT_TRUE(site.start());
    const QString rules = writeRules(out, kListStep);
    TyaMainParserController main;
    RunRecorder run(main);
    TyaStringList start;
    addListPages(site, start);

    main.Start(rules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());

    const TyaCustomParserController *lists = main.CtrlsHelper()->Controller(0);
    EXPECT_EQ(stateCounts(*lists).value(ypsFinished), 19);
    // A missing address gives a negative index, which the next line stops on before it is used.
    // The index serves again after the later starts, which keep the list as it is.
    const int failed = lists->GetList()->IndexOfStr(site.url("/category/cups/page-3.html"));
    ASSERT_GE(failed, 0);
    EXPECT_EQ(lists->GetList()->Items(failed)->ItemState(), ypsFailed);
    EXPECT_TRUE(lists->GetList()->Items(failed)->LastError.contains("500"))
        << lists->GetList()->Items(failed)->LastError.toStdString();
    EXPECT_EQ(lists->ParserHelper()->FailedCount, 1);
    // 19 pages of 10 links: the failed page writes nothing.
    EXPECT_EQ(readLines(output() + "/links.csv").size(), 190);

    // A start that keeps the step's read list (single mode) still reads the
    // failed page again: a failure is not a page read.
    const int requestsPerRead = site.count("/category/cups/page-3.html");
    TyaCustomParserController *step = main.CtrlsHelper()->Controller(0);
    step->Parse(nullptr, ywmSingle, false);
    ASSERT_TRUE(waitFor([&] { return step->State == 3; }, 10000));
    // How many requests one failing read makes depends on the retries, so the count after the
    // first run serves as the unit: two failing reads make twice that.
    EXPECT_EQ(site.count("/category/cups/page-3.html"), 2 * requestsPerRead);
    EXPECT_EQ(lists->GetList()->Items(failed)->ItemState(), ypsFailed);

    // The next normal start reads only the failed page again.
    site.failWith("/category/cups/page-3.html", 0);
    TyaStringList none;
    // An empty start list adds nothing, so the run has only what is left over from before, the one
    // failed page.
    main.Start(rules, &none, ywmNormal, output());
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(lists->GetList()->Items(failed)->ItemState(), ypsFinished);
    // A read that succeeds takes a single request, hence plus 1 and not another full round of
    // retries.
    EXPECT_EQ(site.count("/category/cups/page-3.html"), 2 * requestsPerRead + 1);
    EXPECT_EQ(site.count("/category/cups/page-2.html"), 1);
    // The 10 links of the recovered page are added to the 190 already in the file.
    EXPECT_EQ(readLines(output() + "/links.csv").size(), 200);
}

TEST_F(ParseRun, AFailureWhilePassingResultsOnFailsTheItemAndTheRunEnds)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TyaMainParserController main;
    RunRecorder run(main);
    // The exception comes out of the write handler, after the page itself was read without
    // trouble, and has to be caught per item: 199 products finish and only cups-0005 fails.
    run.onWrite = [](TyaStringList *list) {
        for (const auto &item : *list)
            if (item->Source.endsWith("/item/cups-0005.html"))
                throw std::runtime_error("the window could not take it");
    };
    TyaStringList start;
    start.Add(site.url("/index.html"));

    main.Start(kDemoRules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());

    const TyaCustomParserController *products = main.CtrlsHelper()->Controller(3);
    EXPECT_EQ(stateCounts(*products).value(ypsFinished), 199);
    const TyaStringItem *item = products->GetList()->Items(products->GetList()->IndexOfStr(site.url("/item/cups-0005.html")));
    EXPECT_EQ(item->ItemState(), ypsFailed);
    EXPECT_EQ(item->LastError, "the window could not take it");
}

TEST_F(ParseRun, StopMidRunThenANormalStartGoesOnWhereItStood)
{
    SiteServer site(kDemoSite);
    site.slowDown("/item/", 5);
    ASSERT_TRUE(site.start());
    TyaMainParserController main;
    RunRecorder run(main);
    // Stop from inside the write notification of the 50th product page.
    run.onWrite = [&](TyaStringList *) {
        if (run.writes == 50)
            main.Stop();
    };
    TyaStringList start;
    start.Add(site.url("/index.html"));

    main.Start(kDemoRules, &start, ywmRestart, output());
    ASSERT_TRUE(waitFor([&] { return run.writes >= 50; }, 20000));
    // Results already under way at the stop get time to arrive here; the count still at 50 shows
    // that they are dropped.
    spin(300);
    EXPECT_EQ(run.writes, 50);
    EXPECT_EQ(main.ParseStatus(), psNone);
    const TyaCustomParserController *products = main.CtrlsHelper()->Controller(3);
    EXPECT_EQ(products->State, 0);
    EXPECT_FALSE(products->Parsing);
    EXPECT_EQ(main.CtrlsHelper()->CurIndex(), -1);
    EXPECT_EQ(readLines(output() + "/products.csv").size(), 50);
    EXPECT_TRUE(allThreadsEnded());

    run.onWrite = nullptr;
    TyaStringList none;
    main.Start(kDemoRules, &none, ywmNormal, output());
    ASSERT_TRUE(run.waitDone());

    const QStringList lines = readLines(output() + "/products.csv");
    EXPECT_EQ(lines.size(), 200);
    // 200 lines and 200 different ones: the pages after the stop were added without writing an
    // earlier row twice.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 200);
    EXPECT_EQ(stateCounts(*products).value(ypsFinished), 200);
    // Pages already read are not read again; only those in flight at the stop.
    EXPECT_EQ(site.count("/index.html"), 1);
    int readTwice = 0;
    for (const QString &path : site.paths())
        if (path.startsWith("/item/") && site.count(path) > 1)
            ++readTwice;
    EXPECT_LE(readTwice, 2 * 6);
}

TEST_F(ParseRun, RestartReadsEverythingAgain)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TyaMainParserController main;
    RunRecorder run(main);
    TyaStringList start;
    start.Add(site.url("/index.html"));
    main.Start(kDemoRules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());
    // Kept only to compare addresses. The normal start keeps this very object, while the restart
    // further down builds fresh steps, so it must not be dereferenced after that.
    TyaCustomParserController *before = main.CtrlsHelper()->Controller(3);

    // A normal start with the same rule set keeps the steps and reads nothing.
    TyaStringList none;
    main.Start(kDemoRules, &none, ywmNormal, output());
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(main.CtrlsHelper()->Controller(3), before);
    EXPECT_EQ(site.count("/index.html"), 1);
    EXPECT_EQ(site.count("/item/spoons-0050.html"), 1);

    main.Start(kDemoRules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(site.count("/index.html"), 2);
    EXPECT_EQ(site.count("/category/teapots/page-4.html"), 2);
    EXPECT_EQ(site.count("/item/spoons-0050.html"), 2);
    // The restart reads the pages again but does not empty the file: 200 rows from each of the two
    // full runs. The normal start between them added none.
    EXPECT_EQ(readLines(output() + "/products.csv").size(), 400);
    EXPECT_EQ(stateCounts(*main.CtrlsHelper()->Controller(3)).value(ypsFinished), 200);
}

TEST_F(ParseRun, StepsComeFromTheRuleSetWithDepthRepeatingAStep)
{
    const QString rules = writeRules(out, "[Rules]\nPages=%Demo%/Pages.ini\nItems=%Demo%/Products.ini\n"
                                          "[Pages]\nRuleType=2\nDepth=2\n[Items]\nParseType=4\nOutput=1\n");
    TyaMainParserController main;
    RunRecorder run(main);
    TyaCustomCtrlsHelper *helper = main.CtrlsHelper();
    // The steps are built from the rule file alone, before any start. Depth=2 puts two copies
    // behind the first Pages step, so 1 + 2 + 1 = 4, and the position in the whole row becomes the
    // end of the key: Pages0 to Pages2, then Items3.
    helper->SetRuleFile(rules);
    ASSERT_EQ(helper->Count(), 4);
    QStringList keys, classes;
    for (int i = 0; i < helper->Count(); ++i) {
        keys << TyaCustomCtrlsHelper::StepKey(helper->Controller(i));
        classes << yParserClassName(helper->Controller(i)->ParserClass());
    }
    EXPECT_EQ(keys, QStringList({"Pages0", "Pages1", "Pages2", "Items3"}));
    EXPECT_EQ(classes, QStringList({"TyaSubParser", "TyaSubParser", "TyaSubParser", "TyaHtmlParser"}));
    EXPECT_TRUE(helper->Controller(3)->OutputResults);
    TyaCustomParserController *first = helper->Controller(0);

    // Nothing listens on port 1: the page fails at once and the run ends.
    TyaStringList start;
    start.Add("http://127.0.0.1:1/list.html");
    main.Start(rules, &start, ywmNormal, output());
    // Read straight after Start, before waitDone: the first step is current and none lies behind
    // it.
    EXPECT_EQ(helper->GetTotalProgressStr(), "0/4");
    EXPECT_EQ(helper->GetCurRuleStr(), "Pages");
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(helper->Controller(0), first) << "a normal start with the same rule set keeps the steps";

    // Normal mode adds to what a step holds; restart mode builds fresh steps.
    main.Start(rules, &start, ywmNormal, output());
    ASSERT_TRUE(run.waitDone());
    // The first normal start put the address in, and the second added the same one again:
    // duplicates are not merged in the list. After the restart the fresh step holds just the one.
    EXPECT_EQ(helper->Controller(0)->GetList()->Count(), 2);
    main.Start(rules, &start, ywmRestart, output());
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(helper->Controller(0)->GetList()->Count(), 1);
}

TEST_F(ParseRun, ARuleSetWithoutStepsIsDoneAtOnce)
{
    const QString rules = writeRules(out, "[Options]\nDisplayName=Nothing\n");
    TyaMainParserController main;
    RunRecorder run(main);
    TyaStringList start;
    start.Add("http://127.0.0.1:1/");
    main.Start(rules, &start, ywmRestart, output());
    // No waitDone here: with no step to run, Start itself finishes the run before it returns.
    EXPECT_TRUE(main.GetDone());
    EXPECT_EQ(run.runCompletions, 1);
    EXPECT_TRUE(main.CtrlsHelper()->IsEmpty());
    EXPECT_EQ(main.CtrlsHelper()->GetTotalProgressStr(), "");
}

// An absurd Depth is capped (and said so); the copies of a deep step are
// made only when they get work, and the run's steps share one hand-over, so
// even walking every copy exhausts no descriptors.
TEST_F(ParseRun, AbsurdDepthIsCappedAndUnusedCopiesCostNoDescriptors)
{
    const QString rules = writeRules(out, "[Rules]\nPages=%Demo%/Pages.ini\nItems=%Demo%/Products.ini\n"
                                          "[Pages]\nRuleType=2\nDepth=100000\n[Items]\nParseType=4\n");
    // Counts the entries of /proc, so the test needs Linux. What the listing adds itself is the
    // same each time and drops out of the difference.
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    LogCapture log;
    TyaMainParserController main;
    RunRecorder run(main);
    TyaCustomCtrlsHelper *helper = main.CtrlsHelper();
    const auto before = openDescriptors();
    // MadeController gives null for a step that has not been made, and asking does not make it, so
    // the list can be taken without changing what it measures.
    const auto madeSteps = [helper] {
        QList<int> made;
        for (int i = 0; i < helper->Count(); ++i)
            if (helper->MadeController(i))
                made.append(i);
        return made;
    };
    helper->SetRuleFile(rules);
    // The first Pages step, 100 copies and the Items step.
    EXPECT_EQ(helper->Count(), 102);
    EXPECT_EQ(madeSteps(), QList<int>({0, 101}));
    EXPECT_EQ(helper->StepKey(57), "Pages57");
    EXPECT_LT(openDescriptors() - before, 10u);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[Warning: step Pages: Depth=100000 is capped at 100]")).size(), 1);

    TyaStringList start;
    start.Add("http://127.0.0.1:1/list.html");
    int ruleChanges = 0;
    main.OnParseRuleChanged = [&](TyaMainParserController *) { ++ruleChanges; };
    main.Start(rules, &start, ywmNormal, output());
    // The first step has started; no copy has had work yet.
    EXPECT_EQ(madeSteps(), QList<int>({0, 101}));
    ASSERT_TRUE(run.waitDone());
    EXPECT_EQ(stateCounts(*helper->Controller(0)).value(ypsFailed), 1);
    // Every copy became the current step in turn, in order, and all of them
    // ran on the run's one hand-over.
    EXPECT_EQ(madeSteps().size(), 102);
    // 102 steps in a row need 101 moves from one to the next.
    EXPECT_EQ(ruleChanges, 101);
    EXPECT_EQ(helper->MadeController(42)->ParseIndex, 42);
    EXPECT_EQ(helper->MadeController(42)->State, 3);
    EXPECT_LT(openDescriptors() - before, 10u);
}

// Page kinds that fetch: a paging list page read from a server (or not read
// at all when the rule gives the count) and the fetch-again rules of item
// page fields, against an in-process server on 127.0.0.1.

#include "core/items/TyaHtmlItemList.h"
#include "core/net/TyaHttpError.h"
#include "core/pagekinds/TyaHtmlParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/pagekinds/TyaSubParser.h"
#include "core/net/TyaProxyManager.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

using httplib::Request;
using httplib::Response;

// Goes to the app member of the fixture, so these settings are in place before SetUp runs.
const QString kSettings = QStringLiteral("[Default]\nReadTimeOut=1500\nConnectTimeOut=3000\n");

// gtest makes a new fixture object for each test, so the server's request counts and the rule
// folder start fresh. The members are built in the order they are declared and destroyed in
// reverse, so the server goes before the app folder it was started under.
class PageKindsFetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The proxy manager is reached through a global function and can still hold the state of
        // an earlier test. Cleared and switched off, it leaves requests to go straight to the
        // local server.
        yGetProxyManager()->Clear();
        yGetProxyManager()->SetEnabled(false);
        // The handler keeps just the pointer to the text, which works because the bodies passed
        // below are string literals that live as long as the program.
        const auto html = [](const char *body) {
            return [body](const Request &, Response &res) { res.set_content(body, "text/html"); };
        };
        server.http().Get("/kettles/", html("<p class=count>Kettles: 5</p>"));
        server.http().Get("/detail.html", html("<p>Full details</p>"));
        server.http().Get("/dl/page.html", html("<p>\n<a src=x.zip>\n<a href=\"/files/y.zip\">\n</p>"));
        // Served although no request is expected: a fetch would succeed and be counted, so the
        // count of 0 further down means something.
        server.http().Get("/img/x.jpg", html("jpeg"));
        ASSERT_TRUE(server.start());
    }

    // Parses like a parser thread: load the rule, fetch, parse.
    template <class T>
    std::unique_ptr<T> parse(const QString &rule, const QString &url)
    {
        TyaStringItem source;
        source.Text = url;
        source.Title = "Source";
        auto parser = TyaCustomHtmlParser::Make<T>(&source);
        // Each call writes the same Step.ini, so a second parse within one test depends on the
        // changed file being read again.
        parser->SetRuleFile(dir.writeText("Step.ini", rule));
        parser->Parse();
        return parser;
    }

    TestAppDir app{kSettings};
    TestHttpServer server;
    TempDir dir;
};

} // namespace

TEST_F(PageKindsFetch, PagingReadsTheListPageOnlyWithoutAGivenCount)
{
    // %Url% stands for the address of the list page, and {p}, named by PageFmtSign, for the page
    // number.
    const QString pattern = "[PageFmtStr]\nValue=%Url%?page={p}\n[PageFmtSign]\nValue={p}\n";
    const QString list = server.url("/kettles/");

    // The count is read from the page text "Kettles: 5". With 2 per page that makes 2.5, rounded
    // up to 3 pages.
    auto fromPage = parse<TyaSubParser>(pattern + "[Start]\nValue=1\n[TotalCountStart]\nAttriName=\n"
                                                  "[PerPageCount]\nValue=2\n",
                                        list);
    EXPECT_EQ(texts(*fromPage->ResultList()), (QStringList{list + "?page=1", list + "?page=2", list + "?page=3"}));
    EXPECT_EQ(server.count("GET", "/kettles/"), 1);

    // Forgets the request of the first part, so that the empty list at the end speaks for the
    // second parser alone.
    server.clearRequests();
    // With TotalPage given, two addresses can be built from the pattern without reading the page.
    auto given = parse<TyaSubParser>(pattern + "[TotalPage]\nValue=2\n", list);
    EXPECT_EQ(texts(*given->ResultList()), (QStringList{list + "?page=1", list + "?page=2"}));
    EXPECT_EQ(titles(*given->ResultList()), (QStringList{"Source", "Source"}));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PageKindsFetch, FieldsFetchedAgain)
{
    // The calls to arg fill %1 to %3 with server addresses, %1 in two places; %FullText% is left
    // alone because no digit follows its percent sign. Full and Checked start from the same
    // address, and the Check line is what sets them apart.
    const QString rule = QStringLiteral(
        "[Items]\nFull=1\nLink=2\nPicture=3\nChecked=5\n"
        "[Full]\nValue=%1\nReGet=FullGet\n[FullGet]\nReGetSign=%FullText%\n"
        "[Link]\nValue=%2\nReGet=LinkGet\n[LinkGet]\nReGetSign=href=&&src=\nReGetIndex=1\nGetText=Add,?from=t\n"
        "[Picture]\nValue=%3\nReGet=PictureGet\n[PictureGet]\nReGetFile=1\nReGetSign=%FullText%\n"
        "[Checked]\nValue=%1\nReGet=CheckedGet\n[CheckedGet]\nCheck=.pdf,3\nReGetSign=%FullText%\n")
                             .arg(server.url("/detail.html"), server.url("/dl/page.html"), server.url("/img/x.jpg"));
    // The item page itself is in hand, from another host.
    auto parser = parsePage<TyaHtmlParser>(dir.writeText("Item.ini", rule), "<p>item</p>", "http://h.test/item.html");
    const TyaHtmlItemList &fields = *parser->HtmlItems();

    // The address the field held at first is replaced by the whole text of the page behind it.
    EXPECT_EQ(fields.FindField(u"Full")->Text, "<p>Full details</p>");
    // The link is taken relative to the page it was found on.
    EXPECT_EQ(fields.FindField(u"Link")->Text, server.url("/files/y.zip?from=t"));
    // A direct file link is not read again.
    EXPECT_EQ(fields.FindField(u"Picture")->Text, server.url("/img/x.jpg"));
    EXPECT_EQ(server.count("GET", "/img/x.jpg"), 0);
    // The address does not contain ".pdf", so Checked keeps it, while Full turned the same address
    // into the page text.
    EXPECT_EQ(fields.FindField(u"Checked")->Text, server.url("/detail.html"));
}

TEST_F(PageKindsFetch, AFailingSecondPageFailsThePage)
{
    // No handler is registered for /missing.html, so the server answers with an error status.
    const QString rule = QStringLiteral("[Items]\nBroken=1\n[Broken]\nValue=%1\nReGet=FullGet\n"
                                        "[FullGet]\nReGetSign=%FullText%\n")
                             .arg(server.url("/missing.html"));
    // The item page itself is in hand and fine, yet the error of the second fetch must come out of
    // the parse as an exception instead of leaving Broken with a wrong or empty text.
    EXPECT_THROW(parsePage<TyaHtmlParser>(dir.writeText("Item.ini", rule), "<p>item</p>", "http://h.test/item.html"),
                 TyaHttpError);
}

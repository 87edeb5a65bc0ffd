// Content pages: the content machine's results are the output, the link
// machine ("URL" items) collects the links for the next step.

#include "core/pagekinds/TyaContentParser.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

const QString kRule = QStringLiteral(
    "[Start]\nValue=1\n[ItemStart]\nAttriName=class\nText=content\n[ItemTextStart]\nAttriName=\n"
    "[TextGetEnd]\nValue=1\n"
    "[URLStart]\nValue=1\n[URLItemStart]\nAttriName=href\n[URLItemTextStart]\nAttriName=href\n"
    "[URLItemTextEnd]\nAttriName=href,0,1\n[URLItemTitleStart]\nAttriName=\n[URLItemEnd]\nText=sep\n");

const QString kPage = QStringLiteral(
    "<div class=content>Hello world</div>"
    "<p><a href=\"/a.html?x=1&amp;y=2\">A page</a> <b>Better name</b></p>"
    "<p class=sep><a href=\"mailto:x@h.test\">mail</a></p>"
    "<p class=sep><a href=\"pics/photo.jpg\">photo</a></p>"
    "<p class=sep><a href=\"/b.html\">B</a></p>");

} // namespace

TEST(ContentPage, ContentIsTheOutputLinksGoOn)
{
    TempDir dir;
    auto parser = parsePage<TyaContentParser>(dir.writeText("Content.ini", kRule), kPage, "http://h/dir/c.html");

    EXPECT_EQ(texts(*parser->ResultList()), QStringList{"Hello world"});
    // Links that are no pages (mail, pictures) are dropped; the second title
    // of a link replaces the first; a title without a link is dropped.
    EXPECT_EQ(texts(*parser->UrlList()), (QStringList{"http://h/a.html?x=1&y=2", "http://h/b.html"}));
    EXPECT_EQ(titles(*parser->UrlList()), (QStringList{"Better name", "B"}));
    EXPECT_EQ(parser->UrlList()->Items(0)->ParentIndex, 4);

    parser->SetOutputPath(dir.path() + "out");
    parser->Write();
    QFile csv(dir.path() + "out/Contents.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(csv.readAll()), "\"Hello world\",\"\",\"\"\r\n");
}

TEST(ContentPage, WithoutLinkItemsOnlyTheContent)
{
    TempDir dir;
    const QString contentOnly = kRule.left(kRule.indexOf("[URLStart]"));
    auto parser = parsePage<TyaContentParser>(dir.writeText("Content.ini", contentOnly), kPage);
    EXPECT_EQ(texts(*parser->ResultList()), QStringList{"Hello world"});
    EXPECT_EQ(parser->UrlList()->Count(), 0);
}

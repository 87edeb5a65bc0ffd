// Why a rule fired or not: the explanation and the trace come from the
// engine's own evaluation, so they name the failing line with the value the
// page had and leave the run's results as they are.

#include "core/parse/TyaRuleExplainer.h"
#include "core/parse/TyaRuleTrace.h"

#include "EngineTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Runs one small page through a rule and checks what the engine reports about its own evaluations.
// The page has two links, and the rule takes a link only if the text before it is "Contents", so
// the first link fails on the sub-item and the second passes. Two tests hand a prepared parser to
// the explainer and inspect a single token, picked by index or by character position. The last
// test attaches a trace to the parser, runs the parse itself and reads the summary lines of the
// rule items.
const QString kPage = QStringLiteral("<html><body><h1>Index</h1><p>x</p><a href=\"/a.html\">A</a>"
                                     "<h2>Contents</h2><a href=\"/b.html\">B</a></body></html>");

// Links right after "Contents" only; the check of the previous text is a
// sub-item joined with "and".
const QString kRule = QStringLiteral("[Start]\nValue=1\n"
                                     "[ItemStart]\nElementName=a\nSubPrev=PrevCheck\n"
                                     "[PrevCheck]\nPrevText=Contents\nOr=0\n"
                                     "[ItemTextStart]\nValue=1\n[TextGetEnd]\nValue=1\n");

// The parser comes back with its rule file set but not yet run. The callers go on from there,
// either through Explain or through Init and ParseString.
std::unique_ptr<TyaCustomResultParser> makeParser(const QString &ruleFile)
{
    TyaStringItem source;
    source.Text = kPageUrl;
    auto parser = TyaCustomHtmlParser::Make<TyaCustomResultParser>(&source);
    parser->SetRuleFile(ruleFile);
    return parser;
}

// The name must match exactly, case included. The result points into token.Items, so it is valid
// only while the page explanation lives; nullptr means the token has no entry of that name.
const TyaItemExplain *findItem(const TyaTokenExplain &token, const QString &name)
{
    for (const TyaItemExplain &item : token.Items)
        if (item.ItemName == name)
            return &item;
    return nullptr;
}

} // namespace

TEST(RuleExplain, NamesTheFailingLineWithTheValueThePageHad)
{
    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Step.ini"), kRule);
    auto parser = makeParser(rule);
    // Counting starts at 1: Index, x, /a.html, so index 3 is the first link.
    TyaRuleExplainer explainer({.TokenIndex = 3});
    const TyaPageExplain page = explainer.Explain(*parser, kPage, kPageUrl);

    // The count covers the whole page, although just the chosen token is listed.
    EXPECT_EQ(page.TokenCount, 7);
    ASSERT_EQ(page.Tokens.size(), 1u);
    const TyaTokenExplain &token = page.Tokens.front();
    EXPECT_EQ(token.Text, u"/a.html"_qs);
    EXPECT_EQ(token.ElementName, u"a"_qs);
    const TyaItemExplain *item = findItem(token, u"ItemStart"_qs);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->Result);
    EXPECT_EQ(item->Text(), u"ItemStart: ElementName=a \u2713, [PrevCheck] \u2717 (PrevText=Contents \u2717 (was: x))"_qs);
    ASSERT_EQ(item->Lines.size(), 2u);
    const TyaLineExplain &sub = item->Lines[1];
    ASSERT_EQ(sub.Sub.size(), 1u);
    EXPECT_EQ(sub.Sub.front().Lines.front().Actual, u"x"_qs);
    // The first line passed, so the sub-item at index 1 is the one that failed. Comparing
    // addresses shows that FailedLine points into Lines.
    EXPECT_EQ(item->FailedLine(), &item->Lines[1]);
    EXPECT_TRUE(item->StateKnown);
    EXPECT_EQ(item->StateAfter.Text(), u"Start"_qs);
    EXPECT_EQ(token.After.Text(), u"Start"_qs);
}

TEST(RuleExplain, ChoosesTheTokenByPositionAndAgreesWithTheRun)
{
    TempDir dir;
    const QString rule = dir.writeText(QStringLiteral("Step.ini"), kRule);
    // The plain run comes first and gives the reference for the explained run below.
    const QString plain = texts(*parsePage(rule, kPage)->ResultList()).join(u'|');
    ASSERT_EQ(plain, u"/b.html"_qs);

    auto parser = makeParser(rule);
    // The position is a character offset into the page source, not a token number.
    TyaRuleExplainer explainer({.Position = kPage.indexOf(u"/b.html")});
    const TyaPageExplain page = explainer.Explain(*parser, kPage, kPageUrl);
    // The explained parse is an ordinary parse.
    EXPECT_EQ(texts(*parser->ResultList()).join(u'|'), plain);
    ASSERT_EQ(page.Tokens.size(), 1u);
    const TyaTokenExplain &token = page.Tokens.front();
    EXPECT_EQ(token.Text, u"/b.html"_qs);
    const TyaItemExplain *item = findItem(token, u"ItemStart"_qs);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Result);
    EXPECT_EQ(item->StateAfter.Text(), u"Start ItemStart"_qs);
    // The item ended at the same token: the text was taken.
    EXPECT_TRUE(findItem(token, u"TextGetEnd"_qs) && findItem(token, u"TextGetEnd"_qs)->Result);
    // Before holds the state ahead of this token's items, so the content has started but the item
    // has not.
    EXPECT_TRUE(token.Before.ContentStart && !token.Before.ItemStart);
}

TEST(RuleTrace, TellsPerItemWhetherItFiredAndWhatCameClosest)
{
    TempDir dir;
    // The shortened text no longer equals "Contents", so neither link can start an item. Both fail
    // on the sub-item alone, and the expected summary names the earlier one.
    const QString rule = dir.writeText(QStringLiteral("Step.ini"),
                                       QString(kRule).replace(u"PrevText=Contents"_qs, u"PrevText=Content"_qs));
    auto parser = makeParser(rule);
    TyaRuleTrace trace;
    parser->SetEvalRecorder(&trace);
    parser->RuleMaster()->Init();
    parser->ParseString(kPage, kPageUrl);
    const QStringList lines = trace.Lines();
    EXPECT_TRUE(lines.contains(u"Start: fired 1 of 1 evaluations"_qs)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(u"ItemStart: never fired in 7 evaluations; closest at token 3 \"/a.html\" <a>: "
                               u"ElementName=a \u2713, [PrevCheck] \u2717 (PrevText=Content \u2717 (was: x))"_qs))
        << lines.join(u'\n').toStdString();
}

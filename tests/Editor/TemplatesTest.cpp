// The template every new rule package starts from finds what it is meant
// for: each of its steps, run over a fixture page it fits, gives results
// (links as a browser resolves them, titles with their references decoded).

#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/pagekinds/yParserClass.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "shared/TyaIniFile.h"

#include "QtPrinters.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Runs the steps of the new-package template through the real parsers and checks the links and
// titles they find. A step's RuleType picks the parser, which is given the rule set and the step
// name before its rule master is initialised, and then parses a stored page under a made-up
// address. The first test goes over the steps listed in the template, the second pins down the
// exact results of the Links step.
const QString kTemplates = QStringLiteral(TRAWLEX_SOURCE_DIR "/Editor/resources/Rules/Docs/templates");
const QString kPages = QStringLiteral(TRAWLEX_TEST_DATA "/editor/templates");

// Gives an empty string when the file can't be opened, so a missing page shows up as a parse
// without the expected results.
QString readPage(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(Templates, EveryStepOfTheNewPackageTemplateFindsSomething)
{
    const QString rules = kTemplates + QStringLiteral("/Rules.ini");
    const auto ini = TyaIniFile::open(rules);
    EXPECT_EQ(ini->readString(u"Options", u"StandardLinks"), QStringLiteral("1"));
    EXPECT_EQ(ini->readString(u"Options", u"DecodeEntities"), QStringLiteral("1"));
    const QStringList steps = ini->keyNames(u"Rules");
    ASSERT_FALSE(steps.isEmpty());
    for (const QString &step : steps) {
        SCOPED_TRACE(step.toStdString());
        // The page is found by the step's name, so a step added to the template needs a page of
        // that name here.
        const QString page = kPages + u'/' + step + QStringLiteral(".html");
        ASSERT_TRUE(QFileInfo::exists(page)) << "no fixture page for the step: " << page.toStdString();
        TyaStringItem source;
        source.Text = QStringLiteral("http://h.test/guide/index.html");
        // A step without a RuleType asks for kind -1 and not for some real kind by accident.
        auto parser = yParserClassOfKind(ini->readInteger(step, u"RuleType", -1))(&source);
        parser->SetTopRule(rules);
        parser->SetRuleName(step);
        parser->RuleMaster()->Init();
        ASSERT_TRUE(parser->RuleMaster()->UseRule());
        parser->ParseString(readPage(page), source.Text);
        const TyaStringList &results = *parser->ResultList();
        // Without this check an empty result list would pass, as the loop below would have nothing
        // to test.
        ASSERT_GT(results.Count(), 0);
        for (const auto &item : results) {
            EXPECT_TRUE(item->Text.startsWith(QStringLiteral("http://h.test/"))) << item->Text.toStdString();
            EXPECT_FALSE(item->Title.isEmpty()) << item->Text.toStdString();
        }
    }
}

TEST(Templates, TheLinkStepTakesLinksAndTitlesAsABrowserShowsThem)
{
    const QString rules = kTemplates + QStringLiteral("/Rules.ini");
    TyaStringItem source;
    source.Text = QStringLiteral("http://h.test/guide/index.html");
    auto parser = yParserClassOfKind(3)(&source);
    parser->SetTopRule(rules);
    parser->SetRuleName(QStringLiteral("Links"));
    parser->RuleMaster()->Init();
    parser->ParseString(readPage(kPages + QStringLiteral("/Links.html")), source.Text);
    QStringList got;
    // Joining address and title lets one comparison cover both, along with the order and number of
    // results.
    for (const auto &item : *parser->ResultList())
        got << item->Text + QStringLiteral(" | ") + item->Title;
    // The fragment #intro stays in the address. The space in "Unix Makefiles" is %20 in the link
    // but plain in the title, and the title's ampersand is decoded.
    EXPECT_EQ(got, QStringList({"http://h.test/guide/index.html | Home", "http://h.test/up.html | Up",
                                "http://h.test/guide/Preface.html | Preface",
                                "http://h.test/guide/ch01.html#intro | 1. Getting started & more",
                                "http://h.test/guide/ch02/Unix%20Makefiles.html | 2. Unix Makefiles"}));
}

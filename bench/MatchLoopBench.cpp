// The full match loop on the generated corpus: a page parser per page
// (rule loaded, tokenised, item machine at every text token, rule items
// evaluated, results post-processed), with a realistic URL rule and a
// realistic item rule. Bytes are the pages' UTF-8 size (ASCII corpus).
#include "bench/PageCorpus.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "core/pagekinds/TyaUrlParser.h"
#include "core/base/yHttpSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Links of the content area (after the navigation, before the footer)
// that lead to product or list pages, made absolute.
const char *kUrlRule = R"([Start]
ElementName=table
[End]
ElementName=div
AttriName=id
Text=footer
[ItemStart]
ElementName=a
AttriName=href
[ItemTextStart]
ElementName=a
AttriName=href
[TextGetEnd]
Value=1
[ItemTextValue]
GetText=trim
[ResultCheck]
1=or=1
2=contains=.htm,0,1
3=contains=product.php,0,1
Unique=1
)";

// One item per table cell with a link: the link is the text, the price
// the title; a cell ends at </td>.
const char *kItemRule = R"([Start]
Sub1=Body
[Body]
ElementName=body
[End]
ElementName=div
AttriName=id
Text=footer
[ItemStart]
ElementName=td
AttriName=class
Text=c,2
[ItemTextStart]
ElementName=a
AttriName=href
[ItemTextEnd]
AttriName=href,0,1
[ItemTitleStart]
ElementName=b
PrevText=$,2,0,1
[ItemTitleEnd]
ElementName=span
Element=td,0,0,1
[TextSepStr]
Value=|
[ElementEnd-td]
Name=ItemEnd
Value=1
[ItemCheck]
CheckValue=Text
CheckTextProc=CheckUrl
Text=,4,1
)";

using bench::corpus;
using bench::corpusBytes;

QString writeRule(const QTemporaryDir &dir, const char *name, const char *text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// debugLines: as the rule editor's library runs a parser (every debug line
// built for its log hook); off: as the main program runs it (no hook, lines
// of DebugMode only).
template <class Parser>
void runMatchLoop(benchmark::State &state, const char *rule, bool debugLines)
{
    QTemporaryDir dir;
    const QString ruleFile = writeRule(dir, "Step.ini", rule);
    const qint64 bytes = corpusBytes();
    TyaStringItem source;
    source.Text = QStringLiteral("http://www.example.com/list/camera-1.htm");
    source.Title = QStringLiteral("Cameras");
    qint64 results = 0;
    for (auto _ : state) {
        for (const QString &page : corpus()) {
            auto parser = TyaCustomHtmlParser::Make<Parser>(&source);
            parser->SetDebugLines(debugLines);
            parser->SetRuleFile(ruleFile);
            parser->RuleMaster()->Init();
            parser->ParseString(page, source.Text);
            results += parser->ResultList()->Count();
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["results_per_pass"] = double(results) / double(state.iterations());
}

void BM_MatchLoopUrlRule(benchmark::State &state)
{
    runMatchLoop<TyaUrlParser>(state, kUrlRule, yGetDebugMode());
}
BENCHMARK(BM_MatchLoopUrlRule)->Unit(benchmark::kMillisecond);

void BM_MatchLoopItemRule(benchmark::State &state)
{
    runMatchLoop<TyaCustomResultParser>(state, kItemRule, yGetDebugMode());
}
BENCHMARK(BM_MatchLoopItemRule)->Unit(benchmark::kMillisecond);

void BM_MatchLoopItemRuleDebugLines(benchmark::State &state)
{
    runMatchLoop<TyaCustomResultParser>(state, kItemRule, true);
}
BENCHMARK(BM_MatchLoopItemRuleDebugLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

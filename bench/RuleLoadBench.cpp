// Loading a rule file with many sections: the first read of the file (parse,
// rule items split, sorted once) and a page's load of an unchanged file
// (the shared model taken again). Both must grow linearly with the sections.
#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/rules/TyaRuleFileModel.h"
#include "shared/TyaIniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString writeRule(const QTemporaryDir &dir, int sections)
{
    QString text = QStringLiteral("[Start]\nValue=1\n[ItemStart]\nSub1=Field0\n");
    for (int i = 0; i < sections; ++i)
        text += QStringLiteral("[Field%1]\nOr=0\nElementName=td\nAttriName=class\nText=f%1,4\n").arg(i);
    const QString path = dir.filePath(QStringLiteral("Big.ini"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

void loadRule(benchmark::State &state, bool firstRead)
{
    QTemporaryDir dir;
    const QString rule = writeRule(dir, int(state.range(0)));
    for (auto _ : state) {
        if (firstRead) {
            TyaIniFile::clearCache();
            TyaRuleFileModel::ClearCache();
        }
        auto parser = TyaCustomHtmlParser::Make<TyaCustomResultParser>();
        parser->SetRuleFile(rule);
        parser->RuleMaster()->Init();
        benchmark::DoNotOptimize(parser->RuleMaster()->RuleItems()->Count());
    }
    state.SetComplexityN(state.range(0));
}

void BM_RuleFirstRead(benchmark::State &state) { loadRule(state, true); }
void BM_RulePageLoad(benchmark::State &state) { loadRule(state, false); }

} // namespace

BENCHMARK(BM_RuleFirstRead)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RulePageLoad)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();

// Saving and reading a big project (binary and XML): N downloads and two
// steps of N items each, the size a long harvesting job reaches.
#include "Main/app/TyaFileController.h"

#include "core/download/TyaDownloadController.h"
#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/schedule/TyaScheduleController.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A complete project without a window. The file controller is given the addresses of the
// neighbouring members, so a Project must stay where it was built. It is declared last and
// therefore destroyed first, while the objects it was attached to still exist.
struct Project {
    QStringList starts, results;
    TyaDownloadController downloads;
    TyaMainParserController parser;
    TyaScheduleController schedule;
    TyaFileController file;

    explicit Project(const QString &rules)
    {
        file.StartUrls = TyaProjectLines::Of(&starts);
        file.ResultList = TyaProjectLines::Of(&results);
        file.Attach(parser, downloads);
        file.ScheduleController = &schedule;
        file.RuleFile = rules;
        // Set in the constructor, so the helper has its rule file before fill() asks it for the
        // controllers of steps 0 and 1.
        parser.CtrlsHelper()->SetRuleFile(rules);
    }
    // Adds n downloads, n result lines and n items to each of two steps: n = 10000 gives 10000,
    // 10000 and 20000 entries. The start list stays empty.
    void fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            TyaDownloadItem *item = downloads.Helper().Items().AddItem();
            // Categories repeat after 50 while the product number does not, so item 51 is
            // category-1/product-51 and every URL is different.
            item->SetUrl(QStringLiteral("https://files.example.com/category-%1/product-%2/manual.pdf").arg(i % 50).arg(i));
            item->FFileName = QStringLiteral("/home/user/Output/Shop/product-%1-manual.pdf").arg(i);
            item->FReferer = QStringLiteral("https://shop.example.com/product-%1.html").arg(i);
            item->FFileSize = 1234567 + i;
            item->FState = ypsFinished;
            // One arg() call replaces both %1 marks, so the line and its link carry the same
            // number.
            results << QStringLiteral("Result line %1 | https://shop.example.com/product-%1.html").arg(i);
            for (int step = 0; step < 2; ++step)
                parser.CtrlsHelper()->Controller(step)->GetList()->Add(
                    QStringLiteral("https://shop.example.com/list-%1/page-%2.html").arg(step).arg(i),
                    QStringLiteral("Title %1").arg(i));
        }
    }
};

// One temporary directory for the whole run, holding the rules and the project files; it is
// removed when the program ends.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString rules()
{
    // The lambda runs on the first call only. The QFile closes at its end, so the text is on disk
    // before any project gets the path.
    static const QString file = [] {
        const QString path = folder().filePath(QStringLiteral("Rules.ini"));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("[Rules]\nLists=a.ini\nItems=b.ini\n");
        return path;
    }();
    return file;
}

// Building and filling the project stay outside the loop, so only Write() is timed. The suffix is
// the only difference between the two registered variants.
void BM_SaveProject(benchmark::State &state, const char *suffix)
{
    Project project(rules());
    project.fill(int(state.range(0)));
    const QString file = folder().filePath(QStringLiteral("save.") + QLatin1String(suffix));
    project.file.SetFileName(file);
    for (auto _ : state)
        if (!project.file.Write())
            state.SkipWithError("write failed");
    state.counters["bytes"] = double(QFileInfo(file).size());
}

void BM_ReadProject(benchmark::State &state, const char *suffix)
{
    const QString file = folder().filePath(QStringLiteral("read.") + QLatin1String(suffix));
    {
        // The inner block destroys the source project before timing starts, so only the project
        // being read occupies memory.
        Project source(rules());
        source.fill(int(state.range(0)));
        source.file.SetFileName(file);
        source.file.Write();
    }
    Project project(rules());
    project.file.SetFileName(file);
    // All passes read into the same project, so from the second on the time includes whatever
    // Read() does with the previous content.
    for (auto _ : state)
        if (!project.file.Read())
            state.SkipWithError("read failed");
}

} // namespace

// Each variant runs with 10000 and with 100000 downloads; the number reaches the function as
// state.range(0).
BENCHMARK_CAPTURE(BM_SaveProject, trw, "trw")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveProject, trwx, "trwx")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadProject, trw, "trw")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadProject, trwx, "trwx")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Written out instead of using BENCHMARK_MAIN, whose main would create no application object. The
// object lives until all benchmarks have finished.
int main(int argc, char **argv)
{
    // The controllers' hand-overs need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

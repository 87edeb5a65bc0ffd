// The main window with a big download list: 100 000 items, 20 of them
// downloading from a local nginx (scripts/bench gui starts it and passes its
// address in BENCH_GUI_URL). Measures one repaint tick of the list, the
// refill and sort of the whole list, the longest stall of the window's event
// loop while the downloads run and while the project is saved, and the
// memory per 1000 items.
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "Main/models/TyaDownloadListModel.h"
#include "Main/app/TyaFileController.h"
#include "Main/app/TyaProjectAutoSave.h"
#include "Main/forms/TyaFileCommands.h"
#include "core/download/TyaDownloadController.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kItems = 100000;

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// This thread's time on a CPU and time waiting for one (nanoseconds), from
// the scheduler: on a busy machine a gap between two timer ticks may be the
// machine's doing, not the window's.
struct SchedTimes {
    qint64 running = 0;
    qint64 waiting = 0;
};

SchedTimes schedTimes()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    SchedTimes t;
    if (!stat.open(QIODevice::ReadOnly))
        return t;
    const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
    if (fields.size() >= 2) {
        t.running = fields[0].toLongLong();
        t.waiting = fields[1].toLongLong();
    }
    return t;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;
    double kibPer1000 = 0;
    QString base;

    Setup()
    {
        base = qEnvironmentVariable("BENCH_GUI_URL");
        ySetAppDir(dir.path());
        QFile settings(dir.filePath(QStringLiteral("settings.ini")));
        settings.open(QIODevice::WriteOnly);
        settings.write(QStringLiteral("[Default]\nSaveWindowState=0\nOutputPath=%1/out\nRepaintInterval=100\n")
                           .arg(dir.path())
                           .toUtf8());
        settings.close();
        *yGetSysSettings() = TyaSysSettings();
        window = std::make_unique<TfrmMain>(false, dir.filePath(QStringLiteral("bench.trw")));
        window->SetConfirmExit(false);
        window->resize(1280, 760);
        window->show();
        spin(300);

        // The items: each URL a file of the local server (unique by query).
        TyaDownloadController *controller = window->DownloadController();
        const long before = residentKiB();
        controller->BeginUpdate();
        for (int i = 0; i < kItems; ++i) {
            const QString url = QStringLiteral("%1/f%2.bin?n=%3").arg(base).arg(i % 50).arg(i);
            controller->AddTask(url, QString(), ypsNone, QString(), QString(), false);
        }
        controller->EndUpdate();
        window->AppendDownloads();
        spin(100);
        kibPer1000 = double(residentKiB() - before) / (kItems / 1000.0);
    }

    void startDownloads()
    {
        if (base.isEmpty() || window->States().testFlag(ytsDownloading))
            return;
        window->FileController()->DownloadThreadCount = 20;
        window->Run().StartDownloads(ydmNormal);
        // Let the first 20 get going.
        spin(2000);
    }
};

Setup &setup()
{
    static Setup instance;
    return instance;
}

// One repaint tick: the visible rows of the list drawn from their items.
void BM_RepaintTick(benchmark::State &state)
{
    Setup &s = setup();
    s.startDownloads();
    QWidget *viewport = s.window->DownloadView()->viewport();
    for (auto _ : state) {
        viewport->repaint();
    }
    state.counters["items"] = s.window->DownloadModel()->rowCount();
    state.counters["running"] = s.window->DownloadController()->Helper().DownloadingCount();
}
BENCHMARK(BM_RepaintTick)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Focusing another category node: the list filled again from 100 000 items.
void BM_RefillList(benchmark::State &state)
{
    Setup &s = setup();
    TyaDownloadListModel *model = s.window->DownloadModel();
    for (auto _ : state)
        model->Refill(model->Filter());
}
BENCHMARK(BM_RefillList)->Unit(benchmark::kMillisecond);

// A click on the URL header: 100 000 rows sorted.
void BM_SortByUrl(benchmark::State &state)
{
    Setup &s = setup();
    QTreeView *view = s.window->DownloadView();
    bool descending = false;
    for (auto _ : state) {
        view->sortByColumn(TyaDownloadListModel::colUrl, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}
BENCHMARK(BM_SortByUrl)->Unit(benchmark::kMillisecond);

// The window's event loop for 10 seconds while 20 downloads run: the
// longest time a 1 ms timer waited beyond its interval. max_stall_ms is that
// gap as measured; own_stall_ms leaves out the time the thread waited for a
// CPU (other processes' doing on a shared machine) and is the window's own
// stall: its work plus any wait on a lock. Also the memory per 1000 items.
void BM_EventLoopWhileDownloading(benchmark::State &state)
{
    Setup &s = setup();
    s.startDownloads();
    double worstMs = 0;
    double worstOwnMs = 0;
    int finished = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        SchedTimes lastSched = schedTimes();
        qint64 worst = 0;
        qint64 worstOwn = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const SchedTimes sched = schedTimes();
            const qint64 gap = now - last;
            worst = std::max(worst, gap);
            worstOwn = std::max(worstOwn, gap - (sched.waiting - lastSched.waiting));
            if (qEnvironmentVariableIsSet("BENCH_GUI_TRACE") && gap > 15000000)
                std::fprintf(stderr, "gap %.1f ms: running %.1f ms, waiting for a CPU %.1f ms\n", gap / 1e6,
                             (sched.running - lastSched.running) / 1e6, (sched.waiting - lastSched.waiting) / 1e6);
            last = now;
            lastSched = sched;
        });
        const int endedBefore = s.window->DownloadController()->Helper().EndCount();
        probe.start();
        spin(10000);
        probe.stop();
        worstMs = std::max(worstMs, (worst - 1000000) / 1e6);
        worstOwnMs = std::max(worstOwnMs, (worstOwn - 1000000) / 1e6);
        finished += s.window->DownloadController()->Helper().EndCount() - endedBefore;
    }
    state.counters["max_stall_ms"] = worstMs;
    state.counters["own_stall_ms"] = worstOwnMs;
    state.counters["KiB_per_1000_items"] = s.kibPer1000;
    state.counters["running"] = s.window->DownloadController()->Helper().DownloadingCount();
    state.counters["finished_in_run"] = finished;
}
BENCHMARK(BM_EventLoopWhileDownloading)->Unit(benchmark::kSecond)->Iterations(1);

// A save of the project with its 100 000 downloads while they run: the
// longest time a 1 ms timer waited beyond its interval from the moment the
// save is asked for until the file is written (the copy of the project is
// taken on the window's thread, the encoding and writing on another).
// save_ms is how long the whole save took, MB the size of the file.
void BM_EventLoopDuringSave(benchmark::State &state)
{
    Setup &s = setup();
    s.startDownloads();
    double worstMs = 0;
    double worstOwnMs = 0;
    double saveMs = 0;
    TyaProjectAutoSave &saver = s.window->Files().AutoSaver();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        SchedTimes lastSched = schedTimes();
        qint64 worst = 0;
        qint64 worstOwn = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const SchedTimes sched = schedTimes();
            const qint64 gap = now - last;
            worst = std::max(worst, gap);
            worstOwn = std::max(worstOwn, gap - (sched.waiting - lastSched.waiting));
            last = now;
            lastSched = sched;
        });
        probe.start();
        spin(50);
        const int before = saver.Saved();
        QElapsedTimer took;
        took.start();
        QTimer::singleShot(0, [&] { s.window->Files().SaveAsItGoes(); });
        while (saver.Saved() == before && took.elapsed() < 60000)
            spin(1);
        saveMs = std::max(saveMs, double(took.nsecsElapsed()) / 1e6);
        spin(50);
        probe.stop();
        worstMs = std::max(worstMs, (worst - 1000000) / 1e6);
        worstOwnMs = std::max(worstOwnMs, (worstOwn - 1000000) / 1e6);
    }
    state.counters["max_stall_ms"] = worstMs;
    state.counters["own_stall_ms"] = worstOwnMs;
    state.counters["save_ms"] = saveMs;
    state.counters["MB"] = double(QFileInfo(s.window->FileController()->FileName()).size()) / 1e6;
    state.counters["downloads"] = s.window->DownloadController()->DownloadItemCount();
}
BENCHMARK(BM_EventLoopDuringSave)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_GUI_URL"))
        std::fprintf(stderr, "MainWindowBench: BENCH_GUI_URL not set; nothing is downloaded (use scripts/bench gui)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup().window->DownloadController()->Stop();
    setup().window.reset();
    return 0;
}

// What fetching one local 30 KB page costs on one thread: a plain GET, and
// the engine's default fetch (cookie visit, Referer, HEAD check).
#include "core/net/TyaProxyManager.h"
#include "core/net/yPageFetch.h"
#include "shared/yAppPaths.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QTemporaryDir>

#include <thread>

namespace {

// An HTTP server on its own thread, together with the program state a fetch needs: the application
// folder points at a temporary directory and the proxy manager is switched off. The destructor
// undoes the folder setting but leaves the proxy manager off.
class LocalSite
{
public:
    LocalSite()
    {
        std::string page = "<html><head><title>t</title></head><body>\n";
        while (page.size() < 30 * 1024)
            page += "<p><a href=\"/item/1\">An item with a title</a> and some text around it.</p>\n";
        page += "</body></html>\n";
        // A high limit keeps the server from closing a reused connection after a few requests,
        // which would mix reconnects into the timing.
        m_server.set_keep_alive_max_count(1000000);
        m_server.set_tcp_nodelay(true);
        m_server.Get("/", [](const httplib::Request &, httplib::Response &res) { res.set_content("root", "text/html"); });
        // The page is captured by value because the handler runs long after the constructor's
        // local string is gone.
        m_server.Get("/page.html", [page](const httplib::Request &, httplib::Response &res) {
            res.set_content(page, "text/html");
        });
        // Binding happens here, before the thread starts, so m_port is already set when url() is
        // called.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ySetAppDir(m_dir.path());
        yGetProxyManager()->SetEnabled(false);
    }
    ~LocalSite()
    {
        // stop() makes listen_after_bind return, which lets join() finish. The folder setting is
        // reset before the members, and with them the temporary directory, are destroyed.
        m_server.stop();
        m_thread.join();
        ySetAppDir(QString());
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/page.html").arg(m_port); }

private:
    QTemporaryDir m_dir;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

LocalSite &site()
{
    // Both benchmarks share this server; it starts on the first call, ahead of the timed loop.
    static LocalSite s;
    return s;
}

void BM_GetHtmlPlain(benchmark::State &state)
{
    const QString url = site().url();
    for (auto _ : state)
        benchmark::DoNotOptimize(yGetHtml(url, false, false, 0, false, true));
    state.counters["fetches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used because the fetching thread also waits for the server thread, which its
// own CPU time would not show.
BENCHMARK(BM_GetHtmlPlain)->UseRealTime();

void BM_GetHtmlEngineDefault(benchmark::State &state)
{
    const QString url = site().url();
    for (auto _ : state)
        benchmark::DoNotOptimize(yGetHtml(url, true, true, 3, true, true));
    state.counters["fetches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetHtmlEngineDefault)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

#pragma once
// Helpers of the run tests: a site served from a folder on 127.0.0.1 with
// scripted faults (a status for a path, slow paths) and a count of pages in
// flight, waiting on the real event loop, and a recorder of what a run
// reports.

#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "core/run/TyaParserHelper.h"
#include "core/run/TyaParserThread.h"
#include "core/base/TyaWorkerPool.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>

namespace runtest {

inline const QString kDemoRules = QStringLiteral(TRAWLEX_SOURCE_DIR "/examples/Rules/Demo/Rules.ini");
inline const QString kDemoSite = QStringLiteral(TRAWLEX_SOURCE_DIR "/examples/demo-site");

// Runs the event loop until pred holds or ms have passed.
inline bool waitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets the event loop run for ms.
inline void spin(int ms)
{
    waitFor([] { return false; }, ms);
}

// Files of a folder served on 127.0.0.1.
class SiteServer
{
public:
    explicit SiteServer(const QString &root) : m_root(root)
    {
        // Parser threads keep their connections open between pages: enough
        // server threads that idle connections never hold a request up.
        m_server.http().new_task_queue = [] { return new httplib::ThreadPool(64); };
        m_server.http().Get(R"(/.*)", [this](const httplib::Request &req, httplib::Response &res) {
            serve(req, res);
        });
        // As a static file server answers the login POST of a download
        // with a site login.
        m_server.http().Post(R"(/.*)", [](const httplib::Request &, httplib::Response &res) { res.status = 405; });
    }

    // The idle parser threads end first, closing the connections they kept,
    // so the server does not wait for them to time out.
    ~SiteServer() { TyaWorkerPool::Instance().Shutdown(2000); }

    bool start() { return m_server.start(); }
    QString url(const QString &path) const { return m_server.url(path); }

    // Answers status (with a short page) for the path.
    void failWith(const QString &path, int status)
    {
        std::lock_guard lock(m_lock);
        m_status[path] = status;
    }
    // Paths starting with prefix are answered after ms.
    void slowDown(const QString &prefix, int ms)
    {
        std::lock_guard lock(m_lock);
        m_slow[prefix] = ms;
    }
    int count(const QString &path) const { return m_server.count(QStringLiteral("GET"), path); }
    int requestCount() const { return int(m_server.requests().size()); }
    // The most GET requests that were being answered at the same time.
    int maxInFlight() const { return m_maxInFlight.load(); }
    QStringList paths() const
    {
        QStringList out;
        for (const auto &seen : m_server.requests())
            out << seen.path;
        return out;
    }

private:
    void serve(const httplib::Request &req, httplib::Response &res)
    {
        const int now = ++m_inFlight;
        int seen = m_maxInFlight.load();
        while (now > seen && !m_maxInFlight.compare_exchange_weak(seen, now)) {
        }
        const QString path = QString::fromStdString(req.path);
        int status = 0;
        int delay = 0;
        {
            std::lock_guard lock(m_lock);
            status = m_status.value(path, 0);
            for (auto it = m_slow.cbegin(); it != m_slow.cend(); ++it)
                if (path.startsWith(it.key()))
                    delay = qMax(delay, it.value());
        }
        if (delay > 0)
            m_server.stall(delay);
        if (status) {
            res.status = status;
            res.set_content("<html><body>scripted failure</body></html>", "text/html");
        } else {
            QFile file(m_root + (path.endsWith(u'/') ? path + QStringLiteral("index.html") : path));
            if (!path.contains(QStringLiteral("..")) && file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                const char *type = path.endsWith(QStringLiteral(".html")) || path.endsWith(u'/')
                                       ? "text/html; charset=utf-8"
                                       : "application/octet-stream";
                res.set_content(bytes.constData(), size_t(bytes.size()), type);
            } else {
                res.status = 404;
                res.set_content("<html><body>not found</body></html>", "text/html");
            }
        }
        --m_inFlight;
    }

    QString m_root;
    TestHttpServer m_server;
    mutable std::mutex m_lock;
    QHash<QString, int> m_status;
    QHash<QString, int> m_slow;
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_maxInFlight{0};
};

// What a whole run reports through its main parser controller.
struct RunRecorder {
    explicit RunRecorder(TyaMainParserController &main) : controller(main)
    {
        main.OnComplete = [this](TyaCustomParserController *step, TyaStringItem *) {
            if (!step)
                ++runCompletions;
        };
        main.OnItemStateChanged = [this](TyaCustomParserController *step, TyaStringItem *item) {
            if (onState)
                onState(step, item);
        };
        main.CtrlsHelper()->OnWrite = [this](TyaStringList *list) {
            ++writes;
            for (const auto &item : *list)
                output << item->Text;
            if (onWrite)
                onWrite(list);
        };
    }

    bool waitDone(int ms = 20000)
    {
        return waitFor([this] { return controller.GetDone(); }, ms);
    }

    TyaMainParserController &controller;
    int runCompletions = 0;
    int writes = 0;
    QStringList output;
    std::function<void(TyaStringList *)> onWrite;
    std::function<void(TyaCustomParserController *, TyaStringItem *)> onState;
};

// The states of a step's work list, as "text=state" for failures and counts.
inline QHash<int, int> stateCounts(const TyaCustomParserController &step)
{
    QHash<int, int> counts;
    for (const auto &item : *step.GetList())
        ++counts[item->ItemState()];
    return counts;
}

inline QString readText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QStringList readLines(const QString &file)
{
    QStringList lines = readText(file).split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// Waits for every parser thread of the process to end (a test must not
// leave one behind for the next).
inline bool allThreadsEnded(int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (TyaParserThread::LiveCount() > 0) {
        if (clock.elapsed() > ms)
            return false;
        // Threads waiting for a hand-over need the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        TyaParserThread::WaitForAll(5);
    }
    return true;
}

} // namespace runtest

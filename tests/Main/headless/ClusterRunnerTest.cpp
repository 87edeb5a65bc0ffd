// One job on several machines: trawlex-run workers sharing a job through a
// real redis-server started by the test, over the demo shop served by the
// test. Three workers give the single-machine results; a worker killed in
// the middle loses nothing and doubles nothing; a host's page cap and a
// busy answer's Retry-After hold across workers; a Redis restart is ridden
// out, a Redis that lost the job stops the workers with a message; results
// into the job's database; files fetched while the walk goes on; failed
// pages read again.

#include "PostgresFixture.h"
#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "RunnerProcess.h"
#include "TempDir.h"
#include "TestPorts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSet>
#include <QSysInfo>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace runtest;

namespace {

// Debian's redis-server on a free loopback port, its data in a private
// folder (append-only file on, no snapshots), stopped at the end.
class RedisServer
{
public:
    explicit RedisServer(const QString &dir) : m_dir(dir) {}
    ~RedisServer() { stop(); }

    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("redis-server")).isEmpty())
            return false;
        // A free port can be taken by another test's server before Redis
        // binds it: the port must answer PING, else (first start) another.
        const bool choose = !m_port;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (choose)
                m_port = freeLoopbackPort();
            if (startOnce())
                return true;
            stop();
            if (!choose)
                return false;
        }
        return false;
    }
    // SIGTERM: Redis writes what it holds and ends.
    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(10000))
            m_process->kill();
        m_process->waitForFinished(2000);
        m_process.reset();
    }
    void wipe() { QDir(m_dir).removeRecursively(); }
    // What redis-cli answers to a command (empty without redis-cli).
    QString cli(const QStringList &command) const
    {
        QProcess p;
        p.start(QStringLiteral("redis-cli"), QStringList{"-p", QString::number(m_port)} + command);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString url() const { return QStringLiteral("redis://127.0.0.1:%1/0").arg(m_port); }

private:
    bool startOnce()
    {
        QDir().mkpath(m_dir);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(QStringLiteral("redis-server"),
                         {"--port", QString::number(m_port), "--bind", "127.0.0.1", "--dir", m_dir, "--save", "",
                          "--appendonly", "yes", "--appendfsync", "always", "--protected-mode", "no"});
        if (!m_process->waitForStarted(5000) || !waitForLoopbackPort(m_port, 10000))
            return false;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(m_port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::send(fd, "PING\r\n", 6, 0) == 6) {
            char buffer[64];
            ssize_t n = 0;
            while (!answer.contains('\n') && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, qsizetype(n));
        }
        ::close(fd);
        return answer.startsWith("+PONG") && m_process->state() == QProcess::Running;
    }

    QString m_dir;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

struct Job {
    RedisServer &redis;
    QString name = QStringLiteral("shop");

    QStringList args(QStringList more) const { return QStringList{"--cluster", redis.url(), "--job", name} + more; }
    Outcome init(const QString &start, QStringList more = {}) const
    {
        // Few threads: the test's server gives each connection a thread.
        return run(args(QStringList{"--job-init", "--rules", kDemoRules, "--url", start, "--threads", "2"} + more),
                   30000);
    }
    std::unique_ptr<QProcess> worker(const QString &output, QStringList more = {}) const
    {
        auto p = std::make_unique<QProcess>();
        p->start(runner(), args(QStringList{"--output", output} + more));
        p->waitForStarted(5000);
        return p;
    }
    // n workers with the output folders w0, w1, ... below base.
    std::vector<std::unique_ptr<QProcess>> workers(const QString &base, int n, const QStringList &more = {}) const
    {
        std::vector<std::unique_ptr<QProcess>> started;
        for (int i = 0; i < n; ++i)
            started.push_back(worker(base + QStringLiteral("w%1").arg(i), more));
        return started;
    }
    int status(QString *out = nullptr) const
    {
        const Outcome o = run(args({"--job-status"}), 30000);
        if (out)
            *out = o.out;
        return o.code;
    }
};

// Every CSV file of a folder as its sorted lines.
QHash<QString, QStringList> sortedCsv(const QString &folder)
{
    QHash<QString, QStringList> out;
    for (const QString &name : QDir(folder).entryList({"*.csv"}, QDir::Files)) {
        QStringList lines = readLines(folder + u'/' + name);
        lines.sort();
        out.insert(name, lines);
    }
    return out;
}

QHash<QString, QStringList> singleMachine(const QString &start, const QString &output)
{
    const Outcome o = run({"--rules", kDemoRules, "--url", start, "--output", output, "--no-downloads"});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    return sortedCsv(output);
}

// One number a query answers (-1 when it fails).
long long pgNumber(const QString &url, const QString &sql)
{
    PGconn *conn = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    long long n = -1;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
        n = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
    else if (PQresultStatus(result) != PGRES_COMMAND_OK)
        ADD_FAILURE() << PQerrorMessage(conn) << " in " << sql.toStdString();
    PQclear(result);
    PQfinish(conn);
    return n;
}

// The demo shop's file at path ("/" is its index), as the scripted servers
// answer what they do not script.
void serveDemoFile(const QString &path, httplib::Response &res)
{
    QFile file(kDemoSite + (path.endsWith(u'/') ? path + QStringLiteral("index.html") : path));
    if (path.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    const QByteArray bytes = file.readAll();
    res.set_content(bytes.constData(), size_t(bytes.size()), "text/html; charset=utf-8");
}

int pagesRead(const Job &job)
{
    QString out;
    job.status(&out);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("pages read (\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool allEnded(std::vector<std::unique_ptr<QProcess>> &workers, int ms)
{
    const bool ended = waitFor(
        [&] {
            for (const auto &w : workers)
                if (w->state() != QProcess::NotRunning)
                    return false;
            return true;
        },
        ms);
    if (!ended)
        for (const auto &w : workers) {
            std::fprintf(stderr, "worker still running: %s\n%s\n", w->readAllStandardOutput().constData(),
                         w->readAllStandardError().constData());
            w->kill();
            w->waitForFinished(5000);
        }
    return ended;
}

} // namespace

TEST(ClusterRunner, ThreeWorkersGiveTheSingleMachineResults)
{
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    const QString start = site.url("/index.html");
    const auto expected = singleMachine(start, tmp.path() + "single");

    ASSERT_EQ(job.init(start).code, 0);
    // Loading it twice is refused; the job stays as it is.
    EXPECT_EQ(job.init(start).code, 2);
    auto workers = job.workers(tmp.path(), 3);
    const bool ended = allEnded(workers, 120000);
    QString status;
    job.status(&status);
    ASSERT_TRUE(ended) << status.toStdString();
    int pages = 0;
    for (const auto &w : workers) {
        EXPECT_EQ(w->exitCode(), 0);
        const QString out = QString::fromUtf8(w->readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Job done: (\\d+) pages")).match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        EXPECT_GT(m.captured(1).toInt(), 0) << "every worker took part";
        pages += m.captured(1).toInt();
    }
    EXPECT_EQ(pages, 225);
    // Each manual went to the folder of the worker that fetched it, once.
    int manuals = 0;
    for (int i = 0; i < 3; ++i)
        manuals += int(QDir(tmp.path() + QStringLiteral("w%1").arg(i)).entryList({"*-manual.txt"}, QDir::Files).size());
    EXPECT_EQ(manuals, 8);
    EXPECT_EQ(job.status(&status), 0);
    EXPECT_TRUE(status.contains("Job shop: done")) << status.toStdString();
    EXPECT_TRUE(status.contains("pages read 225, failed 0")) << status.toStdString();

    const Outcome collected = run(job.args({"--collect", tmp.path() + "collected"}), 30000);
    ASSERT_EQ(collected.code, 0) << collected.err.toStdString();
    EXPECT_EQ(sortedCsv(tmp.path() + "collected"), expected);
    // A second collect writes only what is new: nothing.
    ASSERT_EQ(run(job.args({"--collect", tmp.path() + "collected"}), 30000).code, 0);
    EXPECT_EQ(sortedCsv(tmp.path() + "collected"), expected);
}

TEST(ClusterRunner, AKilledWorkerLosesNoPageAndDoublesNoResult)
{
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    const QString start = site.url("/index.html");
    const auto expected = singleMachine(start, tmp.path() + "single");
    site.slowDown("/item/", 40);

    qputenv("TRAWLEX_CLUSTER_LEASE_MS", "2000");
    ASSERT_EQ(job.init(start).code, 0);
    qunsetenv("TRAWLEX_CLUSTER_LEASE_MS");
    auto workers = job.workers(tmp.path(), 3);
    ASSERT_TRUE(waitFor([&] { return pagesRead(job) >= 60; }, 60000));
    // One is killed, one stopped with Ctrl+C: the third finishes the job.
    ::kill(pid_t(workers[0]->processId()), SIGKILL);
    ::kill(pid_t(workers[1]->processId()), SIGINT);
    ASSERT_TRUE(allEnded(workers, 120000));
    EXPECT_EQ(workers[1]->exitCode(), 130);
    EXPECT_TRUE(workers[1]->readAllStandardOutput().contains("the job goes on with the other workers"));
    EXPECT_EQ(workers[2]->exitCode(), 0);
    EXPECT_EQ(pagesRead(job), 225);

    ASSERT_EQ(run(job.args({"--collect", tmp.path() + "collected"}), 30000).code, 0);
    EXPECT_EQ(sortedCsv(tmp.path() + "collected"), expected);
}

// Pages that wait longer than a lease on a live worker (here: for the
// host's delay, shared by all workers) keep their leases: nothing is read
// twice.
TEST(ClusterRunner, ALiveWorkerKeepsTheLeasesOfPagesThatWait)
{
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    qputenv("TRAWLEX_CLUSTER_LEASE_MS", "250");
    ASSERT_EQ(job.init(site.url("/index.html"), {"--no-downloads", "--delay", "20"}).code, 0);
    qunsetenv("TRAWLEX_CLUSTER_LEASE_MS");
    auto workers = job.workers(tmp.path(), 2);
    ASSERT_TRUE(allEnded(workers, 120000));
    for (const auto &w : workers) {
        EXPECT_EQ(w->exitCode(), 0);
        EXPECT_TRUE(w->readAllStandardOutput().contains(" 0 pages another worker finished first"));
    }
    EXPECT_EQ(pagesRead(job), 225);
    int itemRequests = 0;
    for (const QString &path : site.paths())
        itemRequests += path.startsWith(QLatin1String("/item/")) ? 1 : 0;
    EXPECT_EQ(itemRequests, 200);
}

TEST(ClusterRunner, APerHostCapHoldsAcrossWorkers)
{
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    site.slowDown("/", 15);
    // Pages and files alike.
    ASSERT_EQ(job.init(site.url("/index.html")).code, 0);
    auto workers = job.workers(tmp.path(), 3, {"--per-host", "2"});
    ASSERT_TRUE(allEnded(workers, 120000));
    for (const auto &w : workers)
        EXPECT_EQ(w->exitCode(), 0);
    EXPECT_EQ(pagesRead(job), 225);
    EXPECT_EQ(site.maxInFlight(), 2);
    int files = 0;
    for (const QString &path : site.paths())
        files += path.startsWith(QLatin1String("/files/")) ? 1 : 0;
    EXPECT_GE(files, 8);
}

TEST(ClusterRunner, WorkersRideOutARedisRestartAndStopWhenTheJobIsLost)
{
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    const QString start = site.url("/index.html");
    const auto expected = singleMachine(start, tmp.path() + "single");
    site.slowDown("/item/", 40);

    // Restarted with its data: the job completes. Entries handed out
    // while the server went down come back after a short lease.
    qputenv("TRAWLEX_CLUSTER_LEASE_MS", "2000");
    ASSERT_EQ(job.init(start).code, 0);
    qunsetenv("TRAWLEX_CLUSTER_LEASE_MS");
    std::vector<std::unique_ptr<QProcess>> workers;
    workers.push_back(job.worker(tmp.path() + "w0"));
    workers.push_back(job.worker(tmp.path() + "w1"));
    ASSERT_TRUE(waitFor([&] { return pagesRead(job) >= 40; }, 60000));
    redis.stop();
    spin(1000);
    ASSERT_TRUE(redis.start());
    ASSERT_TRUE(allEnded(workers, 120000));
    for (const auto &w : workers)
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    EXPECT_EQ(pagesRead(job), 225);
    ASSERT_EQ(run(job.args({"--collect", tmp.path() + "collected"}), 30000).code, 0);
    EXPECT_EQ(sortedCsv(tmp.path() + "collected"), expected);

    // Restarted without it: the workers stop and say why.
    const Job lost{redis, QStringLiteral("lost")};
    ASSERT_EQ(lost.init(start).code, 0);
    workers.clear();
    workers.push_back(lost.worker(tmp.path() + "l0", {"--log", "-"}));
    ASSERT_TRUE(waitFor([&] { return pagesRead(lost) >= 20; }, 60000));
    redis.stop();
    redis.wipe();
    ASSERT_TRUE(redis.start());
    ASSERT_TRUE(allEnded(workers, 120000));
    EXPECT_EQ(workers[0]->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(workers[0]->readAllStandardError()).contains("is gone from Redis"));
}

// What the cluster commands refuse, before any page is read.
TEST(ClusterRunner, RefusesWhatItCannotRun)
{
    TempDir tmp;
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const QString url = QStringLiteral("http://127.0.0.1:1/index.html");
    struct Case {
        QStringList args;
        int code;
        const char *message;
    };
    const Case cases[] = {
        {{"--job-init", "--rules", kDemoRules, "--url", url}, 2, "--job-init needs --cluster and --job"},
        {{"--cluster", redis.url(), "--job", "j", "--fresh"}, 2, "--fresh is not an option of workers (--cluster)"},
        {{"--cluster", redis.url(), "--job", "j", "--job-init", "--collect", tmp.path()}, 2,
         "--job-init and --collect do not go together"},
        {{"--cluster", "http://127.0.0.1:1/0", "--job", "j", "--job-status"}, 2, "--cluster needs redis://HOST:PORT/DB"},
        {{"--cluster", redis.url(), "--job", "a:b", "--job-status"}, 2, "--job needs a name without blanks or colons"},
        {{"--cluster", redis.url(), "--job", "j", "--job-init", "--url", url}, 2, "--job-init needs --rules"},
        {{"--cluster", redis.url(), "--job", "j", "--job-init", "--rules", kDemoRules}, 2, "needs start URLs"},
        {{"--cluster", redis.url(), "--job", "j", "--job-status"}, 1, "no job j in"},
        {{"--cluster", redis.url(), "--job", "j", "--output", tmp.path() + "w", "--log", "-"}, 1, "no job j in"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome o = run(c.args, 30000);
        EXPECT_EQ(o.code, c.code);
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.message))) << o.err.toStdString();
    }
}

// Every worker writes its rows to the job's database as a single-machine
// run does, and acknowledges a page only once its rows are committed: a
// worker killed in the middle loses no row, and the keys make the pages
// read again give each row once.
TEST(ClusterRunner, WorkersWriteTheSingleMachineRowsToTheJobsDatabase)
{
    PostgresFixture pg;
    if (!pg.start())
        GTEST_SKIP() << "PostgreSQL could not start: " << pg.error().toStdString();
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    const QString start = site.url("/index.html");
    const Outcome single = run({"--rules", kDemoRules, "--url", start, "--output", tmp.path() + "single",
                                "--no-downloads", "--db", pg.url()});
    ASSERT_EQ(single.code, 0) << single.err.toStdString();
    ASSERT_EQ(pgNumber(pg.url(), "CREATE DATABASE cluster"), -1);
    const QString clusterDb = QStringLiteral("postgresql://trawlex:sekrit@127.0.0.1:%1/cluster").arg(pg.port());
    site.slowDown("/item/", 30);

    qputenv("TRAWLEX_CLUSTER_LEASE_MS", "2000");
    const Outcome init = job.init(start, {"--no-downloads", "--db", clusterDb});
    qunsetenv("TRAWLEX_CLUSTER_LEASE_MS");
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    // The password stays out of Redis (the server trusts the test's user).
    EXPECT_TRUE(init.out.contains("password is not kept in the job")) << init.out.toStdString();
    EXPECT_FALSE(redis.cli({"HGETALL", "trawlex:job:shop:meta"}).contains("sekrit"));
    auto workers = job.workers(tmp.path(), 3);
    ASSERT_TRUE(waitFor([&] { return pagesRead(job) >= 60; }, 60000));
    ASSERT_GT(workers[0]->processId(), 0) << workers[0]->readAllStandardError().toStdString();
    ::kill(pid_t(workers[0]->processId()), SIGKILL);
    ASSERT_TRUE(allEnded(workers, 120000));
    for (size_t i = 1; i < workers.size(); ++i) {
        EXPECT_EQ(workers[i]->exitCode(), 0);
        EXPECT_TRUE(workers[i]->readAllStandardOutput().contains("rows written"));
    }
    const QString cluster = QStringLiteral("postgresql://trawlex@127.0.0.1:%1/cluster").arg(pg.port());
    const QStringList tables = QDir(tmp.path() + "single").entryList({"*.csv"}, QDir::Files);
    ASSERT_EQ(tables.size(), 5);
    for (const QString &file : tables) {
        const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QFileInfo(file).completeBaseName());
        SCOPED_TRACE(count.toStdString());
        EXPECT_EQ(pgNumber(cluster, count), pgNumber(pg.url(), count));
    }
    EXPECT_EQ(pgNumber(cluster, "SELECT count(DISTINCT page_url) FROM products"), 200);
    // The results stream stays beside the database.
    ASSERT_EQ(run(job.args({"--collect", tmp.path() + "collected"}), 30000).code, 0);
    EXPECT_EQ(sortedCsv(tmp.path() + "collected"), sortedCsv(tmp.path() + "single"));
}

// Files are fetched while the walk goes on, each once across the workers,
// leased as pages are: the file a killed worker held is fetched whole by
// another. Each is listed with the worker that holds it.
TEST(ClusterRunner, FilesAreFetchedDuringTheWalkOnceAcrossWorkers)
{
    TempDir tmp;
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    site.slowDown("/item/", 60);
    site.slowDown("/files/", 1500);
    qputenv("TRAWLEX_CLUSTER_LEASE_MS", "2000");
    ASSERT_EQ(job.init(site.url("/index.html")).code, 0);
    qunsetenv("TRAWLEX_CLUSTER_LEASE_MS");
    auto workers = job.workers(tmp.path(), 3);
    auto nameOf = [](const QProcess &w) { return QSysInfo::machineHostName() + u'-' + QString::number(w.processId()); };
    // The first worker found holding a file is killed.
    qsizetype killed = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            const QString pending = redis.cli({"XPENDING", "trawlex:job:shop:dl", "workers", "-", "+", "20"});
            for (size_t i = 0; i < workers.size(); ++i)
                if (pending.contains(nameOf(*workers[i])))
                    killed = qsizetype(i);
            return killed >= 0;
        },
        60000));
    ::kill(pid_t(workers[size_t(killed)]->processId()), SIGKILL);
    ASSERT_TRUE(allEnded(workers, 120000));
    QStringList living;
    for (size_t i = 0; i < workers.size(); ++i)
        if (qsizetype(i) != killed) {
            EXPECT_EQ(workers[i]->exitCode(), 0);
            living << tmp.path() + QStringLiteral("w%1").arg(i);
        }
    // Downloads overlapped the walk.
    const QStringList paths = site.paths();
    qsizetype firstFile = -1, lastItem = -1;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (firstFile < 0 && paths[i].startsWith(QLatin1String("/files/")))
            firstFile = i;
        if (paths[i].startsWith(QLatin1String("/item/")))
            lastItem = i;
    }
    EXPECT_GE(firstFile, 0);
    EXPECT_LT(firstFile, lastItem);

    QString status;
    EXPECT_EQ(job.status(&status), 0);
    EXPECT_TRUE(status.contains("files found 8, fetched 8, failed 0")) << status.toStdString();
    ASSERT_EQ(run(job.args({"--collect", tmp.path() + "collected"}), 30000).code, 0);
    const QStringList listed = readLines(tmp.path() + "collected/downloads.tsv");
    ASSERT_EQ(listed.size(), 8);
    QSet<QString> files;
    for (const QString &line : listed) {
        SCOPED_TRACE(line.toStdString());
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3);
        const QString url = fields[0], worker = fields[1], file = fields[2];
        EXPECT_NE(worker, nameOf(*workers[size_t(killed)]));
        files << file;
        QFile fetched(file), original(kDemoSite + QUrl(url).path());
        ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(fetched.readAll(), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(original.readAll(), QCryptographicHash::Sha256));
    }
    // The living workers hold nothing beyond what is listed.
    for (const QString &folder : living)
        for (const QString &name : QDir(folder).entryList({"*-manual*"}, QDir::Files))
            EXPECT_TRUE(files.contains(folder + u'/' + name)) << name.toStdString();
}

// A busy answer's Retry-After holds for every worker: after the 429, no
// request reaches the host before the time it asked for.
TEST(ClusterRunner, RetryAfterHoldsAcrossWorkers)
{
    using Clock = std::chrono::steady_clock;
    TestHttpServer server;
    std::mutex lock;
    std::vector<Clock::time_point> arrivals;
    Clock::time_point busyAt;
    std::atomic<int> items{0};
    server.http().new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.http().Get(R"(/.*)", [&](const httplib::Request &req, httplib::Response &res) {
        const QString path = QString::fromStdString(req.path);
        {
            std::lock_guard guard(lock);
            arrivals.push_back(Clock::now());
        }
        // The 40th product page is answered once with "come back in 2 s".
        if (path.startsWith(QLatin1String("/item/")) && ++items == 40) {
            res.status = 429;
            res.set_header("Retry-After", "2");
            res.set_content("busy", "text/html");
            std::lock_guard guard(lock);
            busyAt = Clock::now();
            return;
        }
        serveDemoFile(path, res);
    });
    ASSERT_TRUE(server.start());
    TempDir tmp;
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    ASSERT_EQ(job.init(server.url("/index.html"), {"--no-downloads", "--retry-after"}).code, 0);
    // One page of the host at a time: what comes after the answer was sent after it.
    auto workers = job.workers(tmp.path(), 3, {"--per-host", "1"});
    ASSERT_TRUE(allEnded(workers, 120000));
    for (const auto &w : workers)
        EXPECT_EQ(w->exitCode(), 0);
    EXPECT_EQ(pagesRead(job), 225);
    std::lock_guard guard(lock);
    ASSERT_NE(busyAt, Clock::time_point());
    Clock::time_point next{};
    for (const Clock::time_point &t : arrivals)
        if (t > busyAt && (next == Clock::time_point() || t < next))
            next = t;
    ASSERT_NE(next, Clock::time_point());
    EXPECT_GE(next - busyAt, std::chrono::milliseconds(1950));
}

// A failed page goes back to the job and is read again, by any worker, up
// to its step's RetryCount (2 for the demo's products); one that fails
// every time is recorded as failed with its error.
TEST(ClusterRunner, FailedPagesAreTriedAgainThenRecorded)
{
    TestHttpServer server;
    std::mutex lock;
    // path -> answers that fail before it is served (-1: every one)
    QHash<QString, int> failing{{"/item/cups-0003.html", 2}, {"/item/cups-0004.html", -1}};
    QHash<QString, int> asked;
    server.http().new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.http().Get(R"(/.*)", [&](const httplib::Request &req, httplib::Response &res) {
        const QString path = QString::fromStdString(req.path);
        {
            std::lock_guard guard(lock);
            ++asked[path];
            int &left = failing[path];
            if (left != 0) {
                left -= left > 0 ? 1 : 0;
                res.status = 404;
                return;
            }
        }
        serveDemoFile(path, res);
    });
    ASSERT_TRUE(server.start());
    TempDir tmp;
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    ASSERT_EQ(job.init(server.url("/index.html"), {"--no-downloads"}).code, 0);
    auto workers = job.workers(tmp.path(), 3);
    ASSERT_TRUE(allEnded(workers, 120000));
    for (const auto &w : workers)
        EXPECT_EQ(w->exitCode(), 0);
    QString status;
    EXPECT_EQ(job.status(&status), 0);
    EXPECT_TRUE(status.contains("Job shop: done")) << status.toStdString();
    EXPECT_TRUE(status.contains("pages read 224, failed 1,")) << status.toStdString();
    EXPECT_TRUE(status.contains("failed pages queued again: 4")) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("failed: step 4: %1: ").arg(server.url("/item/cups-0004.html").toLower())))
        << status.toStdString();
    std::lock_guard guard(lock);
    // A 404 is not asked again within one read: one request per try.
    EXPECT_EQ(asked.value("/item/cups-0003.html"), 3);
    EXPECT_EQ(asked.value("/item/cups-0004.html"), 3);
    ASSERT_EQ(run(job.args({"--collect", tmp.path() + "collected"}), 30000).code, 0);
    EXPECT_TRUE(readText(tmp.path() + "collected/products.csv").contains("cups-0003.html"));
}

// --restart drops the old job's keys and no other job's, whatever its name.
TEST(ClusterRunner, RestartDropsOnlyItsOwnJob)
{
    TempDir tmp;
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const QString url = QStringLiteral("http://127.0.0.1:1/index.html");
    const Job shop{redis}, glob{redis, QStringLiteral("s*")};
    ASSERT_EQ(shop.init(url).code, 0);
    ASSERT_EQ(glob.init(url).code, 0);
    const Outcome again = glob.init(url, {"--restart"});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(shop.status(), 0);
    EXPECT_EQ(glob.status(), 0);
    EXPECT_EQ(redis.cli({"EXISTS", "trawlex:job:shop:q:0", "trawlex:job:shop:read:0"}), "2");
}

// robots.txt is read once for the whole job and its rules hold in every
// worker.
TEST(ClusterRunner, RobotsTxtIsReadOncePerJob)
{
    TempDir tmp;
    QDirIterator it(kDemoSite, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        QFile file(from);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        tmp.write(QStringLiteral("site/") + QDir(kDemoSite).relativeFilePath(from), file.readAll());
    }
    tmp.write("site/robots.txt", "User-agent: *\nDisallow: /item/cups-0001.html\n");
    SiteServer site(tmp.path() + "site");
    ASSERT_TRUE(site.start());
    RedisServer redis(tmp.path() + "redis");
    ASSERT_TRUE(redis.start());
    const Job job{redis};
    ASSERT_EQ(job.init(site.url("/index.html"), {"--no-downloads", "--robots"}).code, 0);
    auto workers = job.workers(tmp.path(), 3);
    ASSERT_TRUE(allEnded(workers, 120000));
    for (const auto &w : workers)
        EXPECT_EQ(w->exitCode(), 0);
    EXPECT_EQ(site.count("/robots.txt"), 1);
    EXPECT_EQ(site.count("/item/cups-0001.html"), 0);
    QString status;
    job.status(&status);
    EXPECT_TRUE(status.contains("pages read 224, failed 1,")) << status.toStdString();
    EXPECT_TRUE(status.contains("cups-0001.html: robots.txt of")) << status.toStdString();
}

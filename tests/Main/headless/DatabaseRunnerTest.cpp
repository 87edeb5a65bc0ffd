// trawlex-run --db: the demo shop into a real SQLite file and a real
// PostgreSQL server (started by the test), a second run over a changed shop,
// a kill in the middle of a run, and databases that cannot be written.

#include "PostgresFixture.h"
#include "RunTestSupport.h"
#include "RunnerProcess.h"
#include "SqliteRows.h"
#include "TempDir.h"
#include "TestPorts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace runtest;

namespace {

// The rows of one query, every value as text ("" for NULL).
QList<QStringList> query(const QString &url, const QString &sql, bool quiet = false)
{
    QList<QStringList> rows;
    if (url.startsWith(QLatin1String("sqlite:")))
        return sqliteRows(url.mid(7), sql, QString(), quiet);
    PGconn *conn = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r) {
            QStringList row;
            for (int c = 0; c < PQnfields(result); ++c)
                row << QString::fromUtf8(PQgetvalue(result, r, c));
            rows << row;
        }
    } else if (!quiet) {
        ADD_FAILURE() << PQerrorMessage(conn) << " in " << sql.toStdString();
    }
    PQclear(result);
    PQfinish(conn);
    return rows;
}

qint64 number(const QString &url, const QString &sql)
{
    const QList<QStringList> rows = query(url, sql);
    return rows.isEmpty() || rows.first().isEmpty() ? -1 : rows.first().first().toLongLong();
}

QString lastRun(const QString &url)
{
    const QList<QStringList> rows = query(url, QStringLiteral("SELECT run_id FROM trawlex_runs ORDER BY started DESC LIMIT 1"));
    return rows.isEmpty() ? QString() : rows.first().first();
}

// The CSV files of a run folder and their line counts, by table name.
QHash<QString, qsizetype> csvLines(const QString &folder)
{
    QHash<QString, qsizetype> lines;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files))
        lines.insert(file.completeBaseName(), readLines(file.filePath()).size());
    return lines;
}

// A copy of the demo shop whose pages a test may change.
struct ShopCopy {
    TempDir dir;
    ShopCopy()
    {
        QDirIterator it(kDemoSite, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            QFile file(from);
            file.open(QIODevice::ReadOnly);
            dir.write(QStringLiteral("site/") + QDir(kDemoSite).relativeFilePath(from), file.readAll());
        }
    }
    QString root() const { return dir.path() + QStringLiteral("site"); }
    void setPrice(const QString &page, const QString &price)
    {
        QFile file(root() + QStringLiteral("/item/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString html = QString::fromUtf8(file.readAll());
        file.close();
        html.replace(QRegularExpression(QStringLiteral("Price: [\\d,]+ yen")), QStringLiteral("Price: %1 yen").arg(price));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(html.toUtf8());
    }
};

// Each test runs against one of the two databases.
class DatabaseRunner : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (QLatin1String(GetParam()) == QLatin1String("sqlite")) {
            url = QStringLiteral("sqlite:") + tmp.path() + QStringLiteral("results.db");
            return;
        }
        if (!pg.start())
            GTEST_SKIP() << "PostgreSQL could not start: " << pg.error().toStdString();
        url = pg.url();
    }
    QStringList args(const QString &startUrl, const QString &output) const
    {
        return {"--rules", kDemoRules, "--url", startUrl, "--output", output, "--no-downloads", "--db", url};
    }

    TempDir tmp;
    PostgresFixture pg;
    QString url;
};

} // namespace

TEST_P(DatabaseRunner, RowsEqualTheCsvLinesAndASecondRunUpdatesOnlyWhatChanged)
{
    ShopCopy shop;
    SiteServer site(shop.root());
    ASSERT_TRUE(site.start());
    const Outcome first = run(args(site.url("/index.html"), tmp.path() + "run1"));
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QString run1 = lastRun(url);
    const QHash<QString, qsizetype> lines = csvLines(tmp.path() + "run1");
    ASSERT_EQ(lines.size(), 5);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(number(url, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(it.key())), it.value());
    }
    // The item page's fields as columns, with the page and the step.
    const QList<QStringList> kettle = query(
        url, QStringLiteral("SELECT \"Name\", \"Price\", step FROM products WHERE page_url LIKE '%/item/cups-0001.html'"));
    ASSERT_EQ(kettle.size(), 1);
    EXPECT_EQ(kettle.first(), (QStringList{"Red cup No. 1", "721", "Products"}));

    shop.setPrice("cups-0001.html", "999");
    shop.setPrice("spoons-0010.html", "1");
    shop.setPrice("teapots-0050.html", "12345");
    const Outcome second = run(args(site.url("/index.html"), tmp.path() + "run2"));
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    const QString run2 = lastRun(url);
    ASSERT_NE(run1, run2);
    EXPECT_EQ(number(url, "SELECT count(*) FROM products"), 200);
    EXPECT_EQ(number(url, QStringLiteral("SELECT count(*) FROM products WHERE run_id = '%1'").arg(run2)), 200);
    const QList<QStringList> changed = query(
        url, QStringLiteral("SELECT \"Price\" FROM products WHERE changed_run = '%1' ORDER BY page_url").arg(run2));
    EXPECT_EQ(changed, (QList<QStringList>{{"999"}, {"1"}, {"12345"}}));
    // Rows seen before keep when they were first seen.
    EXPECT_EQ(number(url, "SELECT count(*) FROM products WHERE first_seen < last_seen"), 200);
    EXPECT_EQ(number(url, QStringLiteral("SELECT count(*) FROM \"product-links\" WHERE changed_run = '%1'").arg(run2)), 0);
}

TEST_P(DatabaseRunner, AKillLeavesOnlyWholeRowsAndTheRerunFillsInTheRest)
{
    SiteServer site(kDemoSite);
    site.slowDown("/item/", 30);
    ASSERT_TRUE(site.start());
    QProcess process;
    process.start(runner(), args(site.url("/index.html"), tmp.path() + "run"));
    ASSERT_TRUE(process.waitForStarted(5000));
    // Some batches committed, more on their way.
    ASSERT_TRUE(waitFor(
        [&] { return !query(url, QStringLiteral("SELECT 1 FROM products LIMIT 1"), /*quiet=*/true).isEmpty(); }, 60000));
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(10000));
    const qint64 rows = number(url, "SELECT count(*) FROM products");
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, readLines(tmp.path() + "run/products.csv").size());
    EXPECT_EQ(number(url, "SELECT count(*) FROM products WHERE \"Name\" IS NULL OR \"Price\" IS NULL OR "
                          "\"Page\" IS NULL OR run_id IS NULL OR last_seen IS NULL"),
              0);
    // The rerun reads again what the database may lack.
    const Outcome rerun = run(args(site.url("/index.html"), tmp.path() + "run"));
    ASSERT_EQ(rerun.code, 0) << rerun.err.toStdString();
    EXPECT_EQ(readLines(tmp.path() + "run/products.csv").size(), 200);
    EXPECT_EQ(number(url, "SELECT count(*) FROM products"), 200);
}

INSTANTIATE_TEST_SUITE_P(Both, DatabaseRunner, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char *> &param) { return std::string(param.param); });

TEST(DatabaseRunnerServer, AServerThatGoesAwayStopsTheRunAndTheCsvFilesStay)
{
    PostgresFixture pg;
    if (!pg.start())
        GTEST_SKIP() << "PostgreSQL could not start: " << pg.error().toStdString();
    TempDir tmp;
    SiteServer site(kDemoSite);
    site.slowDown("/item/", 30);
    ASSERT_TRUE(site.start());
    QProcess process;
    process.start(runner(), {"--rules", kDemoRules, "--url", site.url("/index.html"), "--output", tmp.path() + "run",
                             "--no-downloads", "--db", pg.url()});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return readLines(tmp.path() + "run/products.csv").size() >= 30; }, 60000));
    pg.kill();
    const Outcome o = finish(process, 60000);
    EXPECT_EQ(o.code, 3);
    EXPECT_TRUE(o.err.contains("cannot write to the database postgresql://trawlex@127.0.0.1")) << o.err.toStdString();
    EXPECT_GE(readLines(tmp.path() + "run/products.csv").size(), 30);
}

TEST(DatabaseRunnerRefusal, ADatabaseThatCannotBeReachedStopsBeforeTheRun)
{
    TempDir dir;
    const int closed = freeLoopbackPort();
    // A rule set may name only a file among its own output.
    QFile::copy(kDemoRules, dir.path() + "Rules.ini");
    for (const char *step : {"Categories", "Pages", "Lists", "Products"})
        QFile::copy(QFileInfo(kDemoRules).path() + "/" + step + ".ini", dir.path() + step + ".ini");
    QString rules = readText(dir.path() + "Rules.ini");
    rules.replace("RuleIndex=1", "RuleIndex=1\nDatabase=sqlite:../../elsewhere.db");
    dir.writeText("Rules.ini", rules);
    struct Case {
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {{"--db", QStringLiteral("postgresql://trawlex:sekrit@127.0.0.1:%1/postgres").arg(closed)},
         "cannot connect to the database postgresql://trawlex:***@127.0.0.1:"},
        {{"--db", QStringLiteral("postgresql://127.0.0.1:%1/postgres?password=sekrit").arg(closed)}, "password=***"},
        // libpq quotes the bad part of a URI back.
        {{"--db", QStringLiteral("postgresql://trawlex:sek%zzrit@127.0.0.1:%1/postgres").arg(closed)},
         "invalid percent-encoded token: \"***\""},
        {{"--db", "sqlite:" + dir.path() + "missing/folder/results.db"}, "cannot open the database"},
        {{"--db", "mysql://trawlex:sekrit@127.0.0.1/x"}, "unknown database URL mysql://trawlex:***@"},
        {{"--rules", dir.path() + "Rules.ini"}, "lies outside the output folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        QStringList args = {"--url", "http://127.0.0.1:1/", "--output", dir.path() + "out"};
        if (!c.args.contains("--rules"))
            args << "--rules" << kDemoRules;
        const Outcome o = run(args + c.args);
        EXPECT_EQ(o.code, 3);
        EXPECT_TRUE(o.err.contains(QLatin1String(c.message))) << o.err.toStdString();
        EXPECT_FALSE((o.out + o.err).contains("sekrit") || (o.out + o.err).contains("zzrit"));
        EXPECT_FALSE(QFile::exists(dir.path() + "elsewhere.db"));
    }
}

TEST(DatabaseRunnerRules, TheRuleSetNamesTheDatabaseAKeyAndATypedColumnAndDownloadsAreRecorded)
{
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TempDir dir;
    for (const char *step : {"Categories", "Pages", "Lists", "Products"})
        QFile::copy(QFileInfo(kDemoRules).path() + "/" + step + ".ini", dir.path() + step + ".ini");
    QString rules = readText(kDemoRules);
    rules.replace("RuleIndex=1", "RuleIndex=1\nDatabase=sqlite:shop.db");
    rules.replace("[Products]\n", "[Products]\nDatabaseKey=Name\nDatabaseTypes=Price:integer\n");
    dir.writeText("Rules.ini", rules);
    const Outcome o = run({"--rules", dir.path() + "Rules.ini", "--url", site.url("/index.html"), "--output",
                           dir.path() + "out"});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    const QString url = QStringLiteral("sqlite:") + dir.path() + "out/shop.db";
    EXPECT_EQ(number(url, "SELECT count(*) FROM products"), 200);
    EXPECT_EQ(number(url, "SELECT count(*) FROM products WHERE typeof(\"Price\") = 'integer'"), 200);
    EXPECT_EQ(number(url, "SELECT count(DISTINCT \"Name\") FROM products"), 200);
    // The eight manuals, each with its size and digest.
    const QList<QStringList> files = query(url, "SELECT url, file, size, sha256 FROM downloads ORDER BY url");
    ASSERT_EQ(files.size(), 8);
    for (const QStringList &row : files) {
        SCOPED_TRACE(row.first().toStdString());
        QFile file(row[1]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(row[2].toLongLong(), bytes.size());
        EXPECT_EQ(row[3], QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        EXPECT_TRUE(row[0].endsWith(QFileInfo(row[1]).fileName()));
    }
}

TEST(DatabaseRunnerServer, ThePasswordComesFromThePasswordFileAndAWrongOneIsRefused)
{
    PostgresFixture pg;
    if (!pg.start(QStringLiteral("right-horse")))
        GTEST_SKIP() << "PostgreSQL could not start: " << pg.error().toStdString();
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TempDir tmp;
    const QString passFile = tmp.writeText("pgpass", QStringLiteral("127.0.0.1:%1:*:trawlex:right-horse\n").arg(pg.port()));
    QFile::setPermissions(passFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString wrong = QStringLiteral("postgresql://trawlex:wrong-horse@127.0.0.1:%1/postgres").arg(pg.port());
    const struct {
        QString url;
        int code;
        const char *said;
    } cases[] = {
        {pg.url(), 0, "rows written"},
        {wrong, 3, "password authentication failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSFILE"), passFile);
        process.setProcessEnvironment(env);
        process.start(runner(), {"--rules", kDemoRules, "--url", site.url("/index.html"), "--output",
                                 tmp.path() + "run", "--no-downloads", "--db", c.url});
        ASSERT_TRUE(process.waitForStarted(5000));
        const Outcome o = finish(process, 90000);
        EXPECT_EQ(o.code, c.code) << o.err.toStdString();
        EXPECT_TRUE((o.out + o.err).contains(QLatin1String(c.said))) << (o.out + o.err).toStdString();
        EXPECT_FALSE((o.out + o.err).contains("horse"));
        EXPECT_FALSE(readText(tmp.path() + "run/trawlex-run.log").contains("horse"));
    }
}

TEST(DatabaseRunnerServer, AKeptPasswordLogsInWithScramAndNoRunShowsIt)
{
    PostgresFixture pg;
    if (!pg.start(QStringLiteral("right-horse")))
        GTEST_SKIP() << "PostgreSQL could not start: " << pg.error().toStdString();
    SiteServer site(kDemoSite);
    ASSERT_TRUE(site.start());
    TempDir tmp;
    QDir().mkpath(tmp.path() + "app");
    QDir().mkpath(tmp.path() + "bare");
    const struct {
        const char *name;
        const char *appDir;
        bool keep;      // --db-password with the password on standard input
        int code;
        const char *said;
    } cases[] = {
        {"nothing kept yet", "bare", false, 3, "password"},
        {"kept and used", "app", true, 0, "DatabaseLogins.csv (readable by you only)"},
        {"a later run finds it", "app", false, 0, "rows written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nothing from ~/.pgpass: the password can only come from the store.
        env.insert(QStringLiteral("PGPASSFILE"), tmp.path() + "no-such-file");
        env.remove(QStringLiteral("PGPASSWORD"));
        process.setProcessEnvironment(env);
        QStringList args = {"--app-dir", tmp.path() + c.appDir, "--rules", kDemoRules, "--url", site.url("/index.html"),
                            "--output", tmp.path() + "run", "--no-downloads", "--db", pg.url()};
        if (c.keep)
            args << "--db-password";
        process.start(runner(), args);
        ASSERT_TRUE(process.waitForStarted(5000));
        if (c.keep)
            process.write("right-horse\n");
        process.closeWriteChannel();
        const Outcome o = finish(process, 90000);
        EXPECT_EQ(o.code, c.code) << o.err.toStdString();
        EXPECT_TRUE((o.out + o.err).contains(QLatin1String(c.said))) << (o.out + o.err).toStdString();
        EXPECT_FALSE((o.out + o.err).contains("horse"));
        EXPECT_FALSE(readText(tmp.path() + "run/trawlex-run.log").contains("horse"));
    }
    const QString kept = tmp.path() + "app/DatabaseLogins.csv";
    EXPECT_FALSE(QFileInfo(kept).permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    EXPECT_EQ(readText(kept).trimmed(), QStringLiteral("\"trawlex@127.0.0.1:%1/postgres\",\"right-horse\"").arg(pg.port()));
    EXPECT_EQ(number(pg.url() + "?password=right-horse", "SELECT count(*) FROM products"), 200);
}

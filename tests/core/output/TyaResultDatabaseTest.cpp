// TyaResultDatabase on a real SQLite file: names that come from rules
// (tables from file names, columns from fields) stay names, columns are
// added as fields appear, typed columns, the upsert's bookkeeping and the
// URL shown in messages; the same bookkeeping on a private PostgreSQL, which
// takes many rows per statement; the key that names a database's password.

#include "core/output/TyaDbConnection.h"
#include "core/output/TyaDbLogins.h"
#include "core/output/TyaResultDatabase.h"

#include "PostgresFixture.h"
#include "SqliteRows.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <libpq-fe.h>

namespace {

// A NULL comes back as the text <null>, so that expectations can tell it from an empty string.
QList<QStringList> query(const QString &file, const char *sql)
{
    return sqliteRows(file, QString::fromUtf8(sql), QStringLiteral("<null>"));
}

// The rows of a query on either database, NULL as "<null>".
QList<QStringList> queryUrl(const QString &url, const QString &sql)
{
    // Dropping the 7 characters of "sqlite:" leaves the file path: sqlite:/tmp/r.db is read from
    // /tmp/r.db. Other URLs go to libpq as they stand.
    if (url.startsWith(QLatin1String("sqlite:")))
        return query(url.mid(7), sql.toUtf8().constData());
    QList<QStringList> rows;
    PGconn *conn = PQconnectdb(url.toUtf8().constData());
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    // A failed query marks the test as failed but does not return: libpq counts no rows in an
    // error result, so the loop is skipped, result and connection are still released, and the
    // caller gets an empty list.
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        ADD_FAILURE() << PQerrorMessage(conn) << " in " << sql.toStdString();
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        // PQgetvalue gives an empty string for a NULL, so PQgetisnull has to be asked first.
        for (int c = 0; c < PQnfields(result); ++c)
            row << (PQgetisnull(result, r, c) ? QStringLiteral("<null>") : QString::fromUtf8(PQgetvalue(result, r, c)));
        rows << row;
    }
    // PQgetvalue points into the result, which may be cleared only now that fromUtf8 has copied
    // the values.
    PQclear(result);
    PQfinish(conn);
    return rows;
}

// Fills in what the tests share: a key of page_url and record, and a fixed FoundAt that the
// expected timestamps repeat. A row lists its values in the order of names, then its page URL.
// Tests that want another key, time or column type change the returned batch before AddRows.
TyaResultBatch batch(const QString &table, const QStringList &names, const std::vector<TyaResultRow> &rows)
{
    TyaResultBatch b;
    b.Table = table;
    b.Step = QStringLiteral("Step");
    b.Names = names;
    b.Key = {QStringLiteral("page_url"), QStringLiteral("record")};
    b.FoundAt = QStringLiteral("2027-01-02T00:00:00.000Z");
    b.Rows = rows;
    return b;
}

} // namespace

TEST(ResultDatabase, NamesFromRulesStayNamesAndColumnsGrowWithTheFields)
{
    TempDir tmp;
    const QString file = tmp.path() + "r.db";
    QString error;
    auto db = TyaResultDatabase::Open("sqlite:" + file, QString(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    // If its quotes were not doubled, this name would end after x and the rest would run as SQL.
    // The count on trawlex_runs below shows that the table still stands, with its one run.
    const QString hostile = QStringLiteral("x\"; DROP TABLE \"trawlex_runs\"; --");
    db->AddRows(batch(hostile, {"a\"b", "page_url"}, {{{"1", "p"}, "http://h/1", 0}, {{"2", "q"}, "http://h/2", 0}}));
    // A later page with one more field, and one that is typed.
    TyaResultBatch more = batch(hostile, {"a\"b", "page_url", "n"}, {{{"3", "r", ""}, "http://h/3", 0},
                                                                      {{"4", "s", "42"}, "http://h/4", 0}});
    // n first appears in this batch, so rows 1 and 2 end with NULL in it. As an integer column it
    // takes row 3's empty text as NULL too, and row 4's "42" as a number, which typeof confirms.
    more.Types.insert("n", "integer");
    db->AddRows(more);
    ASSERT_TRUE(db->Finish()) << db->Error().toStdString();

    EXPECT_EQ(query(file, "SELECT count(*) FROM trawlex_runs"), (QList<QStringList>{{"1"}}));
    EXPECT_EQ(query(file, "SELECT \"a\"\"b\", \"page_url_field\", page_url, typeof(n), n "
                          "FROM \"x\"\"; DROP TABLE \"\"trawlex_runs\"\"; --\" ORDER BY page_url"),
              (QList<QStringList>{{"1", "p", "http://h/1", "null", "<null>"},
                                  {"2", "q", "http://h/2", "null", "<null>"},
                                  {"3", "r", "http://h/3", "null", "<null>"},
                                  {"4", "s", "http://h/4", "integer", "42"}}));
}

// Rows are matched by page, not by value. A row seen again keeps first_seen while last_seen and
// run_id move to the second run; changed_run moves only if a value differs.
TEST(ResultDatabase, ASecondRunUpdatesTheRowsItSeesAgain)
{
    TempDir tmp;
    const QString file = tmp.path() + "r.db";
    QString error;
    QString first;
    {
        // The block closes the first run's connection before the second run opens the same file.
        auto db = TyaResultDatabase::Open("sqlite:" + file, QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        first = db->RunId();
        db->AddRows(batch("t", {"v"}, {{{"same"}, "http://h/1", 0}, {{"old"}, "http://h/2", 0}}));
        // Flush comes before the count so that both rows have been written when RowsWritten is
        // asked.
        ASSERT_TRUE(db->Flush());
        EXPECT_EQ(db->RowsWritten(), 2);
        ASSERT_TRUE(db->Finish());
    }
    auto db = TyaResultDatabase::Open("sqlite:" + file, QString(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    ASSERT_NE(db->RunId(), first);
    TyaResultBatch again = batch("t", {"v"}, {{{"same"}, "http://h/1", 0}, {{"new"}, "http://h/2", 0},
                                              {{"added"}, "http://h/3", 0}});
    again.FoundAt = QStringLiteral("2027-01-03T00:00:00.000Z");
    db->AddRows(again);
    ASSERT_TRUE(db->Finish());
    const QString second = db->RunId();
    // Traced by row: page 1 brings "same" again, so changed_run stays at the first run; page 2
    // goes from "old" to "new", so it names the second; page 3 is new, so both of its times and
    // both run ids are the second run's.
    const QList<QStringList> rows = query(file, "SELECT v, first_seen, last_seen, run_id, changed_run FROM t ORDER BY page_url");
    EXPECT_EQ(rows, (QList<QStringList>{
                        {"same", "2027-01-02T00:00:00.000Z", "2027-01-03T00:00:00.000Z", second, first},
                        {"new", "2027-01-02T00:00:00.000Z", "2027-01-03T00:00:00.000Z", second, second},
                        {"added", "2027-01-03T00:00:00.000Z", "2027-01-03T00:00:00.000Z", second, second},
                    }));
}

// The password may stand before the @ or in the query, percent-encoded or not. A URL without one
// stays as it is, and so does a SQLite path, although a:b@c looks like user and password.
TEST(ResultDatabase, MessagesShowTheUrlWithoutItsPassword)
{
    const struct {
        const char *url, *shown;
    } cases[] = {
        {"postgresql://u:pw@h:5432/db", "postgresql://u:***@h:5432/db"},
        {"postgres://u:p%40w@h/db?sslmode=require", "postgres://u:***@h/db?sslmode=require"},
        {"postgresql://h/db?user=u&password=pw&sslmode=disable", "postgresql://h/db?user=u&password=***&sslmode=disable"},
        {"postgresql://u@h/db", "postgresql://u@h/db"},
        {"sqlite:/tmp/a:b@c.db", "sqlite:/tmp/a:b@c.db"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TyaDbConnection::MaskedUrl(c.url), QString::fromLatin1(c.shown)) << c.url;
}

// Each page's rows come as a batch of their own; the writer sends batches of
// one shape together. Whatever it sends at once, the rows must end as one
// statement per row would leave them.
class ResultDatabaseBoth : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // SQLite needs only a file in the temp folder; the other parameter starts a server of its
        // own. GTEST_SKIP in SetUp also keeps the test body from running, so url is set whenever a
        // body runs.
        if (QLatin1String(GetParam()) == QLatin1String("sqlite")) {
            url = QStringLiteral("sqlite:") + tmp.path() + QStringLiteral("r.db");
            return;
        }
        if (!pg.start())
            GTEST_SKIP() << "PostgreSQL could not start: " << pg.error().toStdString();
        url = pg.url();
    }
    // One run: a batch per page, as item pages hand them over.
    QString runOnce(const QString &foundAt, const std::function<QString(int)> &valueOf)
    {
        QString error;
        auto db = TyaResultDatabase::Open(url, tmp.path(), &error);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is
        // recorded here and an empty run id tells the caller to stop.
        EXPECT_TRUE(db) << error.toStdString();
        if (!db)
            return QString();
        for (int i = 0; i < kPages; ++i) {
            // Even pages carry their number in n, odd ones an empty text that the integer column
            // stores as NULL.
            TyaResultBatch page = batch("t", {"v", "n"}, {{{valueOf(i), i % 2 ? "" : QString::number(i)},
                                                           QStringLiteral("http://h/%1").arg(i), 0}});
            page.Types.insert("n", "integer");
            page.FoundAt = foundAt;
            db->AddRows(page);
        }
        // One page found twice in one batch: the later row wins.
        TyaResultBatch twice = batch("t", {"v"}, {{{"a"}, "http://h/twice", 0}, {{"b"}, "http://h/twice", 0}});
        // This batch also lacks n, so its shape differs from the pages'. A single PostgreSQL
        // upsert statement may not update the same row twice, so the two rows cannot simply be
        // sent together as they are.
        twice.FoundAt = foundAt;
        db->AddRows(twice);
        EXPECT_TRUE(db->Finish()) << db->Error().toStdString();
        return db->RunId();
    }

    // The sums expected below depend on this value: of the pages 0 to 1233, 617 are even, and 0 +
    // 2 + ... + 1232 = 616 * 617 = 380072.
    static constexpr int kPages = 1234;
    TempDir tmp;
    PostgresFixture pg;
    QString url;
};

TEST_P(ResultDatabaseBoth, ManyRowsAtOnceKeepTheBookkeepingOfOneRowAtATime)
{
    const QString t1 = QStringLiteral("2027-01-02T00:00:00.000Z");
    const QString t2 = QStringLiteral("2027-01-03T00:00:00.000Z");
    const QString first = runOnce(t1, [](int i) { return QStringLiteral("v%1").arg(i); });
    ASSERT_FALSE(first.isEmpty());
    // The second run finds three prices changed.
    const QString second = runOnce(t2, [](int i) {
        // Pages 100, 101 and 102 get a new value; the others repeat the first run's text exactly,
        // so their changed_run must not move.
        return i >= 100 && i < 103 ? QStringLiteral("changed") : QStringLiteral("v%1").arg(i);
    });
    ASSERT_FALSE(second.isEmpty());
    auto rows = [&](const char *sql) { return queryUrl(url, QString::fromLatin1(sql)); };
    EXPECT_EQ(rows("SELECT count(*), count(n), sum(n) FROM t"),
              (QList<QStringList>{{QString::number(kPages + 1), "617", "380072"}}));
    // The page found twice is left out: the second run brings a and then b over a stored b, and
    // whether that counts as a change is not tested here.
    EXPECT_EQ(queryUrl(url, QStringLiteral("SELECT page_url FROM t WHERE changed_run = '%1' AND page_url <> "
                                           "'http://h/twice' ORDER BY page_url").arg(second)),
              (QList<QStringList>{{"http://h/100"}, {"http://h/101"}, {"http://h/102"}}));
    // The second run saw each of the 1234 pages and the doubled one again, so all 1235 rows must
    // carry both times and the second run's id.
    EXPECT_EQ(queryUrl(url, QStringLiteral("SELECT count(*) FROM t WHERE first_seen = '%1' AND last_seen = '%2' "
                                           "AND run_id = '%3'").arg(t1, t2, second)),
              (QList<QStringList>{{QString::number(kPages + 1)}}));
    // URLs sort as text, so 101 comes before 7. Pages 101 and 7 are odd and have no n, and the
    // doubled page ends with b, its later row.
    EXPECT_EQ(rows("SELECT v, n FROM t WHERE page_url IN ('http://h/101', 'http://h/7', 'http://h/8', 'http://h/twice') "
                   "ORDER BY page_url"),
              (QList<QStringList>{{"changed", "<null>"}, {"v7", "<null>"}, {"v8", "8"}, {"b", "<null>"}}));
}

// The generator names the tests by database, ending in /sqlite and /postgresql instead of /0 and
// /1. The TEST_P at the end of the file belongs to the same suite and runs on both as well.
INSTANTIATE_TEST_SUITE_P(Both, ResultDatabaseBoth, ::testing::Values("sqlite", "postgresql"),
                         [](const auto &param) { return std::string(param.param); });

// Spellings of one login must give one key: a missing port counts as 5432, the user may come from
// the query, and sslmode plays no part. A SQLite file has no login, hence the empty key.
TEST(ResultDatabase, APasswordIsKeptForUserHostPortAndDatabase)
{
    const struct {
        const char *url, *key, *plain, *password;
    } cases[] = {
        {"postgresql://u:p%40w@h:5433/db", "u@h:5433/db", "postgresql://u@h:5433/db", "p@w"},
        {"postgres://u@h/db?sslmode=require", "u@h:5432/db", "postgres://u@h/db?sslmode=require", nullptr},
        {"postgresql://h/db?user=u&password=pw&sslmode=disable", "u@h:5432/db", "postgresql://h/db?user=u&sslmode=disable",
         "pw"},
        {"postgresql://u:@h/db", "u@h:5432/db", "postgresql://u@h/db", ""},
        {"sqlite:/tmp/a:b@c.db", "", "sqlite:/tmp/a:b@c.db", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(TyaDbLogins::KeyOf(c.url), QString::fromLatin1(c.key));
        QString password;
        EXPECT_EQ(TyaDbLogins::WithoutPassword(c.url, &password), QString::fromLatin1(c.plain));
        // QString's == treats null and empty as equal, so only isNull separates a URL without a
        // password from "u:@h", whose password is present but empty.
        EXPECT_EQ(password.isNull(), c.password == nullptr);
        if (c.password) {
            EXPECT_EQ(password, QString::fromLatin1(c.password));
        }
    }
}

// DatabaseKey changed between runs: the table follows the new key, and a key
// that would merge rows already there is refused, the rows left as they were.
TEST_P(ResultDatabaseBoth, AChangedKeyIsFollowedAndAKeyThatWouldMergeRowsIsRefused)
{
    const QStringList byPage = {"page_url", "record"};
    const QStringList byName = {"Name"};
    // The steps build on each other's rows, so their order matters. After the third, b and z are
    // both on page 1, which is the one doubled value that the error of the fourth must count.
    const struct {
        const char *step;
        QStringList key;
        std::vector<TyaResultRow> rows;
        bool written;
        const char *rowsAfter;  // Name:page of every row, by Name
    } runs[] = {
        {"first run, keyed by page", byPage, {{{"a"}, "http://h/1", 0}, {{"b"}, "http://h/2", 0}}, true, "a:1 b:2"},
        // The page key's index would refuse z (page 1 again), the new key takes it.
        {"keyed by Name", byName, {{{"a"}, "http://h/3", 0}, {{"z"}, "http://h/1", 0}}, true, "a:3 b:2 z:1"},
        {"keyed by Name again", byName, {{{"b"}, "http://h/1", 0}}, true, "a:3 b:1 z:1"},
        // b and z share page 1 now: the page key would merge them.
        {"back to the page", byPage, {{{"c"}, "http://h/4", 0}}, false, "a:3 b:1 z:1"},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.step);
        QString error;
        // Each step opens the database anew, as a separate run would, and closes it at the end of
        // the loop body.
        auto db = TyaResultDatabase::Open(url, tmp.path(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        TyaResultBatch rows = batch("t", {"Name"}, run.rows);
        rows.Key = run.key;
        db->AddRows(rows);
        // The refused key is noticed here: Finish returns false and Error names the table, the key
        // and the number of clashing values.
        EXPECT_EQ(db->Finish(), run.written) << db->Error().toStdString();
        if (!run.written) {
            EXPECT_TRUE(db->Error().contains(QStringLiteral("the table \"t\" cannot take the key page_url + record: 1 of "
                                                            "its values are held by more than one row")))
                << db->Error().toStdString();
        }
        QStringList seen;
        for (const QStringList &row : queryUrl(url, QStringLiteral("SELECT \"Name\", page_url FROM t ORDER BY \"Name\"")))
            seen << row[0] + u':' + row[1].mid(9);
        EXPECT_EQ(seen.join(u' '), QString::fromLatin1(run.rowsAfter));
    }
}

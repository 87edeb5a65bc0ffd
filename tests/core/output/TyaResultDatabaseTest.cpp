// TyaResultDatabase on a real SQLite file: names that come from rules
// (tables from file names, columns from fields) stay names, columns are
// added as fields appear, typed columns, the upsert's bookkeeping and the
// URL shown in messages.

#include "core/output/TyaDbConnection.h"
#include "core/output/TyaResultDatabase.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QList<QStringList> query(const QString &file, const char *sql)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            row << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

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
    const QString hostile = QStringLiteral("x\"; DROP TABLE \"trawlex_runs\"; --");
    db->AddRows(batch(hostile, {"a\"b", "page_url"}, {{{"1", "p"}, "http://h/1", 0}, {{"2", "q"}, "http://h/2", 0}}));
    // A later page with one more field, and one that is typed.
    TyaResultBatch more = batch(hostile, {"a\"b", "page_url", "n"}, {{{"3", "r", ""}, "http://h/3", 0},
                                                                      {{"4", "s", "42"}, "http://h/4", 0}});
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

TEST(ResultDatabase, ASecondRunUpdatesTheRowsItSeesAgain)
{
    TempDir tmp;
    const QString file = tmp.path() + "r.db";
    QString error;
    QString first;
    {
        auto db = TyaResultDatabase::Open("sqlite:" + file, QString(), &error);
        ASSERT_TRUE(db) << error.toStdString();
        first = db->RunId();
        db->AddRows(batch("t", {"v"}, {{{"same"}, "http://h/1", 0}, {{"old"}, "http://h/2", 0}}));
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
    const QList<QStringList> rows = query(file, "SELECT v, first_seen, last_seen, run_id, changed_run FROM t ORDER BY page_url");
    EXPECT_EQ(rows, (QList<QStringList>{
                        {"same", "2027-01-02T00:00:00.000Z", "2027-01-03T00:00:00.000Z", second, first},
                        {"new", "2027-01-02T00:00:00.000Z", "2027-01-03T00:00:00.000Z", second, second},
                        {"added", "2027-01-03T00:00:00.000Z", "2027-01-03T00:00:00.000Z", second, second},
                    }));
}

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

/*
 * Runs SQL on one SQLite file through the C library. Open makes the connection and sets its
 * journal mode; after that Exec runs statements that return no data to the caller, while Columns,
 * Values and Indexes read one column of text rows. Exec keeps its prepared statements in
 * FStatements, keyed by the SQL text, and the destructor frees them. The readers prepare a
 * statement for one use and finalize it themselves. Failures come back as false or null with
 * SQLite's message in error, which has to point to a string.
 */
#include "core/output/TyaSqliteConnection.h"

#include <QFile>

#include <sqlite3.h>

namespace {

QString messageOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

std::unique_ptr<TyaSqliteConnection> TyaSqliteConnection::Open(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
    // the same time.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a handle even when opening fails; it carries the message and still
    // has to be closed. Closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("cannot open the database %1: %2").arg(path, db ? messageOf(db) : QString());
        sqlite3_close(db);
        return nullptr;
    }
    // From here on the connection owns the handle, so the early return below closes it through the
    // destructor.
    std::unique_ptr<TyaSqliteConnection> connection(new TyaSqliteConnection(db));
    sqlite3_busy_timeout(db, 10000);
    // The write-ahead log keeps readers working while a run writes; a
    // commit is durable once it is in the log.
    QString setupError;
    if (!connection->Exec(QStringLiteral("PRAGMA journal_mode=WAL"), {}, &setupError)
        || !connection->Exec(QStringLiteral("PRAGMA synchronous=NORMAL"), {}, &setupError)) {
        *error = QStringLiteral("cannot use the database %1: %2").arg(path, setupError);
        return nullptr;
    }
    return connection;
}

TyaSqliteConnection::~TyaSqliteConnection()
{
    // The statements go first: sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (sqlite3_stmt *statement : std::as_const(FStatements))
        sqlite3_finalize(statement);
    sqlite3_close(FDb);
}

sqlite3_stmt *TyaSqliteConnection::Prepare(const QString &sql, QString *error)
{
    // The same SQL text gives the same statement back, so values belong in parameters; text with
    // values written into it would add an entry for each value until the connection closes.
    if (sqlite3_stmt *statement = FStatements.value(sql))
        return statement;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(FDb, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        *error = messageOf(FDb);
        return nullptr;
    }
    FStatements.insert(sql, statement);
    return statement;
}

bool TyaSqliteConnection::Exec(const QString &sql, const QStringList &params, QString *error)
{
    sqlite3_stmt *statement = Prepare(sql, error);
    if (!statement)
        return false;
    for (int i = 0; i < params.size(); ++i) {
        // A null string is stored as SQL NULL, an empty one as empty text. Parameters count from
        // 1, hence i + 1.
        if (params[i].isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else {
            const QByteArray value = params[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because value is gone
            // before the statement is stepped.
            sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        *error = messageOf(FDb);
    // The statement stays in the cache, so it is reset after failures too: SQLite refuses to bind
    // to a statement that is still running. Clearing the bindings keeps old values out of the next
    // call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool TyaSqliteConnection::Columns(const QString &table, QStringList &columns, QString *error)
{
    columns.clear();
    const QByteArray sql = ("PRAGMA table_info(" + QuoteName(table) + ")").toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(FDb, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        *error = messageOf(FDb);
        return false;
    }
    int rc;
    // Column 1 of table_info is the column's name. A table that does not exist gives no rows, so
    // the result is an empty list and true.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        *error = messageOf(FDb);
        return false;
    }
    return true;
}

QString TyaSqliteConnection::Marker(int n) const
{
    // Numbered from 1 like the bindings in Exec: Marker(2) is "?2" and takes params[1].
    return u'?' + QString::number(n);
}

QString TyaSqliteConnection::TypeName(const QString &type) const
{
    if (type == QLatin1String("integer"))
        return QStringLiteral("INTEGER");
    if (type == QLatin1String("real"))
        return QStringLiteral("REAL");
    if (type == QLatin1String("numeric"))
        return QStringLiteral("NUMERIC");
    return QStringLiteral("TEXT");
}

bool TyaSqliteConnection::Values(const QString &sql, const QStringList &params, QStringList &values, QString *error)
{
    values.clear();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(FDb, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        *error = messageOf(FDb);
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray value = params[i].toUtf8();
        sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        *error = messageOf(FDb);
        return false;
    }
    return true;
}

bool TyaSqliteConnection::Indexes(const QString &table, QStringList &names, QString *error)
{
    return Values(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1"), {table}, names,
                  error);
}

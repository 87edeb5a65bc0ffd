/*
 * Opens a libpq connection and runs SQL over it, with text going out and coming back as UTF-8.
 * Open hands out an object only once the server has accepted the login, and that object holds the
 * PGconn until its destructor closes it. Exec runs statements whose rows are not needed and keeps
 * those with parameters prepared, while Columns, Values and Indexes read the first column of each
 * row into a list.
 */
#include "core/output/TyaPgConnection.h"

#include "core/output/TyaDbLogins.h"

#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

namespace {

// libpq ends its messages with a line break and may spread them over several lines; simplified()
// makes them one.
QString messageOf(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).simplified();
}

} // namespace

std::unique_ptr<TyaPgConnection> TyaPgConnection::Open(const QString &uri, QString *error)
{
    // A URL without a password takes the one kept for its database, which
    // comes after the URL so that it wins over ~/.pgpass.
    const QByteArray dbname = uri.toUtf8();
    QByteArray password;
    if (!TyaDbLogins::HasPassword(uri))
        if (const std::optional<QString> kept = TyaDbLogins::PasswordFor(uri))
            password = kept->toUtf8();
    // libpq stops at the first null keyword, so without a kept password the list ends after
    // dbname.
    const char *keywords[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char *values[] = {dbname.constData(), password.isEmpty() ? nullptr : password.constData(), nullptr};
    // The 1 lets libpq expand dbname as a connection URI; with 0 the whole URL would be taken for
    // a database name.
    PGconn *conn = PQconnectdbParams(keywords, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        QString message = conn ? messageOf(conn) : QStringLiteral("out of memory");
        // libpq may quote a part of a malformed URI back.
        for (const QString &secret : {QUrl(uri).password(), QUrlQuery(QUrl(uri)).queryItemValue(QStringLiteral("password")),
                                      QString::fromUtf8(password)})
            if (!secret.isEmpty())
                message.replace(secret, QStringLiteral("***"));
        *error = QStringLiteral("cannot connect to the database %1: %2").arg(TyaDbConnection::MaskedUrl(uri), message);
        // A failed connection still owns memory, and PQfinish takes null as well. The message is
        // copied before this, since it goes with the connection.
        PQfinish(conn);
        return nullptr;
    }
    PQsetClientEncoding(conn, "UTF8");
    std::unique_ptr<TyaPgConnection> connection(new TyaPgConnection(conn));
    QString ignored;
    // Otherwise an IF NOT EXISTS that finds its object already made sends a notice, which libpq
    // prints to stderr.
    connection->Exec(QStringLiteral("SET client_min_messages TO WARNING"), {}, &ignored);
    return connection;
}

TyaPgConnection::~TyaPgConnection()
{
    PQfinish(FConn);
}

bool TyaPgConnection::Exec(const QString &sql, const QStringList &params, QString *error)
{
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    values.reserve(params.size());
    for (const QString &param : params) {
        values.push_back(param.toUtf8());
        // A null QString goes out as SQL NULL, an empty one as ''. The pointers reach into values,
        // which must live until the statement has run.
        pointers.push_back(param.isNull() ? nullptr : values.back().constData());
    }
    PGresult *result;
    if (params.isEmpty()) {
        result = PQexec(FConn, sql.toUtf8().constData());
    } else {
        // Statements are prepared once per connection.
        QByteArray name = FPrepared.value(sql);
        if (name.isEmpty()) {
            // The count makes the name: trawlex_0, then trawlex_1. Entries are added only after a
            // successful prepare and are not removed, so a name in use is not given again.
            name = "trawlex_" + QByteArray::number(FPrepared.size());
            PGresult *prepared = PQprepare(FConn, name.constData(), sql.toUtf8().constData(), int(params.size()), nullptr);
            const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
            if (!ok)
                *error = messageOf(FConn);
            PQclear(prepared);
            if (!ok)
                return false;
            FPrepared.insert(sql, name);
        }
        result = PQexecPrepared(FConn, name.constData(), int(params.size()), pointers.data(), nullptr, nullptr, 0);
    }
    const ExecStatusType status = PQresultStatus(result);
    // A SELECT such as the schema lock answers with rows, which is success too.
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        *error = messageOf(FConn);
    PQclear(result);
    return ok;
}

// A table that does not exist gives true with an empty list; EnsureTable creates it on that sign.
bool TyaPgConnection::Columns(const QString &table, QStringList &columns, QString *error)
{
    columns.clear();
    const QByteArray name = table.toUtf8();
    const char *values[] = {name.constData()};
    PGresult *result = PQexecParams(FConn,
                                    "SELECT column_name FROM information_schema.columns "
                                    "WHERE table_schema = current_schema() AND table_name = $1 ORDER BY ordinal_position",
                                    1, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (ok) {
        for (int i = 0; i < PQntuples(result); ++i)
            columns << QString::fromUtf8(PQgetvalue(result, i, 0));
    } else {
        *error = messageOf(FConn);
    }
    PQclear(result);
    return ok;
}

// The lock lasts until the transaction ends, so it has to be taken inside one. Sessions exclude
// one another only by using the same number.
QString TyaPgConnection::SchemaLockSql() const
{
    // IF NOT EXISTS does not hold against a CREATE of another session.
    return QStringLiteral("SELECT pg_advisory_xact_lock(73700538)");
}

QString TyaPgConnection::Marker(int n) const
{
    return u'$' + QString::number(n);
}

// Other names become TEXT, among them the empty one that stands for a column without a type.
QString TyaPgConnection::TypeName(const QString &type) const
{
    if (type == QLatin1String("integer"))
        return QStringLiteral("BIGINT");
    if (type == QLatin1String("real"))
        return QStringLiteral("DOUBLE PRECISION");
    if (type == QLatin1String("numeric"))
        return QStringLiteral("NUMERIC");
    return QStringLiteral("TEXT");
}

int TyaPgConnection::RowsPerStatement(int params) const
{
    // With 12 parameters a row, 65535 / 12 gives 5461, cut to 500; with 200 it gives 327 and the
    // parameter limit decides.
    return std::clamp(65535 / std::max(1, params), 1, 500);
}

bool TyaPgConnection::Values(const QString &sql, const QStringList &params, QStringList &values, QString *error)
{
    values.clear();
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;
    texts.reserve(params.size());
    for (const QString &param : params) {
        texts.push_back(param.toUtf8());
        pointers.push_back(texts.back().constData());
    }
    PGresult *result = PQexecParams(FConn, sql.toUtf8().constData(), int(params.size()), nullptr, pointers.data(),
                                    nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (ok) {
        for (int i = 0; i < PQntuples(result); ++i)
            values << QString::fromUtf8(PQgetvalue(result, i, 0));
    } else {
        *error = messageOf(FConn);
    }
    PQclear(result);
    return ok;
}

bool TyaPgConnection::Indexes(const QString &table, QStringList &names, QString *error)
{
    return Values(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = $1"),
                  {table}, names, error);
}

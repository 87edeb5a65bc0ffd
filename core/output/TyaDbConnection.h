#pragma once
// One connection to the results database, SQLite or PostgreSQL, behind one
// small interface: statements with bound text parameters, transactions, the
// columns of a table. Used by one thread at a time (TyaResultDatabase's
// writer thread after it was opened); owns its handle.

#include <QString>
#include <QStringList>

#include <memory>

class TyaDbConnection
{
public:
    virtual ~TyaDbConnection() = default;

    // "sqlite:PATH" (a relative path against base) or "postgresql://..."
    // ("postgres://" too). Answers null with a message without the password.
    static std::unique_ptr<TyaDbConnection> Open(const QString &url, const QString &base, QString *error);
    // The URL as it may be shown: its password replaced by "***".
    static QString MaskedUrl(const QString &url);

    // Runs one statement; a null QString among params binds NULL.
    virtual bool Exec(const QString &sql, const QStringList &params, QString *error) = 0;
    // Column names of table, empty when there is no such table.
    virtual bool Columns(const QString &table, QStringList &columns, QString *error) = 0;
    // The first column of every row a query answers, as text ("" for NULL).
    virtual bool Values(const QString &sql, const QStringList &params, QStringList &values, QString *error) = 0;
    // The names of table's indexes.
    virtual bool Indexes(const QString &table, QStringList &names, QString *error) = 0;
    // Starts a transaction that may write at once.
    virtual QString BeginSql() const { return QStringLiteral("BEGIN"); }
    // Taken inside a transaction before it changes a table's schema, so
    // that processes making the same table at once (the workers of one job)
    // take turns; empty where a write transaction excludes the others.
    virtual QString SchemaLockSql() const { return QString(); }
    // The n-th (1-based) parameter marker.
    virtual QString Marker(int n) const = 0;
    // Rows one multi-row statement should carry, each with params parameters.
    virtual int RowsPerStatement(int params) const
    {
        (void)params;
        return 1;
    }
    // The column type for a type a rule names ("integer", "real", "numeric").
    virtual QString TypeName(const QString &type) const = 0;

    // A name quoted as an SQL identifier.
    static QString QuoteName(const QString &name);
};

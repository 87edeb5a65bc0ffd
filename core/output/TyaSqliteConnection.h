#pragma once
// The SQLite side of TyaDbConnection (libsqlite3): a file, write-ahead log,
// prepared statements kept for the life of the connection.

#include "core/output/TyaDbConnection.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

class TyaSqliteConnection : public TyaDbConnection
{
public:
    static std::unique_ptr<TyaSqliteConnection> Open(const QString &path, QString *error);
    ~TyaSqliteConnection() override;

    bool Exec(const QString &sql, const QStringList &params, QString *error) override;
    bool Columns(const QString &table, QStringList &columns, QString *error) override;
    bool Values(const QString &sql, const QStringList &params, QStringList &values, QString *error) override;
    bool Indexes(const QString &table, QStringList &names, QString *error) override;
    // Takes the write lock at once: another writer of the file makes it
    // wait (busy time-out) instead of failing half-way through.
    QString BeginSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString Marker(int n) const override;
    QString TypeName(const QString &type) const override;

private:
    explicit TyaSqliteConnection(sqlite3 *db) : FDb(db) {}
    sqlite3_stmt *Prepare(const QString &sql, QString *error);

    sqlite3 *FDb = nullptr;
    QHash<QString, sqlite3_stmt *> FStatements;
};

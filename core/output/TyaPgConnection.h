#pragma once
// The PostgreSQL side of TyaDbConnection (libpq): a connection URI, the
// password from the URI, PGPASSFILE or ~/.pgpass as libpq finds it.

#include "core/output/TyaDbConnection.h"

#include <QByteArray>
#include <QHash>

struct pg_conn;

class TyaPgConnection : public TyaDbConnection
{
public:
    static std::unique_ptr<TyaPgConnection> Open(const QString &uri, QString *error);
    ~TyaPgConnection() override;

    bool Exec(const QString &sql, const QStringList &params, QString *error) override;
    bool Columns(const QString &table, QStringList &columns, QString *error) override;
    bool Values(const QString &sql, const QStringList &params, QStringList &values, QString *error) override;
    bool Indexes(const QString &table, QStringList &names, QString *error) override;
    QString SchemaLockSql() const override;
    QString Marker(int n) const override;
    QString TypeName(const QString &type) const override;
    // Many rows per round trip; a statement binds at most 65535 parameters.
    int RowsPerStatement(int params) const override;

private:
    explicit TyaPgConnection(pg_conn *conn) : FConn(conn) {}

    pg_conn *FConn = nullptr;
    QHash<QString, QByteArray> FPrepared;  // statement text -> its name
};

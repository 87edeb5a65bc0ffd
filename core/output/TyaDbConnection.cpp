#include "core/output/TyaDbConnection.h"

#include "core/output/TyaPgConnection.h"
#include "core/output/TyaSqliteConnection.h"

#include <QDir>
#include <QRegularExpression>

std::unique_ptr<TyaDbConnection> TyaDbConnection::Open(const QString &url, const QString &base, QString *error)
{
    if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        QString path = url.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty()) {
            *error = QStringLiteral("no file in the database URL %1").arg(url);
            return nullptr;
        }
        return TyaSqliteConnection::Open(QDir(base).absoluteFilePath(path), error);
    }
    if (url.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return TyaPgConnection::Open(url, error);
    *error = QStringLiteral("unknown database URL %1 (sqlite:PATH or postgresql://...)").arg(MaskedUrl(url));
    return nullptr;
}

QString TyaDbConnection::MaskedUrl(const QString &url)
{
    // scheme://user:password@host... and ...?password=...
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/@:]*):[^/@]*@"));
    static const QRegularExpression query(QStringLiteral("([?&]password=)[^&]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString masked = url;
    masked.replace(userInfo, QStringLiteral("\\1:***@"));
    masked.replace(query, QStringLiteral("\\1***"));
    return masked;
}

QString TyaDbConnection::QuoteName(const QString &name)
{
    QString quoted = name;
    quoted.remove(QChar(0));
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

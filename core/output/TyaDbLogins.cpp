#include "core/output/TyaDbLogins.h"

#include "shared/TyaSecretStore.h"
#include "shared/yAppPaths.h"
#include "shared/yAtomicFile.h"
#include "shared/yTextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

#include <pwd.h>
#include <unistd.h>

namespace {

struct Line {
    QString Key;
    QString Secret;  // the password or a keyring reference
};

bool isPostgres(const QString &url)
{
    return url.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || url.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString loginName()
{
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString quote(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// "a","b" as quote wrote them; anything else answers no fields.
QStringList quotedFields(const QString &record)
{
    QStringList fields;
    qsizetype i = 0;
    const QString line = record.trimmed();
    while (i < line.size()) {
        if (line[i] != u'"')
            return {};
        QString field;
        for (++i;; ++i) {
            if (i >= line.size())
                return {};
            if (line[i] == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            field += line[i];
        }
        fields << field;
        if (i < line.size() && line[i++] != u',')
            return {};
    }
    return fields;
}

QList<Line> readLines(bool *readable = nullptr)
{
    QList<Line> lines;
    if (readable)
        *readable = true;
    const QString file = TyaDbLogins::FileName();
    if (!QFile::exists(file))
        return lines;
    TyaDecodedText text;
    if (!yReadTextFile(file, text)) {
        if (readable)
            *readable = false;
        return lines;
    }
    for (const QString &record : ySplitLines(text.text)) {
        const QStringList fields = quotedFields(record);
        if (fields.size() == 2 && !fields[0].isEmpty())
            lines.append({fields[0], fields[1]});
    }
    return lines;
}

bool writeLines(const QList<Line> &lines, QString *error)
{
    const QString file = TyaDbLogins::FileName();
    QString text;
    for (const Line &line : lines)
        text += quote(line.Key) + u',' + quote(line.Secret) + QStringLiteral("\r\n");
    TyaDecodedText before;
    if (!QFile::exists(file) || !yReadTextFile(file, before))
        before.text.clear();
    // Owner-only before a single password byte is written.
    if (!yWriteFileAtomic(file, text.toUtf8(), error, TyaFileAccess::OwnerOnly))
        return false;
    // Entries of lines gone or changed leave the keyring after.
    yDropVanishedReferences(before.text, text);
    return true;
}

} // namespace

QString TyaDbLogins::FileName()
{
    return yConfigDir() + QStringLiteral("DatabaseLogins.csv");
}

QString TyaDbLogins::KeyOf(const QString &url)
{
    if (!isPostgres(url))
        return QString();
    char *failure = nullptr;
    PQconninfoOption *options = PQconninfoParse(url.toUtf8().constData(), &failure);
    PQfreemem(failure);
    if (!options)
        return QString();
    QString user, host, port, dbname;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (!option->val || !*option->val)
            continue;
        const QString value = QString::fromUtf8(option->val);
        const QByteArray keyword(option->keyword);
        if (keyword == "user")
            user = value;
        else if (keyword == "host")
            host = value;
        else if (keyword == "port")
            port = value;
        else if (keyword == "dbname")
            dbname = value;
    }
    PQconninfoFree(options);
    auto orEnv = [](const QString &value, const char *variable) {
        return value.isEmpty() ? qEnvironmentVariable(variable) : value;
    };
    user = orEnv(user, "PGUSER");
    if (user.isEmpty())
        user = loginName();
    host = orEnv(host, "PGHOST");
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    port = orEnv(port, "PGPORT");
    if (port.isEmpty())
        port = QStringLiteral("5432");
    dbname = orEnv(dbname, "PGDATABASE");
    if (dbname.isEmpty())
        dbname = user;
    return QStringLiteral("%1@%2:%3/%4").arg(user, host, port, dbname);
}

bool TyaDbLogins::HasPassword(const QString &url)
{
    QString password;
    WithoutPassword(url, &password);
    return !password.isNull();
}

QString TyaDbLogins::WithoutPassword(const QString &url, QString *password)
{
    if (password)
        *password = QString();
    if (!isPostgres(url))
        return url;
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/@:?#]*):([^/@?#]*)@"));
    static const QRegularExpression query(QStringLiteral("([?&])password=([^&]*)&?"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString plain = url;
    QString found;
    if (const QRegularExpressionMatch match = userInfo.match(plain); match.hasMatch()) {
        found = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        plain.replace(match.capturedStart(), match.capturedLength(), match.captured(1) + u'@');
    }
    if (const QRegularExpressionMatch match = query.match(plain); match.hasMatch()) {
        found = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        plain.replace(match.capturedStart(), match.capturedLength(), match.captured(1));
        if (plain.endsWith(u'?') || plain.endsWith(u'&'))
            plain.chop(1);
    }
    if (password && (plain != url))
        *password = found.isNull() ? QStringLiteral("") : found;
    return plain;
}

std::optional<QString> TyaDbLogins::PasswordFor(const QString &url)
{
    const QString key = KeyOf(url);
    if (key.isEmpty())
        return std::nullopt;
    for (const Line &line : readLines()) {
        if (line.Key != key)
            continue;
        const QString password = yPasswordFromFile(line.Secret);
        if (password.isEmpty())
            return std::nullopt;
        return password;
    }
    return std::nullopt;
}

bool TyaDbLogins::Store(const QString &url, const QString &password, QString *error)
{
    const QString key = KeyOf(url);
    if (key.isEmpty()) {
        *error = QStringLiteral("not a PostgreSQL database URL");
        return false;
    }
    if (password.contains(u'\n') || password.contains(u'\r')) {
        *error = QStringLiteral("a password cannot hold a line break");
        return false;
    }
    bool readable = true;
    QList<Line> lines = readLines(&readable);
    if (!readable) {
        // Never write over logins that could not be read.
        *error = QStringLiteral("cannot read %1").arg(FileName());
        return false;
    }
    QString oldReference;
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].Key == key) {
            if (TyaSecretStore::IsReference(lines[i].Secret))
                oldReference = lines[i].Secret;
            lines.removeAt(i);
        }
    if (!password.isEmpty())
        lines.append({key, yPasswordForFile(password, QStringLiteral("Trawlex database %1").arg(key), oldReference)});
    return writeLines(lines, error);
}

bool TyaDbLogins::HasPasswordsInFile()
{
    for (const Line &line : readLines())
        if (!line.Secret.isEmpty() && !TyaSecretStore::IsReference(line.Secret))
            return true;
    return false;
}

bool TyaDbLogins::SaveAgain(QString *error)
{
    bool readable = true;
    QList<Line> lines = readLines(&readable);
    if (!readable) {
        *error = QStringLiteral("cannot read %1").arg(FileName());
        return false;
    }
    if (lines.isEmpty())
        return true;
    for (Line &line : lines)
        line.Secret = yPasswordForFile(line.Secret, QStringLiteral("Trawlex database %1").arg(line.Key));
    return writeLines(lines, error);
}

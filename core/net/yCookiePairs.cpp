#include "core/net/yCookiePairs.h"

namespace {

bool hasControlChars(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

QString hostWithoutPort(QString host)
{
    host = host.trimmed();
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        return close > 0 ? host.mid(1, close - 1) : host;
    }
    const qsizetype colon = host.indexOf(u':');
    return colon >= 0 ? host.left(colon) : host;
}

} // namespace

QList<QPair<QString, QString>> yParseCookiePairs(const QString &cookies)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &piece : cookies.split(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0 || hasControlChars(piece))
            continue;
        const QString name = piece.left(eq).trimmed();
        if (name.isEmpty())
            continue;
        pairs.append({name, piece.mid(eq + 1).trimmed()});
    }
    return pairs;
}

QList<QByteArray> yCookieStoreLines(const QString &host, const QString &cookies)
{
    QList<QByteArray> lines;
    const QString domain = hostWithoutPort(host);
    if (domain.isEmpty() || hasControlChars(domain))
        return lines;
    const QByteArray prefix = domain.toUtf8() + "\tFALSE\t/\tFALSE\t0\t";
    for (const auto &[name, value] : yParseCookiePairs(cookies))
        lines.append(prefix + name.toUtf8() + '\t' + value.toUtf8());
    return lines;
}

/*
 * Parses response headers held as plain text lines. yTakeHeaderLine builds the list line by line
 * while a response arrives, and the lookup functions then search that list or take single values
 * apart. Missing values come back as empty strings and an unreadable date as 0, so callers need no
 * error handling.
 */
#include "core/net/yHttpHeaders.h"

#include "core/base/yOleDate.h"

#include <curl/curl.h>

#include <QDateTime>

bool yIsTextContentType(const QString &contentType, bool def)
{
    const QString media = yMediaType(contentType);
    if (media.isEmpty())
        return def;
    return media.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0
        || media.compare(QLatin1String("text/xml"), Qt::CaseInsensitive) == 0
        || media.compare(QLatin1String("text/plain"), Qt::CaseInsensitive) == 0;
}

QString yGetSetCookies(const QStringList &rawHeaders)
{
    // Attributes such as Path or Expires follow the first ";" and are cut off: "Set-Cookie: a=1;
    // Path=/" leaves "a=1".
    QStringList pieces;
    for (const QString &line : rawHeaders) {
        if (!line.startsWith(QLatin1String("set-cookie:"), Qt::CaseInsensitive))
            continue;
        // After the colon; a missing space after it costs no character.
        QString rest = line.mid(11);
        const qsizetype semicolon = rest.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            rest.truncate(semicolon);
        pieces.append(rest.trimmed());
    }
    return pieces.join(QStringLiteral("; "));
}

QString yMediaType(const QString &contentType)
{
    const qsizetype semicolon = contentType.indexOf(QLatin1Char(';'));
    return (semicolon >= 0 ? contentType.left(semicolon) : contentType).trimmed();
}

QString yContentTypeCharset(const QString &contentType)
{
    const QStringList params = contentType.split(QLatin1Char(';'));
    // Starts at 1 because piece 0 is the media type itself.
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QString param = params[i].trimmed();
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq < 0 || param.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = param.mid(eq + 1).trimmed();
        // Quotes are removed only as a matching pair; the size check keeps a single quote
        // character from being its own partner.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return QString();
}

QString yHeaderValue(const QStringList &rawHeaders, const QString &name)
{
    for (const QString &line : rawHeaders) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line that starts with a colon has no name and is passed over.
        if (colon > 0 && QStringView(line).left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

bool yTakeHeaderLine(QString line, QString &statusLine, int &statusCode, QStringList &rawHeaders)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (line.startsWith(QLatin1String("HTTP/"), Qt::CaseInsensitive)) {
        statusLine = line.trimmed();
        // Headers of a redirect or interim answer must not mix with those of the response that
        // follows.
        rawHeaders.clear();
        bool ok = false;
        // Field 1 between spaces is the code: "HTTP/1.1 206 Partial Content" gives 206, and
        // "HTTP/2 200" works without a reason text.
        const int code = statusLine.section(QLatin1Char(' '), 1, 1).toInt(&ok);
        statusCode = ok ? code : -1;
        return false;
    }
    if (line.isEmpty())
        return true;
    // A folded line is joined to the header before it with one space. With no header before it, it
    // is treated like an ordinary line and kept only if it has a colon.
    if ((line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) && !rawHeaders.isEmpty())
        rawHeaders.last() += QLatin1Char(' ') + line.trimmed();
    else if (line.contains(QLatin1Char(':')))
        rawHeaders.append(line);
    return false;
}

double yHttpDateToOle(const QString &httpDate)
{
    const QByteArray text = httpDate.trimmed().toLatin1();
    if (text.isEmpty())
        return 0;
    const time_t seconds = curl_getdate(text.constData(), nullptr);
    // curl_getdate answers -1 for text it cannot read as a date.
    if (seconds == time_t(-1))
        return 0;
    return yUnixTimeToOle(qint64(seconds));
}

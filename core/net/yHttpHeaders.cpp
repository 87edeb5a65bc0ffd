/*
 * Collects the header lines of a response and picks values out of them. yTakeHeaderLine builds the
 * raw list line by line in the caller's variables, and yHeaderValue and yGetSetCookies search such
 * a list. yMediaType and yContentTypeCharset take a single Content-Type value apart. A date first
 * goes to a strict fixed-width reader and reaches curl_getdate only when that one declines.
 * Nothing is kept between calls.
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
    QStringList pieces;
    for (const QString &line : rawHeaders) {
        if (!line.startsWith(QLatin1String("set-cookie:"), Qt::CaseInsensitive))
            continue;
        // After the colon; a missing space after it costs no character.
        QString rest = line.mid(11);
        // Only the name=value pair is kept: "Set-Cookie: a=1; Path=/" leaves " a=1; Path=/" after
        // the 11 characters of the name and colon, then "a=1".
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
    // Part 0 is the media type, so the parameters start at 1.
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QString param = params[i].trimmed();
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq < 0 || param.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = param.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from counting as both ends of a pair, and keeps
        // front() and back() off an empty value.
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
        // A line without a colon (-1) or with nothing before it (0) has no name to compare.
        if (colon > 0 && QStringView(line).left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

bool yTakeHeaderLine(QString line, QString &statusLine, int &statusCode, QStringList &rawHeaders)
{
    // Both line end characters go, so that the "\r\n" closing the headers becomes the empty line
    // tested below.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (line.startsWith(QLatin1String("HTTP/"), Qt::CaseInsensitive)) {
        statusLine = line.trimmed();
        // Headers gathered so far belong to an earlier response; without this its cookies would
        // mix with those of the new one.
        rawHeaders.clear();
        bool ok = false;
        // The second space-separated part is the code: "HTTP/1.1 200 OK" gives 200, and "HTTP/2
        // 404" works without a reason phrase.
        const int code = statusLine.section(QLatin1Char(' '), 1, 1).toInt(&ok);
        statusCode = ok ? code : -1;
        return false;
    }
    if (line.isEmpty())
        return true;
    // "X: a" followed by a line "\tb" becomes "X: a b". With no header to continue, the line is
    // judged like any other, as last() needs a non-empty list.
    if ((line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) && !rawHeaders.isEmpty())
        rawHeaders.last() += QLatin1Char(' ') + line.trimmed();
    else if (line.contains(QLatin1Char(':')))
        rawHeaders.append(line);
    return false;
}

namespace {

// Two digits at p, or -1.
int twoDigits(const char *p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of the March-based year: 6 November gives (153 * 8 + 2) / 5 + 5 = 250, and 1 March gives
    // 0.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1970-01-01.
    // For 6 November 1994: 4 * 146097 + 144155 - 719468 = 9075.
    return qint64(era) * 146097 + doe - 719468;
}

// The form every current server sends ("Sun, 06 Nov 1994 08:49:37 GMT",
// each page has one), read without the general date parser; anything
// unusual is left to it (-1).
qint64 imfFixdate(const QByteArray &t)
{
    static const char kDays[] = "MonTueWedThuFriSatSun";
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // The length is tested first, as the fixed positions read here and below exist only in a text
    // of 29 bytes.
    if (t.size() != 29 || t[3] != ',' || t[4] != ' ' || t[7] != ' ' || t[11] != ' ' || t[16] != ' '
        || t[19] != ':' || t[22] != ':' || t[25] != ' ' || !t.endsWith("GMT"))
        return -1;
    bool weekday = false;
    for (int i = 0; i < 7 && !weekday; ++i)
        weekday = t.startsWith(QByteArrayView(kDays + 3 * i, 3));
    int month = 0;
    for (int i = 0; i < 12 && !month; ++i)
        if (QByteArrayView(t.constData() + 8, 3) == QByteArrayView(kMonths + 3 * i, 3))
            month = i + 1;
    const int day = twoDigits(t.constData() + 5);
    const int century = twoDigits(t.constData() + 12);
    const int years = twoDigits(t.constData() + 14);
    const int hour = twoDigits(t.constData() + 17);
    const int minute = twoDigits(t.constData() + 20);
    const int second = twoDigits(t.constData() + 23);
    // A part that is not two digits arrives as -1 and fails these ranges; a bad day is caught
    // below. Second 60 is also left to the general parser.
    if (!weekday || !month || century < 19 || years < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return -1;
    const int year = century * 100 + years;
    static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Refusing years before 1970 keeps the result from being negative, so -1 can only mean "not
    // read".
    if (year < 1970 || day < 1 || day > kLength[month - 1] + (month == 2 && leap ? 1 : 0))
        return -1;
    // The example above gives 9075 * 86400 + 31777 = 784111777.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace

double yHttpDateToOle(const QString &httpDate)
{
    const QByteArray text = httpDate.trimmed().toLatin1();
    if (text.isEmpty())
        return 0;
    // 0 is a valid result here, the first second of 1970.
    if (const qint64 fixed = imfFixdate(text); fixed >= 0)
        return yUnixTimeToOle(fixed);
    const time_t seconds = curl_getdate(text.constData(), nullptr);
    if (seconds == time_t(-1))
        return 0;
    return yUnixTimeToOle(qint64(seconds));
}

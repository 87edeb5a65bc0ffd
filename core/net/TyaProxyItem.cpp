#include "core/net/TyaProxyItem.h"

#include "shared/yTrimText.h"

namespace {

// Takes the text before the first ":" as the next field and leaves the
// trimmed rest in remainder; without a ":" the whole remainder is the field.
QString takeField(QString &remainder)
{
    const qsizetype colon = remainder.indexOf(QLatin1Char(':'));
    QString field;
    if (colon < 0) {
        field = remainder;
        remainder.clear();
    } else {
        field = remainder.left(colon);
        remainder = yTrimView(QStringView(remainder).mid(colon + 1)).toString();
    }
    return yTrimText(field);
}

// An optional sign followed by decimal digits only.
bool isDecimalInteger(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

int parsePort(const QString &text)
{
    if (!isDecimalInteger(text))
        return TyaProxyItem::kDefaultPort;
    bool ok = false;
    const int port = text.toInt(&ok);
    // A value no connection can use counts as bad as well.
    if (!ok || port < 1 || port > 65535)
        return TyaProxyItem::kDefaultPort;
    return port;
}

bool parseSwitch(const QString &text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (!isDecimalInteger(text))
        return false;
    // Any integer, however long: non-zero is true.
    for (QChar c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// A leading "scheme://" (socks5://, socks5h://, http://, ...): answers its
// length, 0 when there is none. The plain entry format has no "://", so old
// lists read as before.
qsizetype schemeLength(const QString &text)
{
    const qsizetype mark = text.indexOf(QLatin1String("://"));
    if (mark <= 0 || !text[0].isLetter())
        return 0;
    for (qsizetype i = 1; i < mark; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.'))
            return 0;
    }
    return mark + 3;
}

} // namespace

TyaProxyItem TyaProxyItem::FromText(const QString &proxyText)
{
    TyaProxyItem item;
    QString rest = yTrimText(proxyText);
    // The scheme stays part of the server, which libcurl reads as the proxy's kind.
    const qsizetype scheme = schemeLength(rest);
    const QString prefix = rest.left(scheme);
    rest = rest.mid(scheme);
    item.FProxyServer = prefix + takeField(rest);
    const QString port = takeField(rest);
    item.FProxyPort = parsePort(port);
    if (prefix.startsWith(QLatin1String("socks"), Qt::CaseInsensitive) && port.isEmpty())
        item.FProxyPort = kDefaultSocksPort;
    item.FProxyUserName = takeField(rest);
    item.FProxyPassword = takeField(rest);
    item.FBasicAuthentication = parseSwitch(takeField(rest));
    return item;
}

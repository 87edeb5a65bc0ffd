#include "proxy-test/yProxyAddress.h"

#include "shared/yTrimText.h"

#include <QStringList>

namespace proxsift {

namespace {

bool isDigits(const QString &text)
{
    // Without this check an empty part would pass, as the loop would find nothing wrong.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isOctet(const QString &part)
{
    if (!isDigits(part))
        return false;
    bool ok = false;
    const qlonglong value = part.toLongLong(&ok);
    // A number too long for 64 bits clears ok and is refused, while leading zeros such as "007"
    // pass.
    return ok && value >= 0 && value <= 255;
}

// Three parts up to a "." each, then the whole rest as the fourth.
bool isIpv4(const QString &token)
{
    QString rest = token;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        const QString part = dot < 0 ? QString() : rest.left(dot);
        if (!isOctet(part))
            return false;
        rest = rest.mid(dot + 1);
    }
    // For "1.2.3.4.5" the rest is "4.5", which is not all digits, so five parts fail.
    return isOctet(rest);
}

} // namespace

QString yExtractProxyAddress(const QString &text)
{
    QString cleaned = yTrimText(text);
    if (cleaned.isEmpty())
        return QString();
    for (QChar &c : cleaned)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')))
            c = QLatin1Char(' ');
    cleaned = yTrimText(cleaned);
    if (cleaned.isEmpty())
        return QString();
    QString address;
    for (const QString &token : cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (address.isEmpty()) {
            if (isIpv4(token))
                address = token;
        } else if (isDigits(token)) {
            return address + QLatin1Char(':') + token;
        }
    }
    return address;
}

} // namespace proxsift

#include "core/net/yEntityValidator.h"

#include "core/net/yHttpHeaders.h"

#include <cmath>

namespace {

// The opaque part of an ETag ("xyz" of W/"xyz"); empty when it is no tag.
QString opaqueTag(const QString &etag)
{
    QString tag = etag.trimmed();
    if (tag.startsWith(QLatin1String("W/")))
        tag = tag.mid(2);
    if (tag.size() < 2 || !tag.startsWith(u'"') || !tag.endsWith(u'"'))
        return QString();
    return tag;
}

bool isStrongTag(const QString &etag)
{
    return !etag.startsWith(QLatin1String("W/")) && !opaqueTag(etag).isEmpty();
}

// Header text that may go back into a request line as it is.
bool printable(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

QString yIfRangeValidator(const QStringList &rawHeaders)
{
    const QString etag = yHeaderValue(rawHeaders, QStringLiteral("ETag")).trimmed();
    if (isStrongTag(etag))
        return printable(etag) ? etag : QString();
    // A weak tag may not be sent in If-Range; a date only when it is strong.
    const QString modified = yHeaderValue(rawHeaders, QStringLiteral("Last-Modified")).trimmed();
    const double modifiedOle = yHttpDateToOle(modified);
    const double dateOle = yHttpDateToOle(yHeaderValue(rawHeaders, QStringLiteral("Date")));
    if (modifiedOle == 0 || dateOle == 0 || (dateOle - modifiedOle) * 86400.0 < 60.0 || !printable(modified))
        return QString();
    return modified;
}

TyaValidatorMatch yCompareValidator(const QString &validator, const QStringList &answerHeaders)
{
    if (validator.isEmpty())
        return yvmUnknown;
    if (validator.startsWith(u'"')) {
        const QString etag = yHeaderValue(answerHeaders, QStringLiteral("ETag"));
        if (opaqueTag(etag).isEmpty())
            return yvmUnknown;
        return yEntityTagsMatchWeakly(validator, etag) ? yvmSame : yvmChanged;
    }
    const double asked = yHttpDateToOle(validator);
    const double given = yHttpDateToOle(yHeaderValue(answerHeaders, QStringLiteral("Last-Modified")));
    if (asked == 0 || given == 0)
        return yvmUnknown;
    return std::fabs(asked - given) * 86400.0 < 1.0 ? yvmSame : yvmChanged;
}

bool yEntityTagsMatchWeakly(const QString &a, const QString &b)
{
    const QString x = opaqueTag(a);
    return !x.isEmpty() && x == opaqueTag(b);
}

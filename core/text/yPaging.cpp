/*
 * Turns text from pages and rules into page numbers, counts and page URLs. Counts are capped and
 * the arithmetic saturates at the qint64 limits, so large input gives a bounded number instead of
 * a wrapped one. The URL builder is plain text substitution, in which the order of the
 * replacements matters.
 */
#include "core/text/yPaging.h"

#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "core/text/yUrl.h"

#include <QStringList>

#include <limits>

namespace {

// A missing field reads as "", so a calc of just "5" has no operator and ends up multiplying.
QString calcField(const QStringList &fields, int index)
{
    if (index >= fields.size())
        return QString();
    return yDequote(yTrimBlanks(fields[index]).toString());
}

qint64 saturated(bool positive)
{
    return positive ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

int yReadPageCount(const QString &text, bool *found, bool *capped)
{
    const QString digits = yTrimBlanks(yExtractNumber(text)).toString();
    if (found)
        *found = !digits.isEmpty();
    // More digits than the cap has cannot be below it.
    const bool over = digits.size() > 7 || digits.toInt() > kMaxPageCount;
    if (capped)
        *capped = over;
    if (digits.isEmpty())
        return 0;
    // At most seven digits get this far, so toInt cannot overflow.
    return over ? kMaxPageCount : digits.toInt();
}

qint64 yApplyPageCalc(qint64 value, const QString &calc)
{
    QStringList fields;
    yExtractFields(QStringLiteral(","), QString(), calc, true, &fields);
    const QString number = calcField(fields, 0);
    const QString op = calcField(fields, 1);
    if (number.isEmpty() && op.isEmpty())
        return value;
    // An unreadable number becomes 0: with "+" or "-" the value stays as it is, while multiplying
    // gives 0.
    int n = 0;
    if (!yTryReadRuleInt(number, n))
        n = 0;
    qint64 result = 0;
    if (op == QLatin1String("+")) {
        // An addition can overflow only in the direction of n, so the sign of n picks the limit;
        // for subtraction it is the opposite one.
        return __builtin_add_overflow(value, qint64(n), &result) ? saturated(n > 0) : result;
    } else if (op == QLatin1String("-")) {
        return __builtin_sub_overflow(value, qint64(n), &result) ? saturated(n < 0) : result;
    } else if (op == QLatin1String("/")) {
        return n == 0 ? value : value / n;
    } else if (op == QLatin1String("%")) {
        if (n == 0)
            return value;
        // With 41 and 20 the quotient is 2 with remainder 1, giving 3. For -41 and 20 truncation
        // to -2 has already rounded up.
        const qint64 quotient = value / n;
        // Round up: one more when a remainder is left on the positive side.
        const bool up = value % n != 0 && ((value > 0) == (n > 0));
        return up ? quotient + 1 : quotient;
    }
    return __builtin_mul_overflow(value, qint64(n), &result) ? saturated((value > 0) == (n > 0)) : result;
}

QString yFormatPageUrl(const QString &pattern, const QString &pageSign, const QString &token,
                       const QString &parentUrl, const QString &deleteSign)
{
    // The token goes in before the base URL, so a pageSign that occurs inside parentUrl is left
    // alone.
    QString url = pattern;
    if (!pageSign.isEmpty())
        url = yReplaceAllIgnoringCase(url, pageSign, token);

    QString base = parentUrl;
    if (!deleteSign.isEmpty()) {
        const qsizetype cut = base.indexOf(deleteSign);
        if (cut >= 0)
            base.truncate(cut);
    }
    base = yTrimBlanks(base).toString();
    if (base.endsWith(u'/'))
        url = yReplaceAllIgnoringCase(url, QStringLiteral("%Url%/"), QStringLiteral("%Url%"));
    url = yReplaceAllIgnoringCase(url, QStringLiteral("%Url%"), base);

    const QString ext = yGetUrlFileExt(base);
    if (!ext.isEmpty() && base.endsWith(ext))
        base.chop(ext.size());
    // Tested again because cutting the extension may have changed how base ends.
    if (base.endsWith(u'/'))
        url = yReplaceAllIgnoringCase(url, QStringLiteral("%UrlEx%/"), QStringLiteral("%UrlEx%"));
    return yReplaceAllIgnoringCase(url, QStringLiteral("%UrlEx%"), base);
}

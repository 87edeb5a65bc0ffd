#include "core/net/yContentRange.h"

namespace {

// Decimal digits only (no sign, no space), fitting into 63 bits.
bool takeNumber(QStringView text, qint64 &value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

} // namespace

std::optional<TyaContentRange> yParseContentRange(const QString &value)
{
    const QStringView text = QStringView(value).trimmed();
    if (!text.startsWith(u"bytes", Qt::CaseInsensitive))
        return std::nullopt;
    QStringView rest = text.mid(5);
    // At least one blank between the unit and the range.
    if (rest.isEmpty() || (rest.front() != u' ' && rest.front() != u'\t'))
        return std::nullopt;
    rest = rest.trimmed();
    const qsizetype dash = rest.indexOf(u'-');
    const qsizetype slash = rest.indexOf(u'/');
    if (dash <= 0 || slash <= dash + 1)
        return std::nullopt;
    TyaContentRange range;
    if (!takeNumber(rest.left(dash), range.First) || !takeNumber(rest.mid(dash + 1, slash - dash - 1), range.Last))
        return std::nullopt;
    const QStringView total = rest.mid(slash + 1);
    if (total != u"*" && !takeNumber(total, range.Total))
        return std::nullopt;
    if (range.Last < range.First || (range.Total >= 0 && range.Last >= range.Total))
        return std::nullopt;
    return range;
}

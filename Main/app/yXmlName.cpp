/*
 * Turns free text into XML element names. One test for the first character and one for the later
 * ones serve both the check and the escaping, so exactly the names yIsPlainXmlName refuses are
 * changed.
 */
#include "Main/app/yXmlName.h"

#include <QChar>
#include <QList>

namespace {

bool startChar(char32_t c)
{
    // Setting bit 0x20 folds ASCII capitals to small letters: "A" (0x41) becomes 0x61, while "["
    // (0x5B) becomes 0x7B, past "z", and fails.
    return c == U'_' || (c < 0x80 ? ((c | 0x20) >= U'a' && (c | 0x20) <= U'z') : QChar::isLetter(c));
}

bool nameChar(char32_t c)
{
    if (startChar(c) || c == U'-' || c == U'.')
        return true;
    if (c < 0x80)
        return c >= U'0' && c <= U'9';
    return QChar::isDigit(c) || QChar::isMark(c);
}

} // namespace

bool yIsPlainXmlName(const QString &name)
{
    // Code points are tested instead of UTF-16 units, so a character stored as a surrogate pair is
    // judged as one.
    const QList<uint> chars = name.toUcs4();
    if (chars.isEmpty() || !startChar(chars.front()))
        return false;
    for (const uint c : chars)
        if (!nameChar(c))
            return false;
    return true;
}

QByteArray yXmlElementName(const QString &name)
{
    if (yIsPlainXmlName(name))
        return name.toUtf8();
    if (name.isEmpty())
        return QByteArrayLiteral("_");
    QString out;
    bool first = true;
    // "2 b" becomes "_x0032__x0020_b": the digit is escaped only because it comes first, the space
    // because it may stand nowhere.
    for (const uint c : name.toUcs4()) {
        if (first ? startChar(c) : nameChar(c))
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        else
            out += QStringLiteral("_x") + QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                   + QLatin1Char('_');
        first = false;
    }
    return out.toUtf8();
}

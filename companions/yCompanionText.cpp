/*
 * Fills translated texts in a single pass from left to right, so a "%s" inside an argument is not
 * expanded again.
 */
#include "companions/yCompanionText.h"

#include "shared/yLanguageText.h"

QString yFormatText(const QString &text, const QStringList &args)
{
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A "%" at the end or before another character, as in "50% off", passes through unchanged.
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar kind = text[i + 1];
            if (kind == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
            if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
                if (next < args.size())
                    result += args[next];
                // Counted even without an argument: "%s of %d" with only "3" gives "3 of ".
                ++next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString yLanguageFormat(const QString &key, const QString &defaultText, const QStringList &args)
{
    return yFormatText(yGetLanguageText(key, defaultText), args);
}

#pragma once
// Small text rules shared by the rule model and the matcher: trimming of
// blanks (every code unit up to 32), Booleans and integers as rule values
// write them, and the "%Name%" form of a parameter reference. All work on
// views and allocate nothing unless they return a QString.

#include "shared/yTrimText.h"

#include <QString>
#include <QStringView>

// Drops leading and trailing code units <= 32 (yTrimView).
inline QStringView yTrimBlanks(QStringView s)
{
    return yTrimView(s);
}
inline bool yIsBlank(QStringView text) { return yTrimBlanks(text).isEmpty(); }

// Equal ignoring case, as QStringView::compare(Qt::CaseInsensitive) says;
// ASCII is compared inline, the rest of a text with non-ASCII by Qt.
inline bool yEqualsIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if ((x | y) >= 128)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}
inline bool yStartsWithIgnoringCase(QStringView text, QStringView prefix)
{
    return prefix.size() <= text.size() && yEqualsIgnoringCase(text.first(prefix.size()), prefix);
}
inline bool yEndsWithIgnoringCase(QStringView text, QStringView suffix)
{
    return suffix.size() <= text.size() && yEqualsIgnoringCase(text.last(suffix.size()), suffix);
}

// "True"/"False" in any case, or an integer (decimal or 0x/$ hexadecimal),
// non-zero being true; anything else gives def.
bool yReadRuleBool(QStringView text, bool def);

// A decimal or hexadecimal integer in the 32-bit range, else def.
int yReadRuleInt(QStringView text, int def);
bool yTryReadRuleInt(QStringView text, int &value);

// The trimmed text begins and ends with "%" (a lone "%" counts too).
bool yIsPercentForm(QStringView trimmed);

// The name inside "%...%": the percent quotes removed, "%%" read as one "%",
// anything after the closing "%" dropped. A text without the closing "%"
// comes back unchanged.
QString yPercentName(QStringView trimmed);

// Replaces every occurrence of what (ignoring case) by with.
QString yReplaceAllIgnoringCase(const QString &text, const QString &what, const QString &with);

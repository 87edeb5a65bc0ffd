#pragma once
// Small text rules shared by the rule model and the matcher: trimming of
// blanks (every code unit up to 32), Booleans and integers as rule values
// write them, and the "%Name%" form of a parameter reference. All work on
// views and allocate nothing unless they return a QString.

#include <QString>
#include <QStringView>

// Drops leading and trailing code units <= 32.
inline QStringView yTrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.sliced(b, e - b);
}
inline bool yIsBlank(QStringView text) { return yTrimBlanks(text).isEmpty(); }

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

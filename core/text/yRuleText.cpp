/*
 * Interprets single values written in rule texts: Booleans, 32-bit integers and percent-quoted
 * names. Unreadable input gives the caller's default, a false return or the text unchanged.
 */
#include "core/text/yRuleText.h"

#include "shared/TyaIniFile.h"

bool yReadRuleBool(QStringView text, bool def)
{
    const QStringView t = yTrimBlanks(text);
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    qint64 v;
    if (TyaIniFile::parseInteger(t, v))
        return v != 0;
    return def;
}

bool yTryReadRuleInt(QStringView text, int &value)
{
    qint64 v;
    // Parsing into 64 bits first lets 2147483648 be refused instead of wrapping; value is not
    // written on failure.
    if (!TyaIniFile::parseInteger(text, v) || v < qint64(INT32_MIN) || v > qint64(INT32_MAX))
        return false;
    value = int(v);
    return true;
}

int yReadRuleInt(QStringView text, int def)
{
    int v;
    return yTryReadRuleInt(text, v) ? v : def;
}

bool yIsPercentForm(QStringView t)
{
    return !t.isEmpty() && t.front() == u'%' && t.back() == u'%';
}

QString yPercentName(QStringView t)
{
    if (t.isEmpty() || t.front() != u'%')
        return t.toString();
    QString name;
    name.reserve(t.size());
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i] == u'%') {
            // "%a%%b%c" gives "a%b" and drops the c; "%%" alone gives an empty name, since no
            // second "%" follows the closing one.
            if (i + 1 < t.size() && t[i + 1] == u'%') {
                name.append(u'%');
                ++i;
                continue;
            }
            return name; // closing quote; the rest is dropped
        }
        name.append(t[i]);
    }
    return t.toString(); // never closed
}

QString yReplaceAllIgnoringCase(const QString &text, const QString &what, const QString &with)
{
    // An empty search text would match at every position and insert with throughout.
    if (what.isEmpty())
        return text;
    QString r = text;
    r.replace(what, with, Qt::CaseInsensitive);
    return r;
}

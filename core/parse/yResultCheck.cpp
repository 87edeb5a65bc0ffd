/*
 * Decides whether one result item passes a list of textual checks. yCheckResultList walks the
 * lines in order, recognise maps the prefix of each to a test, and runTest applies it to the text
 * or the title. A line can settle the answer at once, so the order of lines matters. Limits that
 * cannot be read let the size, date and length tests pass instead of rejecting the item.
 */
#include "core/parse/yResultCheck.h"

#include "core/net/yPageFetch.h"
#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

enum class Test {
    None, Contains, NotContains, Starts, NotStarts, Ends, NotEnds, Text, NotText,
    LenMore, LenLess, LeftLenMore, LeftLenLess, RightLenMore, RightLenLess,
    SizeMore, SizeLess, DateMore, DateLess
};

struct Prefix { const char16_t *text; Test test; };

// No prefix here is the beginning of another, so the first match is the sole match and the order
// of rows is free.
constexpr Prefix kPrefixes[] = {
    {u"contains=", Test::Contains}, {u"contains<>", Test::NotContains},
    {u"starts=", Test::Starts}, {u"starts<>", Test::NotStarts},
    {u"ends=", Test::Ends}, {u"ends<>", Test::NotEnds},
    {u"text=", Test::Text}, {u"text<>", Test::NotText},
    {u"len>", Test::LenMore}, {u"len<", Test::LenLess},
    {u"leftlen>", Test::LeftLenMore}, {u"leftlen<", Test::LeftLenLess},
    {u"rightlen>", Test::RightLenMore}, {u"rightlen<", Test::RightLenLess},
    {u"size>", Test::SizeMore}, {u"size<", Test::SizeLess},
    {u"date>", Test::DateMore}, {u"date<", Test::DateLess},
};

// Fills argument with the rest of the field after the prefix, blanks included; when nothing
// matches, argument stays untouched.
Test recognise(const QString &field, QString &argument)
{
    for (const Prefix &p : kPrefixes) {
        const QStringView prefix(p.text);
        if (field.startsWith(prefix, Qt::CaseInsensitive)) {
            argument = field.mid(prefix.size());
            return p.test;
        }
    }
    return Test::None;
}

// Counts the characters before the first leftSign, or the whole subject when the sign is empty or
// absent. With "abc-de" and "-" this gives 3, and rightLength gives 2.
qsizetype leftLength(const QString &subject, const QString &leftSign)
{
    const qsizetype at = leftSign.isEmpty() ? -1 : subject.indexOf(leftSign);
    return at < 0 ? subject.size() : at;
}

qsizetype rightLength(const QString &subject, const QString &leftSign)
{
    const qsizetype at = leftSign.isEmpty() ? -1 : subject.indexOf(leftSign);
    return at < 0 ? subject.size() : subject.size() - at - leftSign.size();
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day: noon on 1
// January 1900 gives 2.5.
double toOleDate(const QDateTime &dt)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(dt.date()));
    return days + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

bool runTest(Test test, const QString &arg, const QString &subject, const QString &leftSign, bool sizeUnknown,
             double size)
{
    // An unreadable number becomes -1, and the length tests treat -1 as no limit.
    const auto number = [&]() { return yReadRuleInt(arg, -1); };
    switch (test) {
    case Test::Contains: return !arg.isEmpty() && subject.contains(arg, Qt::CaseInsensitive);
    // An empty argument fails "contains=" but passes "contains<>", so the two stay exact
    // opposites.
    case Test::NotContains: return !(!arg.isEmpty() && subject.contains(arg, Qt::CaseInsensitive));
    case Test::Starts: return subject.startsWith(arg, Qt::CaseInsensitive);
    case Test::NotStarts: return !subject.startsWith(arg, Qt::CaseInsensitive);
    case Test::Ends: return subject.endsWith(arg, Qt::CaseInsensitive);
    case Test::NotEnds: return !subject.endsWith(arg, Qt::CaseInsensitive);
    case Test::Text: return subject.compare(arg, Qt::CaseInsensitive) == 0;
    case Test::NotText: return subject.compare(arg, Qt::CaseInsensitive) != 0;
    case Test::LenMore: { const int n = number(); return n == -1 || subject.size() > n; }
    // The "less" tests are the complement of the "more" tests and include the limit itself:
    // "len<5" accepts a length of 5.
    case Test::LenLess: { const int n = number(); return n == -1 || subject.size() <= n; }
    case Test::LeftLenMore: { const int n = number(); return n == -1 || leftLength(subject, leftSign) > n; }
    case Test::LeftLenLess: { const int n = number(); return n == -1 || leftLength(subject, leftSign) <= n; }
    case Test::RightLenMore: { const int n = number(); return n == -1 || rightLength(subject, leftSign) > n; }
    case Test::RightLenLess: { const int n = number(); return n == -1 || rightLength(subject, leftSign) <= n; }
    case Test::SizeMore:
    case Test::SizeLess: {
        bool ok = false;
        const double n = yTrimBlanks(arg).toDouble(&ok);
        // Leaving here before the size is needed spares the yURLGetSize call when there is no
        // usable limit.
        if (!ok || n == -1)
            return true;
        // The subject itself serves as the address to ask; a known size is used as given.
        const double s = sizeUnknown ? yURLGetSize(subject, true, true) : size;
        return test == Test::SizeMore ? s > n : s <= n;
    }
    case Test::DateMore:
    case Test::DateLess: {
        double d;
        // The limit is read first, so an unreadable date passes without asking for the remote
        // time.
        if (!yReadUserDate(arg, d))
            return true;
        const double remote = yURLGetTime(subject, true, true);
        return test == Test::DateMore ? remote > d : remote <= d;
    }
    case Test::None:
        break;
    }
    return true;
}

} // namespace

// Tries the system's date-time formats, then its date formats, then ISO, and the first valid
// reading wins. A date without a time counts as the start of that day. oleDate is written on
// success only.
bool yReadUserDate(const QString &text, double &oleDate)
{
    const QString t = yTrimBlanks(text).toString();
    if (t.isEmpty())
        return false;
    const QLocale locale = QLocale::system();
    for (const QString &format : {locale.dateTimeFormat(QLocale::ShortFormat), locale.dateTimeFormat(QLocale::LongFormat)}) {
        const QDateTime dt = locale.toDateTime(t, format);
        if (dt.isValid()) {
            oleDate = toOleDate(dt);
            return true;
        }
    }
    for (const QString &format : {locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat)}) {
        const QDate d = locale.toDate(t, format);
        if (d.isValid()) {
            oleDate = toOleDate(d.startOfDay());
            return true;
        }
    }
    QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    // An invalid QDate gives an invalid QDateTime, so the check below covers both ISO attempts.
    if (!iso.isValid())
        iso = QDate::fromString(t, Qt::ISODate).startOfDay();
    if (!iso.isValid())
        return false;
    oleDate = toOleDate(iso);
    return true;
}

// A plain line that fails ends the list with false, and an OR line that passes ends it with true;
// a failing OR line or a passing plain line moves on. With "contains=.jpg,0,1" then
// "contains=.png,0,1", the text "a.gif" passes neither and gets the default, true, unless an
// "or=1" line was met.
bool yCheckResultList(const QStringList &lines, const QString &text, bool sizeUnknown, double size,
                      const QString &title)
{
    bool result = true;
    QString leftSign;
    for (const QString &line : lines) {
        const QString s = yDequote(yTrimBlanks(line).toString());
        if (s.startsWith(QLatin1String("leftsign="), Qt::CaseInsensitive)) {
            // Taken before the comma split, so the sign may itself be a comma. It applies only to
            // the lines that follow.
            leftSign = s.mid(9);
            continue;
        }
        if (s.startsWith(QLatin1String("or="), Qt::CaseInsensitive)) {
            // Changes the answer for reaching the end of the list; a later "or=0" does not set it
            // back.
            if (yTrimBlanks(QStringView(s).sliced(3)) == u"1")
                result = false;
            continue;
        }
        QStringList fields;
        yExtractFields(QStringLiteral(","), QString(), s, true, &fields);
        if (fields.isEmpty())
            continue;
        QString arg;
        const Test test = recognise(fields[0], arg);
        if (test == Test::None)
            continue;
        // Field 1 selects the title and field 2 marks an OR line; a missing field counts as not
        // set.
        const auto flag = [&](int i) {
            return i < fields.size() && yTrimBlanks(fields[i]).compare(u"1", Qt::CaseInsensitive) == 0;
        };
        const QString &subject = flag(1) ? title : text;
        const bool orLine = flag(2);
        const bool passed = runTest(test, arg, subject, leftSign, sizeUnknown, size);
        if (orLine && passed)
            return true;
        if (!orLine && !passed)
            return false;
    }
    return result;
}

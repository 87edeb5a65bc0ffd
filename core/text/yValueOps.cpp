/*
 * Carries out the text operations that rules ask for, either by number through yPartOperation or
 * by name through yGetTextOperation. The latter takes the operation name from field 0, works out
 * the source text and hands over to one of the functions above it or to the URL helpers.
 * Parameters and pages are reached only through the expand and fetch callbacks, so the code here
 * needs no access to rules or network.
 */
#include "core/text/yValueOps.h"

#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"
#include "core/text/yUrl.h"

#include <QRandomGenerator>
#include <QUrl>

namespace {

// Delphi-style integer field: trimmed decimal/hex integer, def otherwise.
int intField(const QString &text, int def)
{
    return yReadRuleInt(yTrimBlanks(text), def);
}

} // namespace

QString yWinExtractFileName(const QString &path)
{
    // With neither separator both searches give -1, and mid(0) returns the whole path.
    const qsizetype k = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
    return path.mid(k + 1);
}

QString yWinExtractFileExt(const QString &path)
{
    qsizetype k = -1;
    // The first of the three characters met from the end decides, so the dot in "C:\d.x\name" is
    // not taken for an extension.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'.' || c == u'\\' || c == u':') {
            k = i;
            break;
        }
    }
    return k >= 0 && path[k] == u'.' ? path.mid(k) : QString();
}

// The numbers are what rules write as "P<n>", so renumbering a case changes the meaning of
// existing rules.
QString yPartOperation(int n, const QString &text)
{
    switch (n) {
    case 1: return yTrimBlanks(text).toString();
    case 2: return yQuoteField(text);
    case 3: return yDequote(text);
    case 4: return yGetUrlFileExt(text);
    case 5: return yGetUrlFileName(text);
    case 6: return yWinExtractFileName(text);
    case 7: return yWinExtractFileExt(text);
    case 8: return yGetUrlHost(text, true);
    default: return text;
    }
}

// "abcdef" with start 3 and count 2 gives "cd". A readable count of 0 or less gives an empty text,
// as does a start beyond the end.
QString yCopyOperation(const QString &text, const QString &start, const QString &count)
{
    qint64 from = intField(start, 1);
    if (from < 1)
        from = 1;
    const qint64 n = intField(count, INT32_MAX);
    if (n <= 0 || from > text.size())
        return QString();
    return text.mid(qsizetype(from - 1), qsizetype(qMin<qint64>(n, text.size())));
}

QString yReplaceOperation(const QString &text, const QStringList &fields)
{
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    // Field 0 is the operation name. The old text is not trimmed, so blanks in it are searched for
    // too.
    const QString old = field(1);
    QString with = yTrimBlanks(field(2)).toString();
    const bool all = yTrimBlanks(field(3)) == u"1";
    // Unquoting comes after the trim, which is how a rule keeps blanks at the edges of the new
    // text: " x " in double quotes with flag 1 inserts the blanks as well.
    const QStringView unquote = yTrimBlanks(field(4));
    if (unquote == u"1")
        with = Dequote(with, u'"');
    else if (unquote == u"2")
        with = Dequote(with, u'\'');
    // QString::replace with an empty search text would insert the new text between all characters.
    if (old.isEmpty())
        return text;
    if (all) {
        QString r = text;
        return r.replace(old, with, Qt::CaseSensitive);
    }
    const qsizetype at = text.indexOf(old, 0, Qt::CaseSensitive);
    if (at < 0)
        return text;
    QString r = text;
    return r.replace(at, old.size(), with);
}

QString yRandomOperation(const QString &text, const QString &range, const QString &prefix,
                         const QString &suffix)
{
    const int n = intField(range, 0);
    // bounded(n) gives 0 to n - 1, so range 10 yields one digit. It needs a positive limit; for
    // other ranges the number is 0.
    const int r = n > 0 ? int(QRandomGenerator::global()->bounded(n)) : 0;
    return text + prefix + QString::number(r) + suffix;
}

// For text X the results are aXb at position 1, abX at position 2 and Xab for any other value.
QString yAddOperation(const QString &text, const QString &a, const QString &b, const QString &position)
{
    const QStringView p = yTrimBlanks(position);
    if (p == u"1")
        return a + text + b;
    if (p == u"2")
        return a + b + text;
    return text + a + b;
}

QString yEncodeUrlText(const QString &text)
{
    // "%" is not in the list, so it is encoded itself: "%20" becomes "%2520". Text that is already
    // encoded should not be passed again.
    static const QByteArray keep = QByteArrayLiteral("!#$&'()*+,/:;=?@[]~-._");
    return yTrimBlanks(QString::fromLatin1(QUrl::toPercentEncoding(text, keep))).toString();
}

QString yDecodeUrlText(const QString &text)
{
    // Trimming after decoding also removes blanks that were written as escapes at the edges. A "+"
    // stays a plus sign.
    return yTrimBlanks(QUrl::fromPercentEncoding(text.toUtf8())).toString();
}

QString yFormatKilobytes(double kilobytes)
{
    return QString::asprintf("%.2f", kilobytes);
}

// copy, replace, Random and Add work on text and read their fields as arguments; the other named
// operations can take their source from field 1. Only Add expands its arguments, a and b. Both
// callbacks must be set, since calling an empty std::function throws.
QString yGetTextOperation(const QStringList &fields, const QString &text, const TyaTextFunction &expand,
                          const TyaTextFunction &fetch)
{
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    const QString op = yTrimBlanks(field(0)).toString();
    const auto is = [&](const char *name) { return op.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // The source of the one-argument operations: field 1 expanded, or the
    // input text trimmed when field 1 is blank.
    const auto source = [&]() {
        const QString f = field(1);
        return yIsBlank(f) ? yTrimBlanks(text).toString() : expand(f);
    };
    if (is("GetHtml")) {
        const QString f = field(1);
        // Unlike source(), this passes the input text on untrimmed.
        return fetch(yIsBlank(f) ? text : expand(f));
    }
    if (is("trim"))
        return yTrimBlanks(source()).toString();
    if (is("Encode"))
        return yEncodeUrlText(source());
    if (is("Decode"))
        return yDecodeUrlText(source());
    if (is("copy"))
        return yCopyOperation(text, field(1), field(2));
    if (is("replace"))
        return yReplaceOperation(text, fields);
    if (is("Random"))
        return yRandomOperation(text, field(1), field(2), field(3));
    if (is("Add"))
        return yAddOperation(text, expand(field(1)), expand(field(2)), field(3));
    if (is("UrlExt"))
        return yGetUrlFileExt(source());
    if (is("ExtractUrl"))
        return yExtractUrl(source());
    if (is("FileExt"))
        return yWinExtractFileExt(source());
    if (is("FileName"))
        return yWinExtractFileName(source());
    if (is("UrlName"))
        return yGetUrlFileName(source());
    // An unknown name is not an error: the field is taken as a value, and is expanded with its
    // blanks.
    return expand(field(0));
}

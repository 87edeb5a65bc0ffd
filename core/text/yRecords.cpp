/*
 * Splits stored text into records and fields, adds and removes quotes, and reads name=value items.
 * Both splitters append to the caller's list and track quotes with a single variable: a quote
 * character of either kind opens a run, and only the same kind ends it. A doubled quote closes and
 * reopens the run, so it needs no special case there.
 */
#include "core/text/yRecords.h"

#include "core/text/yQuotedText.h"
#include "core/text/yTrimText.h"

namespace {

constexpr QChar CR = u'\r';
constexpr QChar LF = u'\n';

bool isQuoteChar(QChar c)
{
    return c == u'"' || c == u'\'';
}

// One level of quotes off, the reading rule of stored fields.
QString removeQuoteLevel(const QString &text, QChar quote)
{
    if (!text.startsWith(quote))
        return text;
    // Reading is tolerant: "a"b gives a and drops the b, while ""b and an unclosed "abc come back
    // unchanged. An unclosed run is still accepted when the text ends with the quote.
    TyaQuotedRun run = yReadQuotedRun(text, quote);
    if (!text.endsWith(quote) && (run.content.isEmpty() || !run.closed()))
        return text;
    // A member of a local variable is not moved implicitly on return, so std::move saves a copy.
    return std::move(run.content);
}

// Writing side: a level is taken off only when it encloses the whole text,
// so nothing after an inner closing quote is lost.
QString removeEnclosingQuotes(const QString &text, QChar quote)
{
    // For "a"b" the run closes at index 2, not at the last character, so the text is kept whole.
    if (!yIsEnclosedBy(text, quote))
        return text;
    return yReadQuotedRun(text, quote).content;
}

} // namespace

int ySplitRecords(const QString &text, QStringList *list)
{
    if (text.isEmpty() || !list)
        return 0;
    int count = 0;
    const auto addRecord = [&](qsizetype begin, qsizetype end) {
        list->append(yTrimView(QStringView(text).sliced(begin, end - begin)).toString());
        ++count;
    };
    const qsizetype size = text.size();
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        // Inside quotes, line breaks and the other kind of quote are ordinary text; an unclosed
        // quote therefore makes the rest one record.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (isQuoteChar(c)) {
            quote = c;
        } else if (c == CR) {
            // Everything up to the following LF is skipped unread.
            qsizetype lf = text.indexOf(LF, i + 1);
            if (lf < 0)
                lf = size;
            // The record runs up to the LF and so includes the CR, which trimming removes at its
            // end. Without an LF the rest of the text becomes this record, and start moves past
            // the end so that nothing is added twice.
            addRecord(start, lf);
            start = lf + 1;
            i = lf;
        } else if (c == LF) {
            addRecord(start, i);
            start = i + 1;
        }
    }
    // A final line break adds no empty record, but an empty line in the middle does.
    if (start < size)
        addRecord(start, size);
    if (list->isEmpty()) {
        list->append(text);
        ++count;
    }
    return count;
}

int yExtractFields(const QString &separators, const QString &whiteSpace, const QString &text,
                   bool dequote, QStringList *list)
{
    if (text.isEmpty() || !list)
        return 0;
    int count = 0;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && whiteSpace.contains(text[i]))
            ++i;
        const qsizetype start = i;
        QChar quote;
        for (; i < size; ++i) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (isQuoteChar(c)) {
                quote = c;
            } else if (c == CR || c == LF || separators.contains(c)) {
                break;
            }
        }
        // "a,,b" gives "a", " " and "b", while "a,b," gives only two fields because nothing
        // follows the last separator. An empty stretch before a line break adds nothing.
        if (i > start) {
            QString field = text.sliced(start, i - start);
            list->append(dequote ? removeQuoteLevel(field, u'"') : field);
            ++count;
        } else if (i < size && separators.contains(text[i])) {
            list->append(QStringLiteral(" "));  // keeps the positions of later fields
            ++count;
        }
        ++i;  // past the separator
    }
    return count;
}

QString yGetField(const QStringList &list, int index)
{
    if (index < 0 || index >= list.size())
        return QString();
    // Trimming comes first because a quote is recognised only as the first character; it also
    // turns the " " placeholder back into "".
    return yDequote(yTrimText(list[index]));
}

QString yQuoteField(const QString &text)
{
    // Taking existing quotes off first keeps quoting repeatable: a"b becomes "a""b", and quoting
    // that again gives the same text.
    QString value = removeEnclosingQuotes(removeEnclosingQuotes(text, u'"'), u'\'');
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

QString yDequote(const QString &text)
{
    // The order matters: "'a'" loses both levels, but '"a"' loses only the outer one.
    return removeQuoteLevel(removeQuoteLevel(text, u'"'), u'\'');
}

QString yListItem(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : QString();
}

// The result is "" for a bad index, for an item without "=" and for an empty value alike.
QString yListValueAt(const QStringList &list, int index)
{
    const QString item = yListItem(list, index);
    const qsizetype eq = item.indexOf(u'=');
    return eq < 0 ? QString() : item.sliced(eq + 1);
}

QString yListNameAt(const QStringList &list, int index)
{
    const QString item = yListItem(list, index);
    const qsizetype eq = item.indexOf(u'=');
    return eq < 0 ? item : item.first(eq);
}

int yListIndexOfName(const QStringList &list, const QString &name)
{
    // The first of several equal names wins. Names are not trimmed, and an item without "=" is
    // compared whole.
    for (int i = 0; i < list.size(); ++i) {
        const QStringView item = list[i];
        const qsizetype eq = item.indexOf(u'=');
        const QStringView itemName = eq < 0 ? item : item.first(eq);
        if (itemName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

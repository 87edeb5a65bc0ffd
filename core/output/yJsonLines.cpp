/*
 * Builds the text of JSON Lines files: the file's name from that of its CSV file, and one object
 * for each row, with names and values escaped by jsonString. All values are written as strings,
 * and the caller adds the line break after an object.
 */
#include "core/output/yJsonLines.h"

namespace {

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // Control characters, and the two line separators JavaScript
            // does not allow in strings.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

QString yJsonLinesFileOf(const QString &csvFile)
{
    const qsizetype slash = csvFile.lastIndexOf(u'/');
    const qsizetype dot = csvFile.lastIndexOf(u'.');
    // A dot counts only after the last slash: "out.d/list" becomes "out.d/list.jsonl", not
    // "out.jsonl".
    return (dot > slash ? csvFile.left(dot) : csvFile) + QStringLiteral(".jsonl");
}

QString yJsonObjectLine(const QStringList &names, const QStringList &values)
{
    QString line = QStringLiteral("{");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            line += u',';
        // A name without a value gets an empty string, so each object has all the names; surplus
        // values are dropped.
        line += jsonString(names[i]) + u':' + jsonString(i < values.size() ? values[i] : QString());
    }
    return line + u'}';
}

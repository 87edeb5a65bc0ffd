/*
 * Splits the header value into parameters and picks the file name from them. A usable "filename*"
 * wins at once wherever it stands, while a plain "filename" is kept until all parameters have been
 * seen.
 */
#include "core/download/yContentDisposition.h"

#include "core/download/yLocalFile.h"

#include <QStringList>

namespace {

// The parameters of a header value, split at ";" outside double quotes.
QStringList parameters(const QString &value)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'"') {
            // The quote itself stays in the text for unquote to remove later.
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < value.size()) {
            // Takes the escaped character unseen, so \" neither ends the quoted part nor keeps its
            // backslash.
            current += value[++i];
            continue;
        } else if (c == u';' && !quoted) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current.trimmed();
    return parts;
}

QString unquote(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

QString yContentDispositionFileName(const QString &headerValue)
{
    QString plain;
    for (const QString &part : parameters(headerValue)) {
        // Parts without a name before "=" are skipped, such as the leading "attachment".
        const qsizetype eq = part.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("filename*")) {
            // charset'language'percent-encoded
            const qsizetype second = value.indexOf(u'\'', value.indexOf(u'\'') + 1);
            // In UTF-8''a%20b.txt the second quote is at 6, and the rest decodes to "a b.txt".
            // With fewer than two quotes the parameter is ignored.
            if (second > 0) {
                const QString encoded = yPercentDecode(value.mid(second + 1));
                if (!encoded.trimmed().isEmpty())
                    return encoded.trimmed();
            }
        } else if (key == QLatin1String("filename")) {
            plain = unquote(value);
        }
    }
    return plain.trimmed();
}

/*
 * Turns the bytes of a page into text by trying the strongest evidence first: a UTF-16 byte order
 * mark, then valid UTF-8, then the charset named by the Content-Type header, then the one in a
 * meta tag, and last the legacy code page. A declared charset counts only once the bytes have
 * failed as UTF-8.
 */
#include "core/net/yPageDecode.h"

#include "core/net/yHttpHeaders.h"
#include "shared/yTextCodec.h"

#include <QRegularExpression>

namespace {

// The body already failed as UTF-8, so a page claiming UTF-8 is wrong about
// itself; the legacy code page is the better guess then.
bool isUsableFallback(const QString &charset)
{
    const QString c = charset.trimmed().toLower();
    return !c.isEmpty() && c != QLatin1String("utf-8") && c != QLatin1String("utf8");
}

QString decodeWith(const QByteArray &body, const QString &charset, bool &ok)
{
    bool known = false;
    QString text = yDecodeWithCharset(body, charset, &known);
    ok = known;
    return text;
}

} // namespace

QString yMetaCharset(const QByteArray &body)
{
    // Latin-1 maps each byte to one character, so the search works before the encoding is known. A
    // tag beyond the first 4096 bytes is not found.
    const QString head = QString::fromLatin1(body.left(4096));
    // <meta charset="x"> and <meta http-equiv="Content-Type" content="text/html; charset=x">
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression charsetAttr(
        QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    auto tags = metaTag.globalMatch(head);
    while (tags.hasNext()) {
        const QString tag = tags.next().captured(0);
        const QRegularExpressionMatch m = charsetAttr.match(tag);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}

QString yDecodePageBody(const QByteArray &body, const QString &contentType)
{
    if (body.isEmpty())
        return QString();
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF"))
        return yDecodeTextBytes(body).text;
    // Valid UTF-8 wins over whatever the page declares; plain ASCII also ends here.
    if (yIsValidUtf8(body)) {
        QString text = QString::fromUtf8(body);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // An empty, UTF-8 or unknown charset moves on to the next candidate.
    for (const QString &charset : {yContentTypeCharset(contentType), yMetaCharset(body)}) {
        if (!isUsableFallback(charset))
            continue;
        bool ok = false;
        const QString text = decodeWith(body, charset, ok);
        if (ok)
            return text;
    }
    return yDecodeLegacy(body);
}

/*
 * Converts between file bytes and text. Reading tests for byte-order marks, then for valid UTF-8,
 * and only when both fail asks for the legacy code page, whose name comes from settings.ini
 * through a cache shared by all threads under a mutex. The settings file is itself decoded here
 * when it carries a UTF-16 mark, so the two paths touch each other and must not loop. Writing
 * encodes the whole text in memory and passes it to the atomic file writer.
 */
#include "shared/yTextCodec.h"

#include "shared/yAtomicFile.h"

#include "shared/yAppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <cstring>

namespace {

const QString kDefaultCodePage = QStringLiteral("windows-1252");

// The code page is read from settings.ini with a plain ASCII scan (the key
// and its value are ASCII), so finding it never needs the code page itself.
QString scanCodePage(const QByteArray &bytes)
{
    bool inDefault = false;
    for (const QByteArray &raw : bytes.split('\n')) {
        QByteArray line = raw.trimmed();
        // A UTF-8 mark would otherwise hide the "[" of a section header on the first line.
        if (line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3).trimmed();
        if (line.startsWith('[')) {
            // For "[Default]" close is 8, so seven characters are taken from index 1; without a
            // "]" the rest of the line is the name.
            const int close = line.lastIndexOf(']');
            const QByteArray name = line.mid(1, close > 0 ? close - 1 : -1).trimmed();
            inDefault = name.compare("Default", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inDefault)
            continue;
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare("CodePage", Qt::CaseInsensitive) != 0)
            continue;
        QByteArray value = line.mid(eq + 1).trimmed();
        // One pair of matching quotes is removed; the size test keeps a lone quote from counting
        // as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The first CodePage key in the section decides, even with an empty value, which the
        // caller turns into the default.
        return QString::fromLatin1(value);
    }
    return {};
}

// The last answer, with the path, time and size of the file it came from. Every field is read and
// written only while lock is held.
struct CodePageCache {
    QMutex lock;
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QString name = kDefaultCodePage;
};

CodePageCache &codePageCache()
{
    static CodePageCache cache;
    return cache;
}

} // namespace

bool yIsValidUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    while (p < end) {
        // Fast path over ASCII, eight bytes at a time.
        while (end - p >= 8) {
            // Copied rather than read through a cast pointer, since p may be unaligned. The mask
            // picks the top bit of each of the eight bytes, which is clear in ASCII.
            quint64 chunk;
            memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // need is the number of continuation bytes and min the smallest code point that requires
        // this length.
        int need;
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) { need = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { need = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { need = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end is invalid: E2 82 leaves two bytes where need is 2, but
        // three are required.
        if (end - p <= need)
            return false;
        for (int i = 1; i <= need; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong forms (C0 AF gives 0x2F, below 0x80), values beyond Unicode and
        // surrogate halves.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += need + 1;
    }
    return true;
}

QString yLegacyCodePageName()
{
    const QString path = yConfigDir() + QStringLiteral("settings.ini");
    CodePageCache &cache = codePageCache();
    QMutexLocker lock(&cache.lock);
    const QFileInfo info(path);
    if (!info.exists()) {
        cache.path = path;
        // No real file has size -1, so one that appears later never matches the cache and is read.
        cache.size = -1;
        cache.name = kDefaultCodePage;
        return cache.name;
    }
    const QDateTime modified = info.lastModified();
    if (cache.path == path && cache.modified == modified && cache.size == info.size())
        return cache.name;
    cache.path = path;
    cache.modified = modified;
    cache.size = info.size();
    QFile f(path);
    QString name;
    if (f.open(QIODevice::ReadOnly)) {
        // Only the first 1,048,576 bytes are searched for the key.
        QByteArray bytes = f.read(1 << 20);
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            // The lock is still held here. The mark just tested sends the decoder into a UTF-16
            // branch; the legacy branch would call this function again and deadlock on the
            // non-recursive mutex.
            const QString text = yDecodeTextBytes(bytes).text;
            bytes = text.toLatin1();
        }
        name = scanCodePage(bytes);
    }
    cache.name = name.isEmpty() ? kDefaultCodePage : name;
    return cache.name;
}

QString yDecodeWithCharset(const QByteArray &bytes, const QString &charset, bool *known)
{
    QStringDecoder decoder(charset.trimmed().toLatin1().constData());
    if (known)
        *known = decoder.isValid();
    // Empty text can also be a valid result, so known is the only way to tell an unknown charset
    // from empty input.
    if (!decoder.isValid())
        return {};
    return decoder.decode(bytes);
}

// Tries the configured code page, then the default, then Latin-1, which maps every byte and so
// cannot fail.
QString yDecodeLegacy(const QByteArray &bytes)
{
    bool known = false;
    QString text = yDecodeWithCharset(bytes, yLegacyCodePageName(), &known);
    if (!known)
        text = yDecodeWithCharset(bytes, kDefaultCodePage, &known);
    if (!known)
        text = QString::fromLatin1(bytes);
    return text;
}

QByteArray yEncodeLegacy(const QString &text)
{
    QStringEncoder encoder(yLegacyCodePageName().toLatin1().constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(kDefaultCodePage.toLatin1().constData());
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

// Marks are tested before validity, and the mark itself is left out of the text. Empty input and
// plain ASCII pass as UTF-8 without a mark.
TyaDecodedText yDecodeTextBytes(const QByteArray &bytes)
{
    TyaDecodedText out;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.encoding = TyaTextEncoding::Utf8Bom;
        out.text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        out.encoding = TyaTextEncoding::Utf16LE;
        QStringDecoder d(QStringDecoder::Utf16LE);
        out.text = d.decode(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        out.encoding = TyaTextEncoding::Utf16BE;
        QStringDecoder d(QStringDecoder::Utf16BE);
        out.text = d.decode(QByteArrayView(bytes).sliced(2));
    } else if (yIsValidUtf8(bytes)) {
        out.encoding = TyaTextEncoding::Utf8;
        out.text = QString::fromUtf8(bytes);
    } else {
        out.encoding = TyaTextEncoding::Legacy;
        out.text = yDecodeLegacy(bytes);
    }
    return out;
}

QByteArray yEncodeText(const QString &text, TyaTextEncoding encoding)
{
    switch (encoding) {
    case TyaTextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TyaTextEncoding::Utf16LE: {
        QStringEncoder e(QStringEncoder::Utf16LE);
        // The encoder writes no mark unless told to, so it is put in front by hand.
        return QByteArray("\xFF\xFE") + QByteArray(e.encode(text));
    }
    case TyaTextEncoding::Utf16BE: {
        QStringEncoder e(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(e.encode(text));
    }
    case TyaTextEncoding::Legacy: // legacy files are written back as UTF-8
    case TyaTextEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

bool yReadTextFile(const QString &path, TyaDecodedText &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = yDecodeTextBytes(f.readAll());
    // readAll cannot report a failure itself, so the error state is checked afterwards; out has
    // been overwritten even when the answer is false.
    return f.error() == QFileDevice::NoError;
}

bool yWriteTextFile(const QString &path, const QString &text, TyaTextEncoding encoding)
{
    return yWriteFileAtomic(path, yEncodeText(text, encoding));
}

// A line break ends a line rather than separating two: "a\r\nb\n" gives "a" and "b", "a\n\n" gives
// "a" and an empty line, and empty text gives no lines.
QStringList ySplitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == u'\r' && i + 1 < n && s[i + 1].unicode() == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

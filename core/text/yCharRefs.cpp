/*
 * Replaces HTML character references in a text, or finds the first one. Both public functions jump
 * from "&" to "&" and let readRef measure what starts there; it returns 0 when there is no
 * reference. With an output string readRef also appends the decoded characters, and with a null
 * one it only measures.
 */
#include "core/text/yCharRefs.h"

#include "core/text/yHtmlEntityTable.h"

#include <algorithm>

namespace {

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

const TyaHtmlEntity *findEntity(QStringView name)
{
    // The binary search needs the table sorted by UTF-16 code units with case kept, since names
    // may differ only in case.
    const TyaHtmlEntity *end = kHtmlEntities + kHtmlEntityCount;
    const TyaHtmlEntity *it = std::lower_bound(kHtmlEntities, end, name, [](const TyaHtmlEntity &e, QStringView n) {
        return QStringView(e.Name).compare(n, Qt::CaseSensitive) < 0;
    });
    return it != end && QStringView(it->Name) == name ? it : nullptr;
}

void appendCodePoint(QString &out, char32_t cp)
{
    // Numbers in 0x80..0x9F name the windows-1252 characters pages meant.
    static constexpr char16_t kWindows1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // For example "&#151;" is 0x97, which picks entry 23 and gives 0x2014, the em dash.
    if (cp >= 0x80 && cp <= 0x9F)
        cp = kWindows1252[cp - 0x80];
    // Zero, surrogate halves and numbers past the Unicode range become the replacement character;
    // a lone surrogate would leave the string as invalid UTF-16.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    const char32_t one[1] = {cp};
    out += QString::fromUcs4(one, 1);
}

// Reads the reference that starts with the "&" at text[at]. Returns the
// number of characters it takes (0: none there) and appends its meaning.
qsizetype readRef(QStringView text, qsizetype at, bool inAttribute, QString *out)
{
    const qsizetype n = text.size();
    qsizetype p = at + 1;
    if (p < n && text[p] == u'#') {
        ++p;
        const bool hex = p < n && (text[p] == u'x' || text[p] == u'X');
        if (hex)
            ++p;
        const qsizetype digitsStart = p;
        char32_t value = 0;
        bool overflow = false;
        while (p < n) {
            const int d = hex ? hexValue(text[p]) : (text[p] >= u'0' && text[p] <= u'9' ? text[p].unicode() - u'0' : -1);
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(d);
            // Pinning the value just past the limit keeps the next multiplication within 32 bits.
            // Without it a long run of digits could wrap round to a valid character.
            if (value > 0x10FFFF)
                overflow = true, value = 0x110000;
            ++p;
        }
        // No digits, as in "&#;" or "&#x", means no reference, and the text stays as written.
        if (p == digitsStart)
            return 0;
        // The semicolon is optional but is consumed when present: "&#65;" takes five characters,
        // "&#65" four.
        if (p < n && text[p] == u';')
            ++p;
        if (out)
            appendCodePoint(*out, overflow ? char32_t(0x110000) : value);
        return p - at;
    }
    // A name: the longest one of the set the text begins with.
    qsizetype runEnd = p;
    while (runEnd < n && runEnd - p < kHtmlEntityMaxName && isAsciiAlnum(text[runEnd]))
        ++runEnd;
    if (runEnd == p)
        return 0;
    // The form with ";" goes first, so "&notin;" is read whole and not as the legacy name "not"
    // followed by "in;".
    if (runEnd < n && text[runEnd] == u';') {
        if (const TyaHtmlEntity *e = findEntity(text.sliced(p, runEnd + 1 - p))) {
            // A zero second code point marks a single character and must be skipped, or
            // appendCodePoint would add a replacement character for it.
            if (out)
                for (char32_t cp : e->CodePoints)
                    if (cp)
                        appendCodePoint(*out, cp);
            return runEnd + 1 - at;
        }
    }
    // Shortens the run until a name fits: "&notit" tries "notit" and "noti", then matches "not",
    // takes four characters and leaves "it" as text.
    for (qsizetype end = runEnd; end > p; --end) {
        const TyaHtmlEntity *e = findEntity(text.sliced(p, end - p));
        if (!e)
            continue;
        // The longest match decides; no shorter name is tried after it is turned down.
        if (inAttribute && end < n && (text[end] == u'=' || isAsciiAlnum(text[end])))
            return 0;
        if (out)
            for (char32_t cp : e->CodePoints)
                if (cp)
                    appendCodePoint(*out, cp);
        return end - at;
    }
    return 0;
}

} // namespace

QString yDecodeCharRefs(QStringView text, bool inAttribute)
{
    qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    while (amp >= 0) {
        out += text.sliced(done, amp - done);
        const qsizetype taken = readRef(text, amp, inAttribute, &out);
        if (taken == 0) {
            out += u'&';
            done = amp + 1;
        } else {
            // The search resumes in the source behind the reference, so decoded output is not
            // decoded again: "&amp;lt;" gives "&lt;".
            done = amp + taken;
        }
        amp = text.indexOf(u'&', done);
    }
    out += text.sliced(done);
    return out;
}

QString yFirstCharRef(QStringView text)
{
    for (qsizetype amp = text.indexOf(u'&'); amp >= 0; amp = text.indexOf(u'&', amp + 1))
        if (const qsizetype taken = readRef(text, amp, false, nullptr))
            return text.sliced(amp, taken).toString();
    return QString();
}

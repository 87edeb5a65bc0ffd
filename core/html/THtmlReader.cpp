/*
 * Moves one cursor, m_pos, through the page under a state that lasts from one read() to the next.
 * In content, read() tries markup and falls back to text; inside a tag the state tells whether an
 * attribute, its value or its end is due. A tag a with href="x" thus takes five reads: element
 * start, attribute start, text, attribute end, element end. Markup routines work on a local p and
 * move m_pos only once they succeed, so a failed attempt can be read again as an lt node and text.
 * Searches for closing marks share memos that are valid for one page.
 */
#include "core/html/THtmlReader.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Character classes; every test is on one UTF-16 unit and a unit above 255
// is an ordinary name or value character.
enum : std::uint8_t {
    // The classes are separate bits, so one table byte can carry several and one test can ask for
    // a union, as readEntity() does with kWhiteSpace | kTextStop.
    kWhiteSpace = 1,
    kElementNameStop = 2,    // white space, "/", ">"
    kAttributeNameStop = 4,  // white space, "/", "=", ">"
    kValueStop = 8,          // white space, quotes, "/", ">"
    kTextStop = 16,          // "<", "&"
    kUpperCase = 32,         // "A" to "Z"
    kColon = 64,
};

constexpr std::array<std::uint8_t, 256> makeClassTable()
{
    // The braces zero the table, so a character not listed below has no class and does not stop a
    // name scan.
    std::array<std::uint8_t, 256> t{};
    for (char16_t c : {u'\t', u'\n', u'\r', u' '})
        t[c] = kWhiteSpace | kElementNameStop | kAttributeNameStop | kValueStop;
    t[u'/'] = kElementNameStop | kAttributeNameStop | kValueStop;
    t[u'>'] = kElementNameStop | kAttributeNameStop | kValueStop;
    t[u'='] = kAttributeNameStop;
    t[u'"'] = kValueStop;
    t[u'\''] = kValueStop;
    t[u'<'] = kTextStop;
    t[u'&'] = kTextStop;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        t[c] = kUpperCase;
    // The colon is in no stop class, so it stays part of a name; takeName() only notes where the
    // first one stands.
    t[u':'] = kColon;
    return t;
}

constexpr std::array<std::uint8_t, 256> kClass = makeClassTable();

// The range test must come first, as it keeps the index inside the 256 entries.
inline bool is(char16_t c, std::uint8_t cls) { return c < 256 && (kClass[c] & cls); }

// Rules are written against undecoded text, so the entity branches stay off.
constexpr bool kRecogniseEntities = false;

constexpr QStringView kLtName = u"lt";

} // namespace

void THtmlReader::setHtmlStr(const QString &html)
{
    // The reader holds its own QString, so the buffer that m_data points into does not depend on
    // the caller's string staying alive or unchanged.
    m_html = html;
    m_data = reinterpret_cast<const char16_t *>(m_html.constData());
    m_len = m_html.size();
    m_pos = 0;
    m_searched = 0;
    clearNode();
    // The memos hold positions in the previous page and would give wrong answers for this one.
    m_gtMemo = m_cdataEndMemo = m_commentEndMemo = m_docTypeNameMemo = SearchMemo();
    m_charMemos.clear();
}

bool THtmlReader::read()
{
    clearNode();
    if (m_pos >= m_len)
        return false;

    // A value takes one read for its text and another for its end: after the text the state still
    // says value, and the next readAttributeValue() finds nothing left and answers false. An
    // attribute with an empty value or none goes straight to its end.
    switch (m_state) {
    case StateAttributeName:
    case StateUnquotedValue:
    case StateQuotedValue:
        if (readAttributeValue())
            return true;
        // m_pos stands on the closing quote here; the bound covers a page that ends right after
        // the opening one.
        if (m_state == StateQuotedValue && m_pos < m_len)
            ++m_pos;  // the closing quote
        m_nodeType = NodeAttributeEnd;
        fire(OnAttributeEnd);
        m_state = StateInTag;
        return true;
    case StateInTag:
        return readInTag();
    default:
        break;
    }

    if (m_data[m_pos] == u'<') {
        if (readMarkup())
            return true;
        // Only the "<" is consumed, so what follows is read as content: "< b" gives the lt node,
        // then the text " b".
        ++m_pos;
        m_name = kLtName.utf16();
        m_nameLen = kLtName.size();
        m_colon = -1;  // a failed attempt may have read a name
        m_nodeType = NodeEntityReference;
        fire(OnEntityReference);
        return true;
    }
    if (isEntityStart() && readEntity())
        return true;
    readText();
    return true;
}

bool THtmlReader::readAttributeValue()
{
    qsizetype p = m_pos;
    if (m_state == StateAttributeName) {
        p = skipWhiteSpace(p);
        // Without a "=" the attribute has no value. The state stays StateAttributeName, so read()
        // does not step over a quote.
        if (p >= m_len || m_data[p] != u'=') {
            m_pos = p;
            return false;
        }
        p = skipWhiteSpace(p + 1);
        if (p < m_len && (m_data[p] == u'"' || m_data[p] == u'\'')) {
            m_quotation = m_data[p];
            ++p;
            m_state = StateQuotedValue;
        } else {
            m_state = StateUnquotedValue;
        }
    }
    const qsizetype start = p;
    if (m_state == StateQuotedValue) {
        p = scanTo(p, m_quotation);
    } else {
        p = scanName(p, kValueStop);
    }
    // Stored before the test for an empty value, because read() steps over the closing quote from
    // here in that case too.
    m_pos = p;
    if (p == start)
        return false;
    setValue(start, p);
    m_nodeType = NodeText;
    fire(OnTextNode);
    return true;
}

bool THtmlReader::readInTag()
{
    qsizetype p = skipWhiteSpace(m_pos);
    const qsizetype start = p;
    p = takeName(p, kAttributeNameStop);
    if (p > start) {
        m_pos = p;
        // The node type is still NodeAttribute from clearNode(). The callback runs before the
        // state changes, so it sees StateInTag.
        fire(OnAttributeStart);
        m_state = StateAttributeName;
        m_quotation = 0;
        return true;
    }

    // No further attribute: close the tag. Whatever stands before the ">"
    // is dropped; a tag without ">" runs to the end of the input.
    p = skipWhiteSpace(p);
    if (p < m_len && m_data[p] == u'/') {
        // clearNode() resets this at the next read, so the flag shows only on the element-end
        // node.
        m_isEmptyElement = true;
        ++p;
    }
    const qsizetype gt = find(u'>', p);
    m_pos = gt < 0 ? m_len : gt + 1;
    m_nodeType = NodeElement;
    fire(OnElementEnd);
    m_state = StateContent;
    return true;
}

// At a "<". Answers false, with the position untouched, when no markup is
// recognised there.
bool THtmlReader::readMarkup()
{
    const qsizetype p = m_pos + 1;
    if (p >= m_len)
        return false;
    switch (m_data[p]) {
    case u'/':
        return readEndTag(p + 1);
    case u'!':
        // The offsets below step over the opener: "!" and seven characters make 8 for DOCTYPE and
        // the CDATA mark, "!" and two dashes make 3.
        if (matchesAt(p + 1, u"DOCTYPE", true))
            return readDocType(p + 8);
        if (matchesAt(p + 1, u"[CDATA[", false))
            return readDelimited(p + 8, u"]]>", m_cdataEndMemo, NodeCDataSection, OnCDataSection);
        if (matchesAt(p + 1, u"--", false))
            return readDelimited(p + 3, u"-->", m_commentEndMemo, NodeComment, OnComment);
        return false;
    default:
        // A first character outside kElementNameStop can begin a name, so "<?xml" opens an element
        // named "?xml".
        return readStartTag(p);
    }
}

bool THtmlReader::readEndTag(qsizetype p)
{
    const qsizetype start = p;
    p = takeName(p, kElementNameStop);
    if (p == start)
        return false;
    // Whatever stands between the name and the ">" is dropped. If there is no ">", the name is
    // already set, and read() replaces it with lt.
    const qsizetype gt = find(u'>', p);
    if (gt < 0)
        return false;
    m_pos = gt + 1;
    m_nodeType = NodeEndElement;
    fire(OnEndElement);
    return true;
}

// A DOCTYPE is read and dropped; no event reports it.
bool THtmlReader::readDocType(qsizetype p)
{
    // The scans here may run past the next "<" and are not consumed when the
    // declaration fails, so they are remembered like the searches.
    const auto nameStop = [this](qsizetype from) {
        // A scan that reaches the end becomes -1, the memo's mark for "nothing up to the end";
        // scanDocTypeWord turns it back into m_len.
        const qsizetype end = scanName(from, kElementNameStop);
        return end < m_len ? end : -1;
    };
    const auto scanDocTypeWord = [&](qsizetype from) {
        const qsizetype end = cachedSearch(m_docTypeNameMemo, from, nameStop);
        return end < 0 ? m_len : end;
    };
    // For html PUBLIC "p" "s" the steps below take html as the name, pass over PUBLIC, then take p
    // and s as the two identifiers.
    p = skipWhiteSpace(p);
    const qsizetype nameStart = p;
    p = scanDocTypeWord(p);
    if (p == nameStart)
        return false;
    const qsizetype nameEnd = p;

    p = skipWhiteSpace(p);
    p = scanDocTypeWord(p);  // PUBLIC or SYSTEM
    p = skipWhiteSpace(p);
    if (p >= m_len)
        return false;
    // Whatever stands here opens the public identifier.
    const char16_t quote = m_data[p];
    const qsizetype publicEnd = find(quote, p + 1);
    if (publicEnd < 0)
        return false;
    const QStringView publicId = slice(p + 1, publicEnd);
    p = skipWhiteSpace(publicEnd + 1);
    QStringView systemId;
    if (p < m_len && m_data[p] == u'"') {
        const qsizetype systemEnd = find(u'"', p + 1);
        if (systemEnd < 0)
            return false;
        systemId = slice(p + 1, systemEnd);
        p = systemEnd + 1;
    }
    const qsizetype gt = find(u'>', p);
    m_pos = gt < 0 ? m_len : gt + 1;
    // The node is filled in only here, where nothing can fail any more. setName() keeps the case
    // as written, so HTML stays HTML.
    setName(nameStart, nameEnd);
    m_publicId = publicId;
    m_systemId = systemId;
    m_hasDocTypeIds = true;
    return true;
}

bool THtmlReader::readDelimited(qsizetype p, QStringView close, SearchMemo &memo, int nodeType,
                                const THtmlReaderEvent &event)
{
    // The search starts behind the opener, so the two cannot share dashes. For a comment at index
    // 0 that holds just "a", p is 4 and end is 5; m_pos becomes 8.
    const qsizetype end = find(close, memo, p);
    if (end < 0)
        return false;
    m_pos = end + close.size();
    setValue(p, end);
    m_nodeType = nodeType;
    fire(event);
    return true;
}

bool THtmlReader::readStartTag(qsizetype p)
{
    // A "<" followed by only the last character of the page is no tag: a final "<b" gives the lt
    // node and the text "b".
    if (p == m_len - 1)
        return false;
    const qsizetype start = p;
    p = takeName(p, kElementNameStop);
    if (p == start)
        return false;
    m_pos = p;
    m_nodeType = NodeElement;
    fire(OnElementStart);
    m_state = StateInTag;
    return true;
}

void THtmlReader::readText()
{
    const qsizetype start = m_pos;
    // Starting one unit on ensures progress when the run begins with a stop character: "a&b" comes
    // out as "a", then "&b".
    const qsizetype p = scanText(m_pos + 1);  // the first character is always taken
    m_pos = p;
    setValue(start, p);
    m_nodeType = NodeText;
    fire(OnTextNode);
}

bool THtmlReader::isEntityStart() const
{
    return kRecogniseEntities && m_data[m_pos] == u'&';
}

// "&#123;" and "&#x7B;" as a text node holding that character, "&name;" as
// an entity-reference node. Only reachable when entities are recognised.
bool THtmlReader::readEntity()
{
    qsizetype p = m_pos + 1;
    if (p < m_len && m_data[p] == u'#') {
        ++p;
        int base = 10;
        if (p < m_len && (m_data[p] == u'x' || m_data[p] == u'X')) {
            base = 16;
            ++p;
        }
        char32_t code = 0;
        const qsizetype digits = p;
        for (; p < m_len; ++p) {
            const char16_t c = m_data[p];
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            if (d < 0)
                break;
            code = code * base + d;
            // Checked after each digit, so code is at most 0x10FFFF before the next multiplication
            // and a long run of digits cannot overflow 32 bits.
            if (code > 0x10FFFF)
                return false;
        }
        if (p == digits || p >= m_len || m_data[p] != u';')
            return false;
        m_pos = p + 1;
        if (code >= 0x10000) {
            // Builds a surrogate pair: 0x1F600 less 0x10000 is 0xF600; its upper part 0x3D gives
            // 0xD83D, its lower ten bits 0x200 give 0xDE00.
            m_charBuffer[0] = char16_t(0xD800 + ((code - 0x10000) >> 10));
            m_charBuffer[1] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            m_value = m_charBuffer;
            m_valueLen = 2;
        } else {
            m_charBuffer[0] = char16_t(code);
            m_value = m_charBuffer;
            m_valueLen = 1;
        }
        m_nodeType = NodeText;
        fire(OnTextNode);
        return true;
    }
    const qsizetype start = p;
    // White space, "<" or "&" before the ";" means this is no reference; read() then takes the "&"
    // as text.
    while (p < m_len && m_data[p] != u';' && !is(m_data[p], kWhiteSpace | kTextStop))
        ++p;
    if (p == start || p >= m_len || m_data[p] != u';')
        return false;
    m_pos = p + 1;
    setName(start, p);
    m_nodeType = NodeEntityReference;
    fire(OnEntityReference);
    return true;
}

// A name taken as it stands (DOCTYPE, entity reference).
void THtmlReader::setName(qsizetype start, qsizetype end)
{
    m_name = m_data + start;
    m_nameLen = end - start;
    m_colon = -1;
    for (qsizetype i = 0; i < m_nameLen; ++i) {
        if (m_name[i] == u':') {
            m_colon = i;
            break;
        }
    }
}

// Whether the input at p starts with s; ignoring case compares ASCII letters
// only.
bool THtmlReader::matchesAt(qsizetype p, QStringView s, bool ignoreCase) const
{
    if (m_len - p < s.size())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = m_data[p + i];
        // The input is folded to capitals and s is not, so s must be in capitals when ignoreCase
        // is set.
        if (ignoreCase && c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != s[i].unicode())
            return false;
    }
    return true;
}

qsizetype THtmlReader::skipWhiteSpace(qsizetype p) const
{
    while (p < m_len && is(m_data[p], kWhiteSpace))
        ++p;
    return p;
}

// Reads a name up to the stop class and makes it the node name, lower-cased.
// Answers where it ends; an empty name leaves the node name alone.
qsizetype THtmlReader::takeName(qsizetype p, std::uint8_t stopClass)
{
    const qsizetype start = p;
    qsizetype colon = -1;
    std::uint8_t seen = 0;
    for (; p < m_len; ++p) {
        const char16_t c = m_data[p];
        if (c >= 256)
            continue;
        const std::uint8_t cls = kClass[c];
        if (cls & stopClass)
            break;
        if ((cls & kColon) && colon < 0)
            colon = p - start;
        // Collecting the classes met shows at the end whether there were capitals, so a name
        // without them needs no second pass and no copy.
        seen |= cls;
    }
    if (p == start)
        return p;
    const qsizetype n = p - start;
    const char16_t *name = m_data + start;
    if (seen & kUpperCase) {
        // Lower-casing keeps the length, so the colon index fits the copy too: SVG:Path becomes
        // svg:path with m_colon 3.
        m_nameBuffer.resize(n);
        char16_t *out = m_nameBuffer.data();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = name[i];
            out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        }
        name = out;
    }
    m_name = name;
    m_nameLen = n;
    m_colon = colon;
    return p;
}

qsizetype THtmlReader::scanName(qsizetype p, std::uint8_t stopClass) const
{
    while (p < m_len && !is(m_data[p], stopClass))
        ++p;
    return p;
}

// Text runs and quoted values are the long stretches of a page; they are
// scanned eight units at a time where the processor allows.
qsizetype THtmlReader::scanText(qsizetype p) const
{
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi16(short(u'<'));
    const __m128i amp = _mm_set1_epi16(short(u'&'));
    // Whole blocks only, since the load reads eight units and must not pass m_len. The plain loop
    // below takes the rest, or everything without SSE2.
    for (; p + 8 <= m_len; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, amp)));
        // Each unit yields two mask bits, hence the halving: a hit in unit 2 sets bits 4 and 5,
        // the count of trailing zeros is 4, and the answer is p + 2.
        if (mask)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (p < m_len && m_data[p] != u'<' && m_data[p] != u'&')
        ++p;
    return p;
}

// Answers m_len when c does not occur; the find() functions turn that into -1.
qsizetype THtmlReader::scanTo(qsizetype p, char16_t c) const
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(short(c));
    for (; p + 8 <= m_len; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, needle));
        if (mask)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (p < m_len && m_data[p] != c)
        ++p;
    return p;
}

template <typename Search>
qsizetype THtmlReader::cachedSearch(SearchMemo &memo, qsizetype from, Search search)
{
    // With from 10 and found 50, a start at 30 or 50 answers 50, while one at 5 or 60 scans again
    // and replaces the memo. After a found of -1, every later start answers -1.
    if (memo.known && from >= memo.from && (memo.found < 0 || from <= memo.found))
        return memo.found;
    const qsizetype found = search(from);
    m_searched += (found < 0 ? m_len : found) - from;
    memo = SearchMemo{true, from, found};
    return found;
}

qsizetype THtmlReader::find(char16_t c, qsizetype from)
{
    const auto search = [this, c](qsizetype p) -> qsizetype {
        p = scanTo(p, c);
        return p < m_len ? p : -1;
    };
    // A new character gets an empty memo from operator[]. The search must not touch m_charMemos,
    // because the reference into it has to last until cachedSearch() has stored the result.
    return cachedSearch(c == u'>' ? m_gtMemo : m_charMemos[c], from, search);
}

qsizetype THtmlReader::find(QStringView s, SearchMemo &memo, qsizetype from)
{
    const auto search = [this, s](qsizetype p) -> qsizetype {
        // After a failed match the scan resumes one unit on, so "-->" is found at index 1 of
        // "--->". Here s must not be empty, and a memo must serve one s only.
        for (; (p = scanTo(p, s[0].unicode())) < m_len; ++p)
            if (matchesAt(p, s, false))
                return p;
        return -1;
    };
    return cachedSearch(memo, from, search);
}

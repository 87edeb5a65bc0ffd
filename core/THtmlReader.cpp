/*
 * Cuts HTML text into nodes, one for each read() call, and fires the matching event, except for a
 * DOCTYPE. m_state leads from content into a tag, through an attribute's name and value, and back;
 * m_pos is where the next call goes on. "<a b='c'>" takes five calls: element start, attribute
 * start, text, attribute end, element end. Names and values are views into the held text or a
 * member buffer, so they must be used before the next read() or setHtmlStr(). Searches are
 * remembered, so that unclosed markup does not scan the rest of the text again and again.
 */
#include "core/THtmlReader.h"

#include <array>

namespace {

// Character classes; every test is on one UTF-16 unit and a unit above 255
// is an ordinary name or value character.
enum : std::uint8_t {
    kWhiteSpace = 1,
    kElementNameStop = 2,    // white space, "/", ">"
    kAttributeNameStop = 4,  // white space, "/", "=", ">"
    kValueStop = 8,          // white space, quotes, "/", ">"
    kTextStop = 16,          // "<", "&"
};

constexpr std::array<std::uint8_t, 256> makeClassTable()
{
    std::array<std::uint8_t, 256> t{};
    // Only these four count as white space; a form feed or a no-break space is an ordinary
    // character of a name or value.
    for (char16_t c : {u'\t', u'\n', u'\r', u' '})
        t[c] = kWhiteSpace | kElementNameStop | kAttributeNameStop | kValueStop;
    t[u'/'] = kElementNameStop | kAttributeNameStop | kValueStop;
    t[u'>'] = kElementNameStop | kAttributeNameStop | kValueStop;
    // Ends an attribute name only, so an unquoted value may hold one: x=a=b gives the value "a=b".
    t[u'='] = kAttributeNameStop;
    t[u'"'] = kValueStop;
    t[u'\''] = kValueStop;
    t[u'<'] = kTextStop;
    t[u'&'] = kTextStop;
    return t;
}

constexpr std::array<std::uint8_t, 256> kClass = makeClassTable();

inline bool is(char16_t c, std::uint8_t cls) { return c < 256 && (kClass[c] & cls); }

// Rules are written against undecoded text, so the entity branches stay off.
constexpr bool kRecogniseEntities = false;

constexpr QStringView kLtName = u"lt";

} // namespace

// m_html keeps the characters alive that m_data and the node views point into. The search memos
// hold positions in the old text and must go with it, or find() would answer with wrong places.
void THtmlReader::setHtmlStr(const QString &html)
{
    m_html = html;
    m_data = reinterpret_cast<const char16_t *>(m_html.constData());
    m_len = m_html.size();
    m_pos = 0;
    m_prefix = m_localName = m_fullName = m_nodeValue = m_publicId = m_systemId = QStringView();
    m_gtMemo = m_cdataEndMemo = m_commentEndMemo = m_docTypeNameMemo = SearchMemo();
    m_charMemos.clear();
}

bool THtmlReader::read()
{
    // An attribute start relies on this preset; readInTag sets no type for it.
    m_nodeType = NodeAttribute;
    m_prefix = m_localName = m_fullName = m_nodeValue = m_publicId = m_systemId = QStringView();
    m_isEmptyElement = false;
    if (m_pos >= m_len)
        return false;

    switch (m_state) {
    case StateAttributeName:
    case StateUnquotedValue:
    case StateQuotedValue:
        // An attribute takes two or three calls: start, value if there is one, end. False means
        // the value is used up, empty or absent, so this same call reports the end.
        if (readAttributeValue())
            return true;
        // The position is tested again because readAttributeValue may just have reached the end of
        // the text, as when it stops right behind an opening quote.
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
        // This "<" opens no markup, as in "a < b". It is passed over alone and reported as an "lt"
        // reference, and what follows is read as ordinary content.
        ++m_pos;
        m_localName = kLtName;
        m_nodeType = NodeEntityReference;
        fire(OnEntityReference);
        return true;
    }
    if (isEntityStart() && readEntity())
        return true;
    readText();
    return true;
}

// A value that is not empty brings a second call. That one starts on the character that ended the
// value, takes nothing and answers false, which leads read() to the attribute end.
bool THtmlReader::readAttributeValue()
{
    qsizetype p = m_pos;
    if (m_state == StateAttributeName) {
        p = skipWhiteSpace(p);
        // An attribute without a value, as in "<input checked>". The character found here is left
        // for readInTag.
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
        // Only the quote that opened the value ends it, so "it's" in double quotes stays whole and
        // a ">" inside is plain text.
        while (p < m_len && m_data[p] != m_quotation)
            ++p;
    } else {
        p = scanName(p, kValueStop);
    }
    m_pos = p;
    if (p == start)
        return false;
    m_nodeValue = slice(start, p);
    m_nodeType = NodeText;
    fire(OnTextNode);
    return true;
}

bool THtmlReader::readInTag()
{
    qsizetype p = skipWhiteSpace(m_pos);
    const qsizetype start = p;
    p = scanName(p, kAttributeNameStop);
    if (p > start) {
        m_pos = p;
        setName(start, p, true);
        fire(OnAttributeStart);
        m_state = StateAttributeName;
        m_quotation = 0;
        return true;
    }

    // No further attribute: close the tag. Whatever stands before the ">"
    // is dropped; a tag without ">" runs to the end of the input.
    p = skipWhiteSpace(p);
    if (p < m_len && m_data[p] == u'/') {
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
    case u'!': {
        // p stands on the "!", so p + 8 is just behind the seven characters of DOCTYPE or [CDATA[,
        // and p + 3 just behind the "--".
        const QStringView rest = slice(p + 1, m_len);
        if (rest.startsWith(u"DOCTYPE", Qt::CaseInsensitive))
            return readDocType(p + 8);
        if (rest.startsWith(u"[CDATA["))
            return readDelimited(p + 8, u"]]>", m_cdataEndMemo, NodeCDataSection, OnCDataSection);
        if (rest.startsWith(u"--"))
            return readDelimited(p + 3, u"-->", m_commentEndMemo, NodeComment, OnComment);
        return false;
    }
    default:
        return readStartTag(p);
    }
}

bool THtmlReader::readEndTag(qsizetype p)
{
    const qsizetype start = p;
    p = scanName(p, kElementNameStop);
    if (p == start)
        return false;
    // Anything between the name and the ">" is dropped. Without a ">" the position stays, and
    // read() reports the "<" as "lt".
    const qsizetype gt = find(u'>', p);
    if (gt < 0)
        return false;
    m_pos = gt + 1;
    setName(start, p, true);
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
        const qsizetype end = scanName(from, kElementNameStop);
        return end < m_len ? end : -1;
    };
    const auto scanDocTypeWord = [&](qsizetype from) {
        // The memo keeps "no stop up to the end" as -1, the form cachedSearch understands; the
        // callers need a position, so it becomes m_len here.
        const qsizetype end = cachedSearch(m_docTypeNameMemo, from, nameStop);
        return end < 0 ? m_len : end;
    };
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
    // Only the memos change before this line, so each false above leaves the position and the node
    // fields as they were.
    m_pos = gt < 0 ? m_len : gt + 1;
    setName(nameStart, nameEnd, false);
    m_publicId = publicId;
    m_systemId = systemId;
    return true;
}

bool THtmlReader::readDelimited(qsizetype p, QStringView close, SearchMemo &memo, int nodeType,
                                const THtmlReaderEvent &event)
{
    // Each closing mark needs its own memo. Where the mark is missing, the remembered -1 also
    // answers for later openings in the same text.
    const qsizetype end = find(close, memo, p);
    if (end < 0)
        return false;
    m_pos = end + close.size();
    m_nodeValue = slice(p, end);
    m_nodeType = nodeType;
    fire(event);
    return true;
}

bool THtmlReader::readStartTag(qsizetype p)
{
    // At least two characters must follow the "<": a text ending in "<b" gives an "lt" reference
    // and then the text "b".
    if (p == m_len - 1)
        return false;
    const qsizetype start = p;
    p = scanName(p, kElementNameStop);
    if (p == start)
        return false;
    m_pos = p;
    setName(start, p, true);
    m_nodeType = NodeElement;
    fire(OnElementStart);
    m_state = StateInTag;
    return true;
}

void THtmlReader::readText()
{
    const qsizetype start = m_pos;
    // That character may be a "&", which stops scanText; without the + 1 the position would never
    // move. "a&b" therefore gives two text nodes, "a" and "&b".
    const qsizetype p = scanText(m_pos + 1);  // the first character is always taken
    m_pos = p;
    m_nodeValue = slice(start, p);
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
            if (code > 0x10FFFF)
                return false;
        }
        if (p == digits || p >= m_len || m_data[p] != u';')
            return false;
        m_pos = p + 1;
        if (code >= 0x10000) {
            m_charBuffer[0] = char16_t(0xD800 + ((code - 0x10000) >> 10));
            m_charBuffer[1] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            m_nodeValue = QStringView(m_charBuffer, 2);
        } else {
            m_charBuffer[0] = char16_t(code);
            m_nodeValue = QStringView(m_charBuffer, 1);
        }
        m_nodeType = NodeText;
        fire(OnTextNode);
        return true;
    }
    const qsizetype start = p;
    while (p < m_len && m_data[p] != u';' && !is(m_data[p], kWhiteSpace | kTextStop))
        ++p;
    if (p == start || p >= m_len || m_data[p] != u';')
        return false;
    m_pos = p + 1;
    setName(start, p, false);
    m_nodeType = NodeEntityReference;
    fire(OnEntityReference);
    return true;
}

// Lowers A to Z only. A name without capitals stays a view of the text; any other is built in
// m_nameBuffer, which the next such name overwrites. The first colon splits: "svg:Rect" gives
// prefix "svg" and local name "rect". Without a colon m_prefix is not touched, so read() must have
// cleared it.
void THtmlReader::setName(qsizetype start, qsizetype end, bool lowerCase)
{
    QStringView name = slice(start, end);
    if (lowerCase) {
        qsizetype firstUpper = 0;
        while (firstUpper < name.size() && !(name[firstUpper] >= u'A' && name[firstUpper] <= u'Z'))
            ++firstUpper;
        if (firstUpper < name.size()) {
            m_nameBuffer.resize(name.size());
            char16_t *out = m_nameBuffer.data();
            const char16_t *in = m_data + start;
            for (qsizetype i = 0; i < name.size(); ++i) {
                const char16_t c = in[i];
                out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            }
            name = QStringView(out, name.size());
        }
    }
    m_fullName = name;
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0) {
        m_localName = name;
    } else {
        m_prefix = name.first(colon);
        m_localName = name.sliced(colon + 1);
    }
}

qsizetype THtmlReader::skipWhiteSpace(qsizetype p) const
{
    while (p < m_len && is(m_data[p], kWhiteSpace))
        ++p;
    return p;
}

qsizetype THtmlReader::scanName(qsizetype p, std::uint8_t stopClass) const
{
    while (p < m_len && !is(m_data[p], stopClass))
        ++p;
    return p;
}

qsizetype THtmlReader::scanText(qsizetype p) const
{
    while (p < m_len && !is(m_data[p], kTextStop))
        ++p;
    return p;
}

// Answers from the memo when the earlier search already covers this start. If a search from 10
// found 50, each start from 10 to 50 has the same answer, while 51 needs a new search. A search
// that found nothing answers for all later starts. This holds only while a memo serves one search
// rule on one text.
template <typename Search>
qsizetype THtmlReader::cachedSearch(SearchMemo &memo, qsizetype from, Search search)
{
    if (memo.known && from >= memo.from && (memo.found < 0 || from <= memo.found))
        return memo.found;
    const qsizetype found = search(from);
    memo = SearchMemo{true, from, found};
    return found;
}

qsizetype THtmlReader::find(char16_t c, qsizetype from)
{
    const auto search = [this, c](qsizetype p) -> qsizetype {
        for (; p < m_len; ++p)
            if (m_data[p] == c)
                return p;
        return -1;
    };
    // Each character has its own memo, since a shared one would answer with the position of a
    // different character.
    return cachedSearch(c == u'>' ? m_gtMemo : m_charMemos[c], from, search);
}

qsizetype THtmlReader::find(QStringView s, SearchMemo &memo, qsizetype from)
{
    const auto search = [this, s](qsizetype p) -> qsizetype {
        const qsizetype n = s.size();
        for (; p + n <= m_len; ++p) {
            qsizetype i = 0;
            while (i < n && m_data[p + i] == s[i])
                ++i;
            if (i == n)
                return p;
        }
        return -1;
    };
    return cachedSearch(memo, from, search);
}

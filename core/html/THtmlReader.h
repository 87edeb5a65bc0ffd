#pragma once
// A pull tokenizer that turns a page into a flat stream of nodes. It builds no
// tree, never validates and never fails: each read() consumes input and
// reports one node through an event, until the input is used up. Rule files
// are written against its exact token boundaries, so the odd cases (a stray
// "<" reported as an "lt" entity node, entities left undecoded, script text
// tokenised like any other text) are deliberate.
//
// Names (elements, attributes) are lower-cased, ASCII letters only. Values
// keep their case.
//
// Views: prefixView(), localNameView(), nodeNameView(), nodeValueView(),
// publicIDView() and systemIDView() point into the input or into a small
// buffer of the reader; they stay valid until the next read() or
// setHtmlStr(). A name without upper-case letters is a view straight into
// the input; one that has them is lower-cased into an inline buffer (names
// up to 64 units need no heap). The QString accessors copy, for callers that
// keep the text.

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>

class THtmlReader;

using THtmlReaderCallback = void (*)(void *context, THtmlReader &reader);

// One event slot: a callback and the opaque context handed back to it.
struct THtmlReaderEvent {
    THtmlReaderCallback callback = nullptr;
    void *context = nullptr;

    void set(THtmlReaderCallback cb, void *ctx) { callback = cb; context = ctx; }
    void clear() { callback = nullptr; context = nullptr; }
    explicit operator bool() const { return callback != nullptr; }
};

class THtmlReader
{
public:
    // nodeType values.
    static constexpr int NodeAttribute = 0;        // attribute start (name in nodeName); also a DOCTYPE
    static constexpr int NodeElement = 1;          // start tag name read; again when its ">" is reached
    static constexpr int NodeAttributeEnd = 2;
    static constexpr int NodeText = 3;             // text run or attribute value
    static constexpr int NodeCDataSection = 4;
    static constexpr int NodeEntityReference = 5;  // in practice the "lt" node of a stray "<"
    static constexpr int NodeComment = 8;
    static constexpr int NodeEndElement = 255;

    // state values.
    static constexpr std::uint8_t StateContent = 0;
    static constexpr std::uint8_t StateInTag = 1;          // between attributes
    static constexpr std::uint8_t StateAttributeName = 2;  // name read; "=" and value may follow
    static constexpr std::uint8_t StateUnquotedValue = 3;
    static constexpr std::uint8_t StateQuotedValue = 4;

    THtmlReader() = default;
    THtmlReader(const THtmlReader &) = delete;
    THtmlReader &operator=(const THtmlReader &) = delete;

    // Stores the input and moves to its first character. The state is kept:
    // a page that ended inside a tag leaves the next one starting there.
    void setHtmlStr(const QString &html);
    const QString &htmlStr() const { return m_html; }

    // Reports the next node; false once the input is used up.
    bool read();

    int nodeType() const { return m_nodeType; }
    bool isEmptyElement() const { return m_isEmptyElement; }
    // 1-based index of the next character to look at.
    qsizetype position() const { return m_pos + 1; }
    // Code units the searches for the ends of markup have looked at since
    // setHtmlStr: the work that could grow faster than the page.
    qsizetype searchedUnits() const { return m_searched; }
    std::uint8_t state() const { return m_state; }
    char16_t quotation() const { return m_quotation; }

    QStringView prefixView() const { return QStringView(m_name, m_colon < 0 ? 0 : m_colon); }
    QStringView localNameView() const
    {
        return m_colon < 0 ? QStringView(m_name, m_nameLen)
                           : QStringView(m_name + m_colon + 1, m_nameLen - m_colon - 1);
    }
    // prefix + ":" + localName when there is a prefix, else localName.
    QStringView nodeNameView() const { return m_colon > 0 ? QStringView(m_name, m_nameLen) : localNameView(); }
    QStringView nodeValueView() const { return QStringView(m_value, m_valueLen); }
    QStringView publicIDView() const { return m_publicId; }
    QStringView systemIDView() const { return m_systemId; }

    QString prefix() const { return prefixView().toString(); }
    QString localName() const { return localNameView().toString(); }
    QString nodeName() const { return nodeNameView().toString(); }
    QString nodeValue() const { return nodeValueView().toString(); }
    QString publicID() const { return m_publicId.toString(); }
    QString systemID() const { return m_systemId.toString(); }

    THtmlReaderEvent OnAttributeEnd;
    THtmlReaderEvent OnAttributeStart;
    THtmlReaderEvent OnCDataSection;
    THtmlReaderEvent OnComment;
    THtmlReaderEvent OnDocType;                // never fired
    THtmlReaderEvent OnElementEnd;
    THtmlReaderEvent OnElementStart;
    THtmlReaderEvent OnEndElement;
    THtmlReaderEvent OnEntityReference;
    THtmlReaderEvent OnNotation;               // never fired
    THtmlReaderEvent OnProcessingInstruction;  // never fired
    THtmlReaderEvent OnTextNode;

private:
    // A failed markup attempt leaves its input to be read again as text, so
    // the searches it makes may be repeated from later positions ("<!--"
    // many times without "-->"). Each search remembers its last answer:
    // nothing matches in [from, found), so a later search that starts in
    // that range has the same answer and the page is scanned once.
    struct SearchMemo {
        bool known = false;
        qsizetype from = 0;
        qsizetype found = -1;
    };
    template <typename Search>
    qsizetype cachedSearch(SearchMemo &memo, qsizetype from, Search search);

    void clearNode()
    {
        m_nodeType = NodeAttribute;
        m_nameLen = 0;
        m_colon = -1;
        m_valueLen = 0;
        m_isEmptyElement = false;
        if (m_hasDocTypeIds) {
            m_publicId = m_systemId = QStringView();
            m_hasDocTypeIds = false;
        }
    }
    void setValue(qsizetype start, qsizetype end)
    {
        m_value = m_data + start;
        m_valueLen = end - start;
    }
    void fire(const THtmlReaderEvent &event) { if (event.callback) event.callback(event.context, *this); }

    bool readAttributeValue();
    bool readInTag();
    bool readMarkup();
    bool readEndTag(qsizetype p);
    bool readDocType(qsizetype p);
    bool readDelimited(qsizetype p, QStringView close, SearchMemo &memo, int nodeType,
                       const THtmlReaderEvent &event);
    bool readStartTag(qsizetype p);
    void readText();
    bool isEntityStart() const;
    bool readEntity();

    void setName(qsizetype start, qsizetype end);
    bool matchesAt(qsizetype p, QStringView s, bool ignoreCase) const;
    qsizetype skipWhiteSpace(qsizetype p) const;
    qsizetype scanName(qsizetype p, std::uint8_t stopClass) const;
    qsizetype takeName(qsizetype p, std::uint8_t stopClass);
    qsizetype find(char16_t c, qsizetype from);
    qsizetype find(QStringView s, SearchMemo &memo, qsizetype from);
    qsizetype scanText(qsizetype p) const;
    qsizetype scanTo(qsizetype p, char16_t c) const;
    QStringView slice(qsizetype start, qsizetype end) const { return QStringView(m_data + start, end - start); }

    QString m_html;
    const char16_t *m_data = u"";
    qsizetype m_len = 0;
    qsizetype m_pos = 0;   // 0-based here; position() answers 1-based
    qsizetype m_searched = 0;

    int m_nodeType = 0;
    // The node name is m_name[0, m_nameLen), split at m_colon (-1: none).
    const char16_t *m_name = nullptr;
    qsizetype m_nameLen = 0;
    qsizetype m_colon = -1;
    const char16_t *m_value = nullptr;
    qsizetype m_valueLen = 0;
    QStringView m_publicId;
    QStringView m_systemId;
    bool m_hasDocTypeIds = false;
    bool m_isEmptyElement = false;
    std::uint8_t m_state = StateContent;
    char16_t m_quotation = 0;

    SearchMemo m_gtMemo;
    SearchMemo m_cdataEndMemo;
    SearchMemo m_commentEndMemo;
    SearchMemo m_docTypeNameMemo;
    QHash<char16_t, SearchMemo> m_charMemos;  // other single characters

    QVarLengthArray<char16_t, 64> m_nameBuffer;
    char16_t m_charBuffer[2] = {0, 0};   // a decoded character reference
};

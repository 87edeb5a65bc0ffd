/*
 * Feeds markup to THtmlReader and compares the events and node fields of its reads with expected
 * streams. Recorder hooks the events and turns each successful read into one string, which the
 * token tables and some later tests compare. The other tests query the reader directly for names,
 * identifiers, state and position. Setting a new page does not reset the reader's state, so the
 * table test makes a new reader for each case. The closing tests bound the number of reads and the
 * search work on random and repeatedly failing markup.
 */
#include "core/html/THtmlReader.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>

#include <random>
#include <string>
#include <vector>

namespace {

// Records every read as "Event:type:name:value", with "/" after the type
// when isEmptyElement is set; a read that fires no event shows "-".
class Recorder
{
public:
    // The reader is held by reference and its events point back here, so it must outlive this
    // object and must not be read once this object is gone.
    explicit Recorder(THtmlReader &reader) : m_reader(reader)
    {
        hook(reader.OnAttributeEnd, "AttributeEnd");
        hook(reader.OnAttributeStart, "AttributeStart");
        hook(reader.OnCDataSection, "CData");
        hook(reader.OnComment, "Comment");
        hook(reader.OnDocType, "DocType");
        hook(reader.OnElementEnd, "ElementEnd");
        hook(reader.OnElementStart, "ElementStart");
        hook(reader.OnEndElement, "EndElement");
        hook(reader.OnEntityReference, "Entity");
        hook(reader.OnNotation, "Notation");
        hook(reader.OnProcessingInstruction, "PI");
        hook(reader.OnTextNode, "Text");
    }

    // Clears the event name before each read, so a name from the read before cannot be taken for
    // this one. A second call goes on in the state where the first page ended.
    std::vector<std::string> readAll(const QString &html)
    {
        m_reader.setHtmlStr(html);
        std::vector<std::string> out;
        for (;;) {
            m_event = nullptr;
            if (!m_reader.read())
                break;
            out.push_back(describe(m_event ? m_event : "-"));
        }
        return out;
    }

private:
    // The context handed to an event: it tells the shared callback which recorder to update and
    // under what name.
    struct Slot {
        Recorder *recorder;
        const char *name;
    };

    void hook(THtmlReaderEvent &event, const char *name)
    {
        // Each slot is allocated on its own so that its address stays the same while the vector
        // grows. Slots stored by value would move and leave earlier events with dangling pointers.
        m_slots.push_back(std::make_unique<Slot>(Slot{this, name}));
        event.set([](void *context, THtmlReader &) {
            auto *slot = static_cast<Slot *>(context);
            // readAll resets the name before each read, so a name already set here means an
            // earlier event of the same read.
            EXPECT_EQ(slot->recorder->m_event, nullptr) << "two events in one read";
            slot->recorder->m_event = slot->name;
        }, m_slots.back().get());
    }

    std::string describe(const char *event) const
    {
        // The end of "<img src=a.gif/>" becomes "ElementEnd:1/::", that is type 1, the empty
        // element mark, then no name and no value.
        return std::string(event) + ":" + std::to_string(m_reader.nodeType())
               + (m_reader.isEmptyElement() ? "/" : "") + ":" + m_reader.nodeName().toStdString() + ":"
               + m_reader.nodeValue().toStdString();
    }

    THtmlReader &m_reader;
    std::vector<std::unique_ptr<Slot>> m_slots;
    const char *m_event = nullptr;
};

struct TokenCase {
    const char *html;
    std::vector<std::string> tokens;
};

// GoogleTest finds this by argument-dependent lookup and shows the markup as the parameter,
// instead of its generic output for the struct.
void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.html; }

class TokenStream : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenStream, MatchesExpectedNodes)
{
    THtmlReader reader;
    Recorder recorder(reader);
    EXPECT_EQ(recorder.readAll(QString::fromUtf8(GetParam().html)), GetParam().tokens);
}

// An attribute gives a start, a text if its value is not empty, and an end. In "<a href=x/y>z" the
// value stops at "/", the "y" is dropped and the element counts as empty. Script content is not
// special: after the text "if(a" the name "b)x();<" runs up to the "/" of the end tag, whose
// remainder is dropped.
INSTANTIATE_TEST_SUITE_P(Tags, TokenStream, ::testing::Values(
    TokenCase{R"(<A HREF="X">Y</A>)",
              {"ElementStart:1:a:", "AttributeStart:0:href:", "Text:3::X", "AttributeEnd:2::",
               "ElementEnd:1::", "Text:3::Y", "EndElement:255:a:"}},
    // "/" ends an unquoted value and is then read as "/>".
    TokenCase{"<img src=a.gif/>",
              {"ElementStart:1:img:", "AttributeStart:0:src:", "Text:3::a.gif", "AttributeEnd:2::",
               "ElementEnd:1/::"}},
    TokenCase{"<a href=x/y>z",
              {"ElementStart:1:a:", "AttributeStart:0:href:", "Text:3::x", "AttributeEnd:2::",
               "ElementEnd:1/::", "Text:3::z"}},
    TokenCase{"<input checked>",
              {"ElementStart:1:input:", "AttributeStart:0:checked:", "AttributeEnd:2::", "ElementEnd:1::"}},
    TokenCase{"<a b = 'C d' e=\"\" F=g>",
              {"ElementStart:1:a:", "AttributeStart:0:b:", "Text:3::C d", "AttributeEnd:2::",
               "AttributeStart:0:e:", "AttributeEnd:2::", "AttributeStart:0:f:", "Text:3::g",
               "AttributeEnd:2::", "ElementEnd:1::"}},
    TokenCase{"<p:Tag x:Y=1>",
              {"ElementStart:1:p:tag:", "AttributeStart:0:x:y:", "Text:3::1", "AttributeEnd:2::",
               "ElementEnd:1::"}},
    // Only ASCII letters are lower-cased.
    TokenCase{"<DİV Ä=1>",
              {"ElementStart:1:dİv:", "AttributeStart:0:Ä:", "Text:3::1", "AttributeEnd:2::", "ElementEnd:1::"}},
    // Junk before ">" is dropped; end tags skip their attributes.
    TokenCase{"<a / href=x>t</B junk=1>",
              {"ElementStart:1:a:", "ElementEnd:1/::", "Text:3::t", "EndElement:255:b:"}},
    TokenCase{"<a =x>t", {"ElementStart:1:a:", "ElementEnd:1::", "Text:3::t"}},
    // A name runs to white space, "/" or ">", so "<" belongs to it.
    TokenCase{"<a<b>", {"ElementStart:1:a<b:", "ElementEnd:1::"}},
    TokenCase{"<script>if(a<b)x();</script>",
              {"ElementStart:1:script:", "ElementEnd:1::", "Text:3::if(a", "ElementStart:1:b)x();<:",
               "ElementEnd:1/::"}}));

// A "<" that opens no markup is reported as an "lt" entity, and reading goes on right after it.
// Text is also cut before "&", but the reference stays undecoded in the next text: "a &amp; b&lt;"
// gives "a ", "&amp; b" and "&lt;".
INSTANTIATE_TEST_SUITE_P(TextAndStrayMarkup, TokenStream, ::testing::Values(
    TokenCase{"1 < 2", {"Text:3::1 ", "Entity:5:lt:", "Text:3:: 2"}},
    TokenCase{"x &nbsp; y", {"Text:3::x ", "Text:3::&nbsp; y"}},
    TokenCase{"a &amp; b&lt;", {"Text:3::a ", "Text:3::&amp; b", "Text:3::&lt;"}},
    TokenCase{"</ a>", {"Entity:5:lt:", "Text:3::/ a>"}},
    TokenCase{"</>", {"Entity:5:lt:", "Text:3::/>"}},
    TokenCase{"</a", {"Entity:5:lt:", "Text:3::/a"}},
    TokenCase{"<>", {"Entity:5:lt:", "Text:3::>"}},
    TokenCase{"<", {"Entity:5:lt:"}},
    // A "<" whose next character ends the input is no tag; two characters are.
    TokenCase{"<a", {"Entity:5:lt:", "Text:3::a"}},
    TokenCase{"<ab", {"ElementStart:1:ab:"}},
    TokenCase{"<!foo>", {"Entity:5:lt:", "Text:3::!foo>"}},
    TokenCase{"", {}}));

// A declaration without its end falls back to the "lt" entity, and the rest is read as text. The
// CDATA keyword must be in upper case, while "doctype" matches in either case.
INSTANTIATE_TEST_SUITE_P(Declarations, TokenStream, ::testing::Values(
    TokenCase{"<!-- a -->b", {"Comment:8:: a ", "Text:3::b"}},
    TokenCase{"<!---->", {"Comment:8::"}},
    TokenCase{"<!-- open", {"Entity:5:lt:", "Text:3::!-- open"}},
    TokenCase{"<![CDATA[a<b]]>", {"CData:4::a<b"}},
    TokenCase{"<![cdata[x]]>", {"Entity:5:lt:", "Text:3::![cdata[x]]>"}},
    TokenCase{"<![CDATA[x", {"Entity:5:lt:", "Text:3::![CDATA[x"}},
    // A DOCTYPE is reported by no event.
    TokenCase{R"(<!DOCTYPE html PUBLIC "-//A" "b.dtd"><p>)",
              {"-:0:html:", "ElementStart:1:p:", "ElementEnd:1::"}},
    // Without identifiers the ">" is taken as the opening quote, so the
    // declaration runs on over the next two tags.
    TokenCase{"<!doctype html><html><body>T", {"-:0:html:", "Text:3::T"}},
    TokenCase{"<!DOCTYPE html>", {"Entity:5:lt:", "Text:3::!DOCTYPE html>"}},
    TokenCase{"<!DOCTYPE>", {"Entity:5:lt:", "Text:3::!DOCTYPE>"}}));

TEST(THtmlReader, DoctypeIdentifiers)
{
    THtmlReader reader;
    reader.setHtmlStr(QStringLiteral(R"(<!DOCTYPE html PUBLIC "-//A" "b.dtd">)"));
    // The read succeeds although a DOCTYPE fires no event; the identifiers are then available from
    // the reader, without their quotes.
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.publicID(), QStringLiteral("-//A"));
    EXPECT_EQ(reader.systemID(), QStringLiteral("b.dtd"));
    EXPECT_FALSE(reader.read());
}

TEST(THtmlReader, NamePartsAndViews)
{
    THtmlReader reader;
    // Three reads follow: the element start, the attribute start and the value.
    reader.setHtmlStr(QStringLiteral("<P:Tag :x=V>"));
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.prefixView(), u"p");
    EXPECT_EQ(reader.localNameView(), u"tag");
    EXPECT_EQ(reader.nodeNameView(), u"p:tag");
    ASSERT_TRUE(reader.read());
    // An empty prefix leaves the name without its colon.
    EXPECT_EQ(reader.prefix(), QString());
    EXPECT_EQ(reader.nodeName(), QStringLiteral("x"));
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.nodeValueView(), u"V");
    EXPECT_EQ(reader.position(), 12);  // 1-based: the ">" is next
}

TEST(THtmlReader, LongUpperCaseNamesAreLowered)
{
    // Made of one ASCII letter, so Qt's Unicode toLower gives the same result as the reader's
    // ASCII-only lowering.
    const QString name(300, QLatin1Char('Q'));
    THtmlReader reader;
    reader.setHtmlStr(QLatin1Char('<') + name + QLatin1Char('>'));
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.nodeName(), name.toLower());
}

TEST(THtmlReader, StateCarriesOverToTheNextPage)
{
    THtmlReader reader;
    Recorder recorder(reader);
    // The page ends inside an attribute name. Because the state is kept, "=x>y" on the next page
    // supplies the value and closes the tag; read from the content state it would be plain text.
    EXPECT_EQ(recorder.readAll(QStringLiteral("<a href")),
              (std::vector<std::string>{"ElementStart:1:a:", "AttributeStart:0:href:"}));
    EXPECT_EQ(reader.state(), THtmlReader::StateAttributeName);
    EXPECT_EQ(recorder.readAll(QStringLiteral("=x>y")),
              (std::vector<std::string>{"Text:3::x", "AttributeEnd:2::", "ElementEnd:1::", "Text:3::y"}));
    EXPECT_EQ(reader.state(), THtmlReader::StateContent);
}

TEST(THtmlReader, UnterminatedQuotedValueRunsToTheEnd)
{
    THtmlReader reader;
    Recorder recorder(reader);
    EXPECT_EQ(recorder.readAll(QStringLiteral("<a title=\"x<b>y")),
              (std::vector<std::string>{"ElementStart:1:a:", "AttributeStart:0:title:", "Text:3::x<b>y"}));
    // No closing quote was found, so "<b>" became part of the value and no AttributeEnd came. The
    // state and the quote character stay set for whatever page follows.
    EXPECT_EQ(reader.state(), THtmlReader::StateQuotedValue);
    EXPECT_EQ(reader.quotation(), u'"');
}

TEST(THtmlReader, EmptySlotsAreSkippedAndFieldsClearedAtEnd)
{
    THtmlReader reader;  // no events hooked
    reader.setHtmlStr(QStringLiteral("<b>x</b>"));
    int reads = 0;
    while (reader.read())
        ++reads;
    // The four are the element start, its end, the text and the end tag.
    EXPECT_EQ(reads, 4);
    // The last successful read was the end tag, with type 255 and name "b", so these values show
    // that the failing read cleared the fields.
    EXPECT_EQ(reader.nodeType(), 0);
    EXPECT_TRUE(reader.nodeName().isEmpty());
    EXPECT_TRUE(reader.nodeValue().isEmpty());
}

// Every read must consume input or move the state towards content, so a
// page of n units ends within a small multiple of n reads.
void expectTerminates(const QString &html)
{
    THtmlReader reader;
    reader.setHtmlStr(html);
    qsizetype reads = 0;
    // The constant leaves room for short pages: an empty one may still take 3 reads.
    const qsizetype limit = 3 * html.size() + 3;
    // Gives up one read past the limit, so a reader that never ends fails the check below instead
    // of hanging the test.
    while (reader.read() && reads <= limit)
        ++reads;
    EXPECT_LE(reads, limit);
    // Once the end is reached, a further read must report it again.
    EXPECT_FALSE(reader.read());
}

TEST(THtmlReader, GarbageAlwaysEnds)
{
    // A fixed seed gives the same pages on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    const char16_t alphabet[] = u"<>/!-=\"' \t\r\n&;#[]CDATAdoctypeaZ:\xD800\xDC00\xFFFF\x0100";
    for (int round = 0; round < 200; ++round) {
        QString html;
        const int n = int(rng() % 400);
        // About three units in four come from the alphabet, to form markup often; the others are
        // any 16-bit value, lone surrogates included. The "- 1" keeps the literal's closing null
        // out of the choice.
        for (int i = 0; i < n; ++i)
            html += rng() % 4 ? QChar(alphabet[rng() % (std::size(alphabet) - 1)]) : QChar(char16_t(rng() % 0x10000));
        expectTerminates(html);
    }
    QFile binary(QStringLiteral(TRAWLEX_TEST_DATA "/tokenizer/binary.bin"));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one unit, so the binary data reaches the reader without decoding
    // losses.
    expectTerminates(QString::fromLatin1(binary.readAll()));
}

// Failed markup leaves its text to be read again; repeated failures must not
// search the rest of the page again each time. Measured in work (units the
// searches look at), not in nodes: a search repeated from every failure
// would cost the page's length each time with the same node count.
TEST(THtmlReader, RepeatedFailedMarkupStaysLinear)
{
    // None of the units contains ">", so a search for the end of a tag or comment finds nothing
    // however often the unit is repeated.
    for (const char *unit : {"<!--", "<![CDATA[", "</a ", "<!DOCTYPE x y ", "<!DOCTYPEx", "<a b=\"", "<x"}) {
        SCOPED_TRACE(unit);
        // Keeps the pages near 200000 units whatever the unit's length: "<!--" is repeated 50000
        // times, "<x" 100000 times.
        const QString html = QString::fromLatin1(unit).repeated(200000 / int(qstrlen(unit)));
        THtmlReader reader;
        reader.setHtmlStr(html);
        while (reader.read()) {
        }
        // Allows about 800000 searched units per page. Searching to the end again from each of the
        // 50000 "<!--" would take about 5 billion.
        EXPECT_LE(reader.searchedUnits(), 4 * html.size());
        // Runs the page through a new reader to bound the number of reads as well, which the
        // search count alone does not show.
        expectTerminates(html);
    }
}

} // namespace

// Character references decoded as a browser's HTML parser decodes them.

#include "core/text/yCharRefs.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(yCharRefs, DecodesAsAnHtmlParserDoes)
{
    struct Case { const char16_t *text; bool inAttribute; const char16_t *expected; } cases[] = {
        {u"A &mdash; B", false, u"A \u2014 B"},
        {u"&lt;b&gt; &quot;q&quot; &amp;amp; &apos;", false, u"<b> \"q\" &amp; '"},
        {u"&#8212;&#x2014;&#X2014;&#233", false, u"\u2014\u2014\u2014\u00e9"},
        {u"&NotEqualTilde; &fjlig;", false, u"\u2242\u0338 fj"},        // two characters
        {u"&#128;&#0;&#xD800;&#x110000;&#99999999999;", false, u"\u20ac\ufffd\ufffd\ufffd\ufffd"},
        // legacy names may lack the ";"; the longest name wins
        {u"&copy 2020 &notit; &notin;", false, u"\u00a9 2020 \u00acit; \u2209"},
        // ...but not inside an attribute before "=" or a letter or digit
        {u"?a=1&copy=2&amp=3&lt;", true, u"?a=1&copy=2&amp=3<"},
        {u"?a=1&copy=2", false, u"?a=1\u00a9=2"},
        // what names nothing stays as written
        {u"AT&T &unknown; & amp &#; &#x; &", false, u"AT&T &unknown; & amp &#; &#x; &"},
        {u"", false, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yDecodeCharRefs(QStringView(c.text), c.inAttribute), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(yCharRefs, FindsTheFirstReference)
{
    EXPECT_EQ(yFirstCharRef(u"R&D costs &mdash; &lt;"), QStringLiteral("&mdash;"));
    EXPECT_EQ(yFirstCharRef(u"&#x2014;"), QStringLiteral("&#x2014;"));
    EXPECT_EQ(yFirstCharRef(u"AT&T & co"), QString());
}

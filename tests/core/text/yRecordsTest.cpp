#include "core/text/yRecords.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QStringList splitRecords(const QString &text)
{
    QStringList list;
    const int count = ySplitRecords(text, &list);
    EXPECT_EQ(count, list.size());
    return list;
}

QStringList extractFields(const QString &separators, const QString &whiteSpace, const QString &text, bool dequote)
{
    QStringList list;
    const int count = yExtractFields(separators, whiteSpace, text, dequote, &list);
    EXPECT_EQ(count, list.size());
    return list;
}

TEST(yRecords, SplitsRecordsAtLineBreaksOutsideQuotes)
{
    struct Case { QString text; QStringList expected; } cases[] = {
        {u"a\r\nb\r\n"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\r\n\r\nb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},          // empty line keeps its record
        {u" a \r\n b "_qs, {u"a"_qs, u"b"_qs}},                  // records are trimmed
        {u"\"x\r\ny\",1\r\nz"_qs, {u"\"x\r\ny\",1"_qs, u"z"_qs}}, // a quoted run spans lines
        {u"'it\"s'\r\nb"_qs, {u"'it\"s'"_qs, u"b"_qs}},           // only the same quote closes
        {u"\"open\r\nrest"_qs, {u"\"open\r\nrest"_qs}},           // unclosed quote runs to the end
        {u"a\nb\n"_qs, {u"a"_qs, u"b"_qs}},                       // lone LF (files edited on Linux)
        {u"a\rb\r\nc"_qs, {u"a\rb"_qs, u"c"_qs}},                 // CR skips to its LF
        {u"single"_qs, {u"single"_qs}},
        {u"  "_qs, {u""_qs}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitRecords(c.text), c.expected) << c.text.toStdString();

    QStringList list;
    EXPECT_EQ(ySplitRecords(QString(), &list), 0);
    EXPECT_EQ(ySplitRecords(u"a"_qs, nullptr), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(yRecords, ExtractsFieldsKeepingPositions)
{
    struct Case { const char16_t *separators, *whiteSpace; QString text; bool dequote; QStringList expected; } cases[] = {
        {u",", u"", u"a,,b"_qs, false, {u"a"_qs, u" "_qs, u"b"_qs}},
        {u",", u"", u"a,"_qs, false, {u"a"_qs}},
        {u",", u"", u",a"_qs, false, {u" "_qs, u"a"_qs}},
        {u",", u" ", u"  a , b"_qs, false, {u"a "_qs, u"b"_qs}},  // white space skipped before a field only
        {u",", u"", u"\"x,y\",'p,q',z"_qs, false, {u"\"x,y\""_qs, u"'p,q'"_qs, u"z"_qs}},
        {u",", u"", u"\"x,y\",'p,q',\"a\"\"b\""_qs, true, {u"x,y"_qs, u"'p,q'"_qs, u"a\"b"_qs}},
        {u",", u"", u"a\r\nb"_qs, false, {u"a"_qs, u"b"_qs}},     // line breaks end fields, add no blanks
        {u",;", u"", u"a;b,c"_qs, false, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {u",", u"", u"\"open,x"_qs, false, {u"\"open,x"_qs}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extractFields(QString::fromUtf16(c.separators), QString::fromUtf16(c.whiteSpace), c.text, c.dequote),
                  c.expected)
            << c.text.toStdString();
    QStringList list;
    EXPECT_EQ(yExtractFields(u","_qs, QString(), QString(), false, &list), 0);
    EXPECT_EQ(yExtractFields(u","_qs, QString(), u"a"_qs, false, nullptr), 0);
}

TEST(yRecords, DequotesOneLevel)
{
    struct Case { QString text, expected; } cases[] = {
        {u"\"\""_qs, u""_qs},
        {u"\"abc"_qs, u"\"abc"_qs},               // never closed: unchanged
        {u"\"a\"\"b\""_qs, u"a\"b"_qs},           // doubled quote is content
        {u"\"Big\" deal"_qs, u"Big"_qs},          // reading drops what follows the closing quote
        {u"\"\" x"_qs, u"\"\" x"_qs},              // empty quoted part with more text: unchanged
        {u"\"'x'\""_qs, u"x"_qs},                 // double level, then single level
        {u"'x'"_qs, u"x"_qs},
        {u"x\""_qs, u"x\""_qs},
        {u"\""_qs, u""_qs},
        {u"\"a\"\""_qs, u"a\""_qs},               // unclosed but ends with a quote
    };
    for (const auto &c : cases)
        EXPECT_EQ(yDequote(c.text), c.expected) << c.text.toStdString();
}

TEST(yRecords, QuotedFieldsReadBackUnchanged)
{
    struct Case { QString text, quoted; } cases[] = {
        {u"a\"b"_qs, u"\"a\"\"b\""_qs},
        {u"\"Big\" deal"_qs, u"\"\"\"Big\"\" deal\""_qs},  // nothing after the inner quote is lost
        {u"plain"_qs, u"\"plain\""_qs},
        {u"it's"_qs, u"\"it's\""_qs},
        {u"\""_qs, u"\"\"\"\""_qs},
        {u""_qs, u"\"\""_qs},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(yQuoteField(c.text), c.quoted) << c.text.toStdString();
        EXPECT_EQ(yDequote(yQuoteField(c.text)), c.text) << c.text.toStdString();
    }
    // A value enclosed in quotes as a whole still loses that level, as before.
    EXPECT_EQ(yQuoteField(u"\"x\""_qs), u"\"x\""_qs);
    EXPECT_EQ(yQuoteField(u"'x'"_qs), u"\"x\""_qs);

    // A stored line goes through records and fields intact.
    const QString line = yQuoteField(u"say \"hi\",\r\nthere"_qs) + u',' + yQuoteField(u"t"_qs);
    const QStringList records = [&] { QStringList l; ySplitRecords(line + u"\r\n"_qs, &l); return l; }();
    ASSERT_EQ(records.size(), 1);
    QStringList fields;
    yExtractFields(u","_qs, QString(), records[0], false, &fields);
    EXPECT_EQ(yGetField(fields, 0), u"say \"hi\",\r\nthere"_qs);
    EXPECT_EQ(yGetField(fields, 1), u"t"_qs);
    EXPECT_EQ(yGetField(fields, 2), QString());
    EXPECT_EQ(yGetField(fields, -1), QString());
}

TEST(yRecords, NameValueListHelpers)
{
    const QStringList list{u"Key=v=1"_qs, u"plain"_qs, u"=empty"_qs, u"key=second"_qs};
    EXPECT_EQ(yListItem(list, 1), u"plain"_qs);
    EXPECT_EQ(yListItem(list, 4), QString());
    EXPECT_EQ(yListItem(list, -1), QString());
    EXPECT_EQ(yListValueAt(list, 0), u"v=1"_qs);
    EXPECT_EQ(yListValueAt(list, 1), QString());
    EXPECT_EQ(yListNameAt(list, 0), u"Key"_qs);
    EXPECT_EQ(yListNameAt(list, 1), u"plain"_qs);
    EXPECT_EQ(yListNameAt(list, 2), QString());
    EXPECT_EQ(yListIndexOfName(list, u"KEY"_qs), 0);
    EXPECT_EQ(yListIndexOfName(list, u"Plain"_qs), 1);
    EXPECT_EQ(yListIndexOfName(list, QString()), 2);
    EXPECT_EQ(yListIndexOfName(list, u"v"_qs), -1);
}

} // namespace

// Header reading shared by the page fetch and the transfer threads.
#include "core/base/yOleDate.h"
#include "core/net/yEntityValidator.h"
#include "core/net/yHttpHeaders.h"

#include "QtPrinters.h"

#include <QDateTime>

#include <curl/curl.h>

#include <gtest/gtest.h>

// The header name is matched ignoring case and from the start of the line, so X-Set-Cookie does
// not count, and the space after the colon may be missing. Each value is cut at its first
// semicolon, and the pairs are joined in line order.
TEST(HttpHeaders, SetCookiesAreJoinedWithoutTheirAttributes)
{
    struct Case { QStringList lines; QString expected; } cases[] = {
        {{"Set-Cookie: a=1; path=/", "Set-Cookie: b=2"}, "a=1; b=2"},
        {{"Content-Type: text/html", "set-cookie: s=x; HttpOnly", "SET-COOKIE:t=y"}, "s=x; t=y"},
        {{"X-Set-Cookie: no=1", "Location: /"}, ""},
        {{}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yGetSetCookies(c.lines), c.expected) << c.lines.join('|').toStdString();
}

TEST(HttpHeaders, TextContentTypes)
{
    // def answers for an empty type. The rows naming a type pass the opposite of the expected
    // answer as def, so falling back to it would fail them. text/htmlx shows that the whole type
    // is compared, not its beginning.
    struct Case { QString type; bool def; bool expected; } cases[] = {
        {"text/html", false, true},
        {" TEXT/HTML; charset=UTF-8", false, true},
        {"text/xml", false, true},
        {"text/plain;format=flowed", false, true},
        {"image/jpeg", true, false},
        {"application/xhtml+xml", true, false},
        {"text/htmlx", true, false},
        {"", true, true},
        {"  ; charset=utf-8", false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yIsTextContentType(c.type, c.def), c.expected) << c.type.toStdString();
    // The parameter name is found in any case; the value loses its quotes but keeps its own case.
    EXPECT_EQ(yContentTypeCharset("text/html; Charset=\"KOI8-R\""), "KOI8-R");
    EXPECT_EQ(yContentTypeCharset("text/html"), "");
}

TEST(yTakeHeaderLine, KeepsTheLastResponseAndJoinsFoldedLines)
{
    QString status;
    int code = 0;
    QStringList headers;
    // The 206 status line replaces the 100 one. The line starting with a tab continues X-Long, its
    // leading white space becoming one blank ("a b"), and the line without a colon is dropped.
    const char *lines[] = {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 206 Partial Content\r\n",
                           "Content-Range: bytes 0-9/20\r\n", "X-Long: a\r\n", "\t b\r\n", "garbage\r\n"};
    bool ended = false;
    // ended is overwritten on each pass, so the check below sees only the answer for the last
    // line; the blank line after the 100 is not checked here.
    for (const char *line : lines)
        ended = yTakeHeaderLine(QString::fromLatin1(line), status, code, headers);
    EXPECT_FALSE(ended);
    EXPECT_EQ(code, 206);
    EXPECT_EQ(status, QStringLiteral("HTTP/1.1 206 Partial Content"));
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Content-Range: bytes 0-9/20"), QStringLiteral("X-Long: a b")}));
    EXPECT_EQ(yHeaderValue(headers, QStringLiteral("x-long")), QStringLiteral("a b"));
    EXPECT_TRUE(yTakeHeaderLine(QStringLiteral("\r\n"), status, code, headers));
    // An unreadable code gives -1 instead of leaving the earlier 206, and no header of the
    // previous response stays.
    yTakeHeaderLine(QStringLiteral("HTTP/1.1 abc\r\n"), status, code, headers);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(headers.isEmpty());
}

TEST(yEntityValidator, IfRangeCarriesOnlyStrongValidators)
{
    const QString old = "Last-Modified: Wed, 01 Jan 2020 00:00:00 GMT";
    // A strong tag wins over the date. Without one, Last-Modified serves only if Date is
    // sufficiently later: 300 seconds is enough here, 30 is not. Empty means there is no strong
    // validator.
    struct Case { QStringList headers; QString expected; } cases[] = {
        {{"ETag: \"a1\"", old, "Date: Wed, 01 Jan 2020 00:05:00 GMT"}, "\"a1\""},
        // A weak tag may not be sent: the date, when it is strong.
        {{"ETag: W/\"a1\"", old, "Date: Wed, 01 Jan 2020 00:05:00 GMT"}, "Wed, 01 Jan 2020 00:00:00 GMT"},
        {{"ETag: W/\"a1\"", old, "Date: Wed, 01 Jan 2020 00:00:30 GMT"}, ""},  // modified within a minute
        {{old}, ""},                                                             // no Date to judge it by
        {{"ETag: a1", "Content-Length: 5"}, ""},                                  // no tag at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(yIfRangeValidator(c.headers), c.expected) << c.headers.join('|').toStdString();

    // An answer against the validator its request carried.
    EXPECT_EQ(yCompareValidator("\"a1\"", {"ETag: \"a1\""}), yvmSame);
    // Comparing is looser than sending: a weak tag with the same quoted text still counts as the
    // same.
    EXPECT_EQ(yCompareValidator("\"a1\"", {"ETag: W/\"a1\""}), yvmSame);
    EXPECT_EQ(yCompareValidator("\"a1\"", {"ETag: \"a2\""}), yvmChanged);
    // A tag cannot be judged by an answer that has only a date, so this is unknown rather than
    // changed.
    EXPECT_EQ(yCompareValidator("\"a1\"", {old}), yvmUnknown);
    EXPECT_EQ(yCompareValidator("Wed, 01 Jan 2020 00:00:00 GMT", {old}), yvmSame);
    EXPECT_EQ(yCompareValidator("Tue, 31 Dec 2019 00:00:00 GMT", {old}), yvmChanged);
}

// The three date forms servers send, as local OLE date-times; anything
// else is 0.
TEST(yHttpDateToOle, ReadsTheThreeFormsAsLocalTime)
{
    const QDateTime instant(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    const QDateTime local = instant.toLocalTime();
    // Whole days since 30 December 1899 plus the fraction of the day: in a UTC zone, 34644 +
    // 31777/86400, about 34644.3678. Day and time both come from the local value, as the zone
    // shift can cross midnight.
    const double expected = double(QDate(1899, 12, 30).daysTo(local.date()))
                            + double(local.time().msecsSinceStartOfDay()) / 86400000.0;
    for (const char *text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"})
        EXPECT_DOUBLE_EQ(yHttpDateToOle(QString::fromLatin1(text)), expected) << text;
    for (const char *text : {"", "yesterday", "Sun, 99 Zzz 1994"})
        EXPECT_EQ(yHttpDateToOle(QString::fromLatin1(text)), 0.0) << text;
}

// The usual form is read without the general parser: the same answer for
// every day and time of it, and for the near misses.
TEST(yHttpDateToOle, TheUsualFormReadsAsTheGeneralParserReadsIt)
{
    const auto general = [](const QByteArray &text) {
        // curl_getdate reports failure as -1, which is also the last second of 1969, so that
        // instant becomes 0 here too.
        const time_t seconds = curl_getdate(text.constData(), nullptr);
        return seconds == time_t(-1) ? 0.0 : yUnixTimeToOle(qint64(seconds));
    };
    QList<QByteArray> texts;
    // Steps of 37 days pass through all weekdays and vary the time as well: the first text is for
    // 25 December 1969, 01:48:59, before the Unix epoch.
    for (QDate d(1969, 12, 25); d < QDate(2101, 1, 5); d = d.addDays(37))
        texts << QDateTime(d, QTime(d.day() % 24, d.month() * 4, d.dayOfYear() % 60), Qt::UTC)
                     .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    // No results are written out; the general parser decides each. The 1901 and 2038 texts are
    // -2147483648 and 2147483648 seconds, the lowest 32-bit signed value and one past the highest.
    for (const char *text : {"Wed, 29 Feb 2000 23:59:59 GMT", "Thu, 29 Feb 2001 12:00:00 GMT",
                             "Mon, 31 Apr 2024 12:00:00 GMT", "Mon, 30 Feb 2024 12:00:00 GMT",
                             "Mon, 00 Jan 2024 12:00:00 GMT", "Mon, 01 Jan 2024 24:00:00 GMT",
                             "Mon, 01 Jan 2024 12:60:00 GMT", "Mon, 01 Jan 2024 12:00:60 GMT",
                             "Xyz, 01 Jan 2024 12:00:00 GMT", "Mon, 01 jan 2024 12:00:00 GMT",
                             "Mon, 01 Jan 2024 12:00:00 UTC", "Mon, 01 Jan 1969 12:00:00 GMT",
                             "Fri, 13 Dec 1901 20:45:52 GMT", "Mon, 01 Jan 2024 1a:00:00 GMT",
                             "Mon,  1 Jan 2024 12:00:00 GMT", "Tue, 19 Jan 2038 03:14:08 GMT",
                             "Fri, 31 Dec 9999 23:59:59 GMT"})
        texts << text;
    for (const QByteArray &text : texts)
        EXPECT_DOUBLE_EQ(yHttpDateToOle(QString::fromLatin1(text)), general(text)) << text.constData();
}

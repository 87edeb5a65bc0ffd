// The readers of header values that decide what is stored and when to ask
// again: Content-Range, Retry-After and cookie pairs.
#include "core/net/yContentRange.h"
#include "core/net/yCookiePairs.h"
#include "core/net/yRetryAfter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(WireFormat, ContentRange)
{
    struct Case { const char *value; bool ok; qint64 first, last, total; } cases[] = {
        {"bytes 0-99/1000", true, 0, 99, 1000},
        {"BYTES   100-199/*", true, 100, 199, -1},
        {" bytes 5-5/6 ", true, 5, 5, 6},
        {"bytes\t0-0/1", true, 0, 0, 1},
        {"bytes 0-99/100", true, 0, 99, 100},
        {"bytes 0-100/100", false, 0, 0, 0},    // past the end
        {"bytes 10-9/100", false, 0, 0, 0},     // backwards
        {"bytes */1000", false, 0, 0, 0},       // a 416's: no bytes
        {"bytes 0-99", false, 0, 0, 0},
        {"bytes=0-99/100", false, 0, 0, 0},
        {"bytes0-99/100", false, 0, 0, 0},
        {"items 0-99/100", false, 0, 0, 0},
        {"bytes -1-99/100", false, 0, 0, 0},
        {"bytes +1-99/100", false, 0, 0, 0},
        {"bytes 0-99/100x", false, 0, 0, 0},
        {"bytes 0-99999999999999999999/*", false, 0, 0, 0},  // does not fit
        {"bytes 0 - 99/100", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto range = yParseContentRange(QString::fromLatin1(c.value));
        ASSERT_EQ(range.has_value(), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(range->First, c.first) << c.value;
            EXPECT_EQ(range->Last, c.last) << c.value;
            EXPECT_EQ(range->Total, c.total) << c.value;
        }
    }
}

TEST(WireFormat, RetryAfter)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    constexpr qint64 day = 86400LL * 1000;
    struct Case { const char *value; qint64 ms; } cases[] = {
        {"120", 120000},
        {" 0 ", 0},
        {"0000000000007", 7000},
        {"86401", day},                          // capped
        {"99999999999999999999999", day},        // no overflow
        {"Sun, 01 Mar 2026 12:00:30 GMT", 30000},
        {"Sunday, 01-Mar-26 12:01:00 GMT", 60000},
        {"Sun Mar  1 12:00:10 2026", 10000},
        {"Sun, 01 Mar 2026 11:00:00 GMT", 0},   // in the past
        {"Mon, 01 Mar 2027 12:00:00 GMT", day},
        {"-5", -1},
        {"1.5", -1},
        {"soon", -1},
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yParseRetryAfterMs(QString::fromLatin1(c.value), now), c.ms) << c.value;
}

TEST(WireFormat, CookiePairsRefuseControlCharacters)
{
    using Pairs = QList<QPair<QString, QString>>;
    struct Case { QString cookies; Pairs pairs; } cases[] = {
        {"a=1; b=2", {{"a", "1"}, {"b", "2"}}},
        {" s = x=y ;;", {{"s", "x=y"}}},
        {"flag; =v; c=", {{"c", ""}}},
        {"ok=1; bad\tname=3; v=a\x01" "b; del=\x7f; nl=a\nb", {{"ok", "1"}}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yParseCookiePairs(c.cookies), c.pairs) << c.cookies.toStdString();

    EXPECT_EQ(yCookieStoreLines("127.0.0.1:8080", "a=1; b\r=2"),
              QList<QByteArray>{"127.0.0.1\tFALSE\t/\tFALSE\t0\ta\t1"});
    EXPECT_EQ(yCookieStoreLines("[::1]:80", "a=1"), QList<QByteArray>{"::1\tFALSE\t/\tFALSE\t0\ta\t1"});
    EXPECT_TRUE(yCookieStoreLines("evil\nhost", "a=1").isEmpty());
    EXPECT_TRUE(yCookieStoreLines("", "a=1").isEmpty());
}

// Lines of the ".tdi" index: what a damaged or foreign line reads as.
#include "core/download/yIndexLine.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(IndexLine, ReadAndWrite)
{
    struct Case { const char *line; bool ok; qint64 start, end; } cases[] = {
        {"0;102399", true, 0, 102399},
        {" 5 ; 9 \r", true, 5, 9},
        {";;7;;8;junk", true, 7, 8},           // empty parts dropped, a third ignored
        {"9223372036854775806;9223372036854775806", true, 9223372036854775806LL, 9223372036854775806LL},
        {"10;5", true, 10, 5},                 // kept: an empty range
        {"abc;100", false, -1, 100},
        {"5", false, 5, -1},
        {"-1;4", false, -1, 4},
        {"1;99999999999999999999", false, 1, -1},  // does not fit
        {"", false, -1, -1},
    };
    for (const Case &c : cases) {
        qint64 start = 0, end = 0;
        EXPECT_EQ(yParseIndexLine(QString::fromLatin1(c.line), start, end), c.ok) << c.line;
        EXPECT_EQ(start, c.start) << c.line;
        EXPECT_EQ(end, c.end) << c.line;
    }
    EXPECT_EQ(yIndexLineText(0, 49999), "0;49999");
    qint64 start = 0, end = 0;
    ASSERT_TRUE(yParseIndexLine(QString::fromLatin1(yIndexLineText(-7, 12)), start, end));
    EXPECT_EQ(start, -7);
    EXPECT_EQ(end, 12);
}

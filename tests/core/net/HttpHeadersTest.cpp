// Header reading shared by the page fetch and the transfer threads.
#include "core/net/yHttpHeaders.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(yContentTypeCharset("text/html; Charset=\"KOI8-R\""), "KOI8-R");
    EXPECT_EQ(yContentTypeCharset("text/html"), "");
}

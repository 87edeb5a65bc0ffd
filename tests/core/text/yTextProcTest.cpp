/*
 * Runs the text procedures on tables of inputs and compares the exact strings they return. The
 * value procedures share one signature, text and parameter in and text out, which lets the
 * registry find them by name and RunTextProc call them. The first tests call the functions
 * directly, later ones go through the registry, and the last does both from several threads at
 * once. Mail extraction and link checks depend on the word lists for domains and file extensions,
 * so a change to those lists can change results in several tests here.
 */
#include "core/text/TextProcRegistry.h"
#include "core/text/yTextProc.h"

#include "QtPrinters.h"

#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads up to the terminating zero, so the tables can hold plain literals. An empty literal
// compares equal to a null QString.
QString q(const char16_t *text) { return QString::fromUtf16(text); }

TEST(TextProc, ExtractsMailAddresses)
{
    struct Case { const char16_t *text, *strict, *lenient; } cases[] = {
        {u"Contact: mailto:Sales.Desk@example.org.", u"Sales.Desk@example.org", u"Sales.Desk@example.org"},
        {u"sales desk@example.org", u"desk@example.org", u"salesdesk@example.org"},
        {u"Tel 123, E-mail: info@example.org; fax", u"info@example.org", u"Tel123E-mailinfo@example.org"},
        {u"a@b@example.org", u"", u""},               // a second "@" cuts the address short
        {u"a@example.biz", u"", u""},                 // not a listed top-level domain
        {u"a@example.xyz", u"", u""},
        {u"a@example.co.uk", u"a@example.co.uk", u"a@example.co.uk"},
        {u"a@example.c0m", u"", u""},                 // cut at the digit, then rejected
        {u"ab@example.org)", u"ab@example.org", u"ab@example.org"},
        {u"<b>x_y@mail.example.DE</b>", u"x_y@mail.example.DE", u"bx_y@mail.example.DE"},
        {u"\u00e9t\u00e9@example.org", u"", u"t@example.org"},  // non-ASCII is in no class
        {u"no address here.", u"", u""},
        {u"", u"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(q(c.text).toStdString());
        EXPECT_EQ(GetMail(q(c.text)), q(c.strict));
        EXPECT_EQ(GetMailEx(q(c.text)), q(c.lenient));
    }
}

TEST(TextProc, ChecksMailAndPageLinks)
{
    struct Case { const char16_t *text, *expected; } mails[] = {
        {u"a@b@example.org", u"1"}, {u" a@b.c ", u"1"}, {u"@example.org", u"0"},
        {u"@a@b.c", u"1"}, {u"a@example", u"0"}, {u"a.b", u"0"}, {u"", u"0"},
    };
    for (const auto &c : mails)
        EXPECT_EQ(CheckMail(q(c.text)), q(c.expected)) << q(c.text).toStdString();

    struct UrlCase { const char16_t *text, *expected; } urls[] = {
        {u"http://", u"0"}, {u"#top", u"0"}, {u"javascript:void(0)", u"0"}, {u"JavaScript:x", u"0"},
        {u"mailto:x", u"0"}, {u"\\", u"0"}, {u"http://e.com/A.JPG", u"0"}, {u"a.tar.gz", u"0"},
        {u"http://a", u"1"}, {u"https://", u"1"}, {u"", u"1"}, {u"a.jpg?x=1", u"1"}, {u"page.html", u"1"},
    };
    for (const auto &c : urls)
        EXPECT_EQ(CheckUrl(q(c.text)), q(c.expected)) << q(c.text).toStdString();
}

TEST(TextProc, ValueProcedures)
{
    // GetTbDescText drops 10 characters in front and 3 at the end, then dequotes:
    // "0123456789'x'abc" becomes 'x' and then x. GetMxPageText replaces the eighth "-0" and leaves
    // later ones alone. GetListText splits at commas, keeps pieces that have the prefix and suffix
    // given as "prefix|suffix", and joins them with CR LF, without prefix and quotes.
    struct Case { QString (*proc)(const QString &, const QString &); const char16_t *text, *param, *expected; } cases[] = {
        {GetTbDescText, u"var desc ='A ''b'' c';\r\n", u"", u"A 'b' c"},
        {GetTbDescText, u"0123456789'x'abc", u"", u"x"},  // positions 11 to the fourth-last
        {GetTbDescText, u"0123456789ab", u"", u"ab"},     // fewer than 3 left: nothing cut
        {GetTbDescText, u"short", u"", u""},              // fewer than 10: nothing left
        {GetTbDescText, u"0123456789", u"", u""},
        {GetMxPageText, u"list-0-0-0-0-0-0-0-0.html", u"3", u"list-0-0-0-0-0-0-0-3.html"},
        {GetMxPageText, u"a-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0", u"7", u"a-0-0-0-0-0-0-0-7-0-0-0-0-0-0-0-0"},
        {GetMxPageText, u"list.html", u"3", u"list.html"},
        {GetDmImageText, u"/dm/dm.jpg", u"", u"/di/dm.jpg"},
        {GetDmImageText, u"/DM/x", u"", u"/DM/x"},
        {GetRefUrl, u" \"go?u=http%3a//x.com/a%2Fb\" ", u"", u"http://x.com/a%2Fb"},
        {GetRefUrl, u"go?u=HTTP%3A//x.com", u"", u"go?u=HTTP%3A//x.com"},
        {GetListText, u"img:\"a.jpg\", img:\"c.jpg\"", u"img:|.jpg", u"a.jpg"},  // pieces are not trimmed
        {GetListText, u"img:\"a.jpg\",img:\"b.png\",img:\"c.jpg\"", u"img:|.jpg", u"a.jpg\r\nc.jpg"},
        {GetListText, u"IMG:x.JPG,alt:y.jpg", u"img:|.jpg", u"x.JPG"},  // pieces without the prefix are left out
        {GetListText, u"a,b", u"", u"a\r\nb"},
        {GetListText, u"x", u"y", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.proc(q(c.text), q(c.param)), q(c.expected)) << q(c.text).toStdString();
}

TEST(TextProc, DequoteAndSplitList)
{
    // The doubled quote in "a"" counts as content, which leaves the text without a closing quote.
    // Only the quote character passed in is recognised, so 'x' stays as it is when the double
    // quote is asked for.
    struct Case { const char16_t *text; char16_t quote; const char16_t *expected; } dequotes[] = {
        {u"\"\"", u'"', u""}, {u"\"a\"\"b\" rest", u'"', u"a\"b"}, {u"\"abc", u'"', u"\"abc"},
        {u"\"a\"\"", u'"', u"\"a\"\""},  // never closed: unchanged
        {u"\"", u'"', u"\""}, {u"'x'", u'"', u"'x'"}, {u"'x'", u'\'', u"x"}, {u"", u'"', u""},
    };
    for (const auto &c : dequotes)
        EXPECT_EQ(Dequote(q(c.text), QChar(c.quote)), q(c.expected)) << q(c.text).toStdString();

    // Empty pieces are dropped, so "a, b,,c," gives three, but blanks inside a piece stay. Line
    // breaks split as well as the separator, and a quoted run hides both the separator and the
    // other kind of quote.
    struct SplitCase { const char16_t *text; char16_t separator; QStringList expected; } splits[] = {
        {u"a, b,,c,", u',', {u"a"_qs, u" b"_qs, u"c"_qs}},
        {u"\"x,y\",'p,\"q',z", u',', {u"\"x,y\""_qs, u"'p,\"q'"_qs, u"z"_qs}},
        {u"a\r\nb\n\nc", u',', {u"a"_qs, u"b"_qs, u"c"_qs}},
        {u"a,\"open,b", u',', {u"a"_qs, u"\"open,b"_qs}},
        {u"pre|suf", u'|', {u"pre"_qs, u"suf"_qs}},
        {u"", u',', {}},
    };
    for (const auto &c : splits)
        EXPECT_EQ(SplitList(q(c.text), QChar(c.separator)), c.expected) << q(c.text).toStdString();
}

TEST(TextProc, ResultParserTests)
{
    // Control characters such as \x01 count as blank too.
    EXPECT_TRUE(CheckEmptyText(u" \t\r\n\x01"_qs));
    EXPECT_FALSE(CheckEmptyText(u" x "_qs));

    struct DomainCase { const char16_t *url, *expected; } domains[] = {
        {u" http://www.example.com/a", u"example.com"},
        {u"https://example.com:8080/a/b", u"example.com:8080"},
        {u"http://x.com/?to=www.evil.com/y", u"evil.com"},  // "www." goes first, wherever it stands
        {u"example.com", u"example.com"},
    };
    for (const auto &c : domains)
        EXPECT_EQ(ExtractDomainText(q(c.url)), q(c.expected));

    struct LimitCase { const char16_t *url, *host; bool internal; } limits[] = {
        {u"page2.html", u"http://example.com", true},                  // relative links are internal
        {u"http.client.html", u"http://example.com", true},            // only the letters of a scheme
        {u"ftp://files.example.org/a", u"http://example.com", false},  // any known scheme is absolute
        {u"http://www.example.com/a", u"http://example.com", true},
        {u"HTTP://EXAMPLE.COM/a", u"http://www.example.com", true},
        {u"http://example.com/a", u"http://shop.example.com", true},   // parent domain of the page
        {u"http://cdn.example.com/a", u"http://example.com", true},
        {u"http://example.org/a", u"http://example.com", false},
        {u"www.other.com/x", u"http://example.com", false},
        {u"http://notexample.com/a", u"http://example.com", false},    // a bare suffix is another site
        {u"http://example.com/a", u"", false},
    };
    for (const auto &c : limits) {
        SCOPED_TRACE(q(c.url).toStdString());
        EXPECT_EQ(CheckDomainLimit(q(c.url), q(c.host), false), c.internal);
        // The last argument turns the answer round, so each row is checked in both directions.
        EXPECT_EQ(CheckDomainLimit(q(c.url), q(c.host), true), !c.internal);
    }
}

TEST(TextProc, WordLists)
{
    // The exact sizes make any added or removed entry show up here.
    EXPECT_EQ(TopLevelDomainList().size(), 250);
    EXPECT_EQ(FileExtList().size(), 55);
    EXPECT_TRUE(EndsWithTopLevelDomain(u"a.Mobi"_qs, true));
    // The flag asks for a dot before the domain: "acom" ends with "com" and passes only without
    // it.
    EXPECT_TRUE(EndsWithTopLevelDomain(u"acom"_qs, false));
    EXPECT_FALSE(EndsWithTopLevelDomain(u"acom"_qs, true));
    for (const char16_t *notListed : {u"x.biz", u"x.eu", u"x.me", u"x.rs"})
        EXPECT_FALSE(EndsWithTopLevelDomain(q(notListed), true)) << q(notListed).toStdString();
    EXPECT_TRUE(EndsWithFileExt(u"a.TIFF"_qs));
    EXPECT_TRUE(EndsWithFileExt(u"a.z"_qs));
    EXPECT_FALSE(EndsWithFileExt(u"a.html"_qs));
    EXPECT_FALSE(EndsWithFileExt(QString()));
}

TEST(TextProc, RunsRegisteredProceduresByName)
{
    // The old content shows that the call replaces the result instead of adding to it.
    QString result = u"stale"_qs;
    EXPECT_TRUE(RunTextProc(u"getmail"_qs, u"x a@example.org"_qs, QString(), result));
    EXPECT_EQ(result, u"a@example.org"_qs);
    EXPECT_TRUE(RunTextProc(u"GETMXPAGETEXT"_qs, u"p-0-0-0-0-0-0-0-0"_qs, u"5"_qs, result));
    EXPECT_EQ(result, u"p-0-0-0-0-0-0-0-5"_qs);
    EXPECT_TRUE(RunTextProc(u"GetMail"_qs, u"none"_qs, QString(), result));  // handled, empty result
    EXPECT_EQ(result, QString());
    // Filled again because the previous call left it empty; otherwise the check that an unknown
    // name clears the result would prove nothing.
    result = u"stale"_qs;
    EXPECT_FALSE(RunTextProc(u"NoSuchProc"_qs, u"x"_qs, QString(), result));
    EXPECT_EQ(result, QString());
    // Names ignore case but are not trimmed.
    EXPECT_FALSE(RunTextProc(u" GetMail"_qs, u"x"_qs, QString(), result));
    EXPECT_TRUE(RunTextProc(u"decodeentities"_qs, u"a &mdash; &lt;b&gt; &#233;&#xE9;"_qs, QString(), result));
    EXPECT_EQ(result, u"a \u2014 <b> \u00e9\u00e9"_qs);

    const QStringList names = TextProcRegistry::Instance().Names();
    // The list comparison includes the order, so a newly registered procedure has to be entered
    // here in its sorted place.
    EXPECT_EQ(names, QStringList({u"CheckMail"_qs, u"CheckUrl"_qs, u"DecodeEntities"_qs, u"GetDmImageText"_qs, u"GetListText"_qs,
                                  u"GetMail"_qs, u"GetMailEx"_qs, u"GetMxPageText"_qs, u"GetRefUrl"_qs,
                                  u"GetTbDescText"_qs}));
    for (const QString &name : names)
        EXPECT_NE(TextProcRegistry::Instance().Find(name.toLower()), nullptr) << name.toStdString();
}

TEST(TextProc, ConcurrentFirstUseSeesWholeTables)
{
    // Holds int rather than bool because std::vector<bool> packs its elements into shared bits,
    // and threads writing neighbouring ones would race.
    std::vector<int> found(8, 0);
    std::vector<QThread *> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.push_back(QThread::create([&found, i] {
            QString result;
            // Needs both word lists complete: .gif from the extensions and .zw from the domains.
            found[i] = RunTextProc(u"CheckUrl"_qs, u"a.gif"_qs, QString(), result) && result == u"0"_qs
                       && GetMail(u"a@example.zw"_qs) == u"a@example.zw"_qs;
        }));
    for (QThread *t : threads)
        t->start();
    // A QThread must have finished before it is deleted, and the results may be read only after
    // the wait.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    for (int ok : found)
        EXPECT_TRUE(ok);
}

} // namespace

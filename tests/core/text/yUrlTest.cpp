/*
 * Checks how links become full URLs and how URLs are taken apart. Two resolvers stand side by
 * side: yResolveUrl joins plain relative links to the host root, while yResolveUrlStandard follows
 * the browser's rules, so the same link can have two correct results here. yGetUrlHost supplies
 * the host that yResolveUrl joins to, and TyaUrlInfo brings a URL into its final form before
 * download. The expected strings pin small differences between similar helpers, which callers may
 * depend on.
 */
#include "core/download/TyaUrlInfo.h"
#include "core/text/yUrl.h"

#include "QtPrinters.h"

#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Has internal linkage through the unnamed namespace, so the function of the same name in another
// test does not clash. The last test, below the end of the namespace, can still use it.
QString q(const char16_t *text) { return QString::fromUtf16(text); }

TEST(yUrl, ResolvesLinksAgainstPageAndHost)
{
    // The host matters for plain and host-relative links; a "../" link is built from the page
    // alone and works with an empty host. Stripping one segment takes b.html off /a/b.html and
    // leaves /a/, where a browser would go on to the root. Surplus steps stop at the host. An
    // empty link stays empty, and a plain link without a host comes back unchanged.
    struct Case { const char16_t *link, *page, *host, *expected; } cases[] = {
        // plain relative links join the host root, not the page's folder
        {u"c.html", u"http://example.com/a/b.html", u"http://example.com", u"http://example.com/c.html"},
        {u"list/p2.html", u"http://example.com/a/b.html", u"http://example.com/", u"http://example.com/list/p2.html"},
        // each "../" strips one segment of the page URL
        {u"../c.html", u"http://example.com/a/b.html", u"http://example.com", u"http://example.com/a/c.html"},
        {u"../x.html", u"http://example.com/a/b/", u"http://example.com", u"http://example.com/a/x.html"},
        {u"../../c.html", u"http://example.com/a/b/", u"http://example.com", u"http://example.com/c.html"},
        {u"../../../c.html", u"http://example.com/a/b/", u"http://example.com", u"http://example.com/c.html"},
        {u" ../c.html ", u" http://example.com/a/b.html ", u"", u"http://example.com/a/c.html"},
        // host-relative links, without a doubled slash
        {u"/x", u"http://example.com/a/b.html", u"http://example.com/", u"http://example.com/x"},
        {u"/x", u"http://example.com/a/b.html", u"http://example.com", u"http://example.com/x"},
        {u"//cdn.example.com/x", u"", u"http://example.com", u"http://example.com//cdn.example.com/x"},
        // absolute links pass unchanged
        {u"https://example.org/y", u"http://example.com/a", u"http://example.com", u"https://example.org/y"},
        {u"WWW.example.org/y", u"http://example.com/a", u"http://example.com", u"WWW.example.org/y"},
        // any known scheme makes a link absolute; names that merely begin
        // with a scheme's letters stay relative
        {u"mailto:a@b.c", u"http://example.com/a", u"http://example.com", u"mailto:a@b.c"},
        {u"ftp://f.example.com/x.zip", u"http://example.com/a", u"http://example.com", u"ftp://f.example.com/x.zip"},
        {u"http.client.html", u"http://example.com/a", u"http://example.com", u"http://example.com/http.client.html"},
        {u"https-notes/a.html", u"http://example.com/a", u"http://example.com", u"http://example.com/https-notes/a.html"},
        // only "www." and a host name is a link without scheme
        {u"wwwroot.html", u"http://example.com/a", u"http://example.com", u"http://example.com/wwwroot.html"},
        {u"WWW-Access.html", u"http://example.com/a", u"http://example.com", u"http://example.com/WWW-Access.html"},
        {u"www.html", u"http://example.com/a", u"http://example.com", u"http://example.com/www.html"},
        {u"www.example.org", u"http://example.com/a", u"http://example.com", u"www.example.org"},
        {u"www.example.org:8080/x", u"http://example.com/a", u"http://example.com", u"www.example.org:8080/x"},
        {u"note:1.html", u"http://example.com/a", u"http://example.com", u"http://example.com/note:1.html"},
        {u"", u"http://example.com/a", u"http://example.com", u""},
        {u"x.html", u"http://example.com/a", u"", u"x.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yResolveUrl(q(c.link), q(c.page), q(c.host)), q(c.expected)) << q(c.link).toStdString();
}

TEST(yUrl, ResolvesLongParentChainsWithoutRecursion)
{
    // With one nested call per "../", a link this long could exhaust the stack. The page has only
    // three segments to strip, so nearly all the steps are surplus and must leave the host in
    // place.
    const QString link = u"../"_qs.repeated(200000) + u"x.html"_qs;
    EXPECT_EQ(yResolveUrl(link, u"http://example.com/a/b/c.html"_qs, u"http://example.com"_qs),
              u"http://example.com/x.html"_qs);
}

TEST(yUrl, JoinsBaseAndLink)
{
    // Exactly one slash ends up between the two parts, whether base, link or neither brings it. A
    // blank base returns the link, and a blank link returns itself rather than the base. An
    // absolute link wins over the base, in any letter case of its scheme.
    struct Case { const char16_t *base, *link, *expected; } cases[] = {
        {u"http://h", u"a", u"http://h/a"},
        {u" http://h/ ", u"/a", u"http://h/a"},
        {u"http://h", u" a", u"http://h/ a"},  // the link itself is not trimmed
        {u"http://h", u"Https://x", u"Https://x"},
        {u"http://h", u"ftp://x", u"ftp://x"},
        {u"http://h", u"http.client.html", u"http://h/http.client.html"},
        {u"  ", u"a", u"a"},
        {u"http://h", u"  ", u"  "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yJoinUrl(q(c.base), q(c.link)), q(c.expected));
}

TEST(yUrl, TakesHostFromUrl)
{
    struct Case { const char16_t *url; bool withScheme; const char16_t *expected; } cases[] = {
        {u"http://www.example.com/a/b", true, u"http://www.example.com"},
        {u"https://user:pw@example.com/a", true, u"https://example.com"},
        {u"www.example.com/a", true, u"http://www.example.com"},
        {u"example.com/a", true, u""},  // no scheme, no "www"
        {u"WWW-Access.html", true, u""},
        {u"", true, u""},
        {u"   ", false, u""},
        {u"http://", true, u""},
        {u"http:///a", true, u""},
        {u"http://example.com?x=/y", false, u"example.com"},
        {u"http://[::1]:81/a", true, u"http://[::1]:81"},
        {u"http://[::1/a", true, u""},
        {u"http://h:80x/a", true, u""},  // malformed port
        {u"://", true, u""},
        // an explicit port stays in the form used for referers and cookie visits
        {u"http://h:8080/a.html", true, u"http://h:8080"},
        {u"http://h:8080/a.html", false, u"h"},
        {u"http://h:/a.html", true, u"http://h"},
        // a host that itself begins with "http" still gets its scheme
        {u"https://httpbin.org/get", true, u"https://httpbin.org"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yGetUrlHost(q(c.url), c.withScheme), q(c.expected)) << q(c.url).toStdString();
}

TEST(yUrl, LinksOnNonDefaultPortStayOnThatServer)
{
    // The host has to be taken with the scheme, because the short form would be just "h" and lose
    // the port.
    const QString page = u"http://h:8080/dir/a.html"_qs;
    EXPECT_EQ(yResolveUrl(u"b.html"_qs, page, yGetUrlHost(page, true)), u"http://h:8080/b.html"_qs);
    EXPECT_EQ(yResolveUrl(u"/c/d.html"_qs, page, yGetUrlHost(page, true)), u"http://h:8080/c/d.html"_qs);
}

TEST(yUrl, StripsSchemeWwwAndBuildsKeys)
{
    EXPECT_EQ(yStripUrlScheme(u" http://a/b"_qs), u"a/b"_qs);
    // Blanks are trimmed only when a scheme is found and removed; otherwise the text comes back
    // untouched.
    EXPECT_EQ(yStripUrlScheme(u" a/b "_qs), u" a/b "_qs);
    EXPECT_EQ(yStripWww(u"http://www.example.com/www.t"_qs), u"example.com/www.t"_qs);
    EXPECT_EQ(yStripWww(u"WWW.example.com"_qs), u"WWW.example.com"_qs);

    struct Case { const char16_t *url, *expected; } keys[] = {
        {u"http://www.example.com/", u"example.com"},
        {u"https://example.com/a/", u"example.com/a"},
        {u" example.com// ", u"example.com/"},
    };
    for (const auto &c : keys)
        EXPECT_EQ(yGetUrlSiteKey(q(c.url)), q(c.expected));

    struct DomainCase { const char16_t *url; bool addHttp, keepWww; const char16_t *expected; } domains[] = {
        {u"http://www.example.com:8080/a", false, false, u"example.com:8080"},
        {u"http://www.example.com:8080/a", true, true, u"http://www.example.com:8080"},
        {u" www.example.com ", false, true, u"www.example.com"},
        {u"ftp://h/www.x/y", false, false, u"h"},
    };
    for (const auto &c : domains)
        EXPECT_EQ(yGetUrlDomain(q(c.url), c.addHttp, c.keepWww), q(c.expected));
}

TEST(yUrl, TakesFileNamesAndExtensions)
{
    struct Case { const char16_t *url, *ext, *extEx, *fileName, *document, *documentExt; } cases[] = {
        {u"http://example.com", u".com", u".com", u"example.com", u"", u""},
        {u"http://example.com/", u"", u"", u"", u"", u""},
        {u"http://example.com/dir/file", u"", u"", u"file", u"file", u""},
        {u"http://example.com/a.jpg?x=1", u".jpg?x=1", u"", u"a.jpg?x=1", u"a.jpg", u".jpg"},
        {u"http://example.com/a.php?id=1", u".php?id=1", u"", u"a.php?id=1", u"a.php", u".php"},
        {u"http://example.com/a/b.tar.gz#top", u".gz#top", u".gz#top", u"b.tar.gz#top", u"b.tar.gz", u".gz"},
        {u"http://h:8080", u"", u"", u"8080", u"", u""},
        {u"a/b.txt", u".txt", u".txt", u"b.txt", u"b.txt", u".txt"},
        {u"", u"", u"", u"", u"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(q(c.url).toStdString());
        EXPECT_EQ(yGetUrlFileExt(q(c.url)), q(c.ext));
        EXPECT_EQ(yGetUrlFileExtEx(q(c.url)), q(c.extEx));
        EXPECT_EQ(yGetUrlFileName(q(c.url)), q(c.fileName));
        EXPECT_EQ(yGetUrlDocument(q(c.url)), q(c.document));
        EXPECT_EQ(yGetUrlDocumentExt(q(c.url)), q(c.documentExt));
    }
    EXPECT_TRUE(yIsValidFileText(QString()));
    // Blanks, dots and apostrophes are allowed, and an empty text is valid too.
    EXPECT_TRUE(yIsValidFileText(u"a b.c'"_qs));
    // Each character is tried alone after a harmless letter, so every one of them must be enough
    // to refuse the name.
    for (QChar bad : u"\"*/:<=>?\\|"_qs)
        EXPECT_FALSE(yIsValidFileText(u"a"_qs + bad)) << QString(bad).toStdString();
}

TEST(yUrl, SlashAndDotHelpers)
{
    // Leading dots and slashes go until one character is left, and that last one stays whatever it
    // is: "../" becomes "/" and ".." becomes ".". Segments further inside are not touched.
    struct Case { const char16_t *text, *expected; } dots[] = {
        {u"../a", u"a"}, {u"/a", u"a"}, {u"./", u"/"}, {u"../", u"/"}, {u"/", u"/"},
        {u".htaccess", u"htaccess"}, {u"..", u"."}, {u"a/./b", u"a/./b"}, {u"", u""},
    };
    for (const auto &c : dots)
        EXPECT_EQ(yStripLeadingDots(q(c.text)), q(c.expected)) << q(c.text).toStdString();
    // Even a null text gets its slash, so the result is never empty.
    EXPECT_EQ(yIncludeTrailingSlash(QString()), u"/"_qs);
    EXPECT_EQ(yIncludeTrailingSlash(u"a"_qs), u"a/"_qs);
    EXPECT_EQ(yIncludeTrailingSlash(u"a/"_qs), u"a/"_qs);
}

TEST(yUrl, ExtractsUrlsAndNumbersFromText)
{
    struct Case { const char16_t *text, *expected; } urls[] = {
        {u"see http://a.com/x' more", u"http://a.com/x"},
        {u"go (www.a.com/x) now", u"www.a.com/x"},
        {u"https://www.a.com/\"x\"", u"www.a.com/"},  // https is found through its "www."
        {u"ftp://f/x and www.a.com", u"www.a.com"},  // "www." wins over an earlier "ftp://"
        {u"ftp://f/x", u"ftp://f/x"},
        {u"nothing here", u"nothing here"},
        {u"HTTP://A.COM", u"HTTP://A.COM"},  // case-sensitive search finds nothing
    };
    for (const auto &c : urls)
        EXPECT_EQ(yExtractUrl(q(c.text)), q(c.expected)) << q(c.text).toStdString();

    // Takes the first run of digits, skipping commas inside it, and drops leading zeros: 007 gives
    // 7, and 0 gives an empty text. A sign is ignored and a decimal point ends the number. Blank
    // text comes back as it was, while text without digits gives an empty one.
    struct NumberCase { const char16_t *text, *expected; } numbers[] = {
        {u"Total: 1,234 items", u"1234"}, {u"Page 007 of 9", u"7"}, {u"0", u""}, {u"3.5", u"3"},
        {u"  ", u"  "}, {u"abc", u""}, {u"-12", u"12"}, {u"10,0,0x", u"1000"},
    };
    for (const auto &c : numbers)
        EXPECT_EQ(yExtractNumber(q(c.text)), q(c.expected)) << q(c.text).toStdString();
}

TEST(TyaUrlInfo, ChecksUrlsBeforeDownload)
{
    struct Case { const char16_t *url, *host, *expected; } cases[] = {
        {u" www.example.com/a b.jpg ", u"", u"http://www.example.com/a%20b.jpg"},
        {u"//cdn.example.com/x.jpg", u"", u"http://cdn.example.com/x.jpg"},
        {u"example.com:8080/x", u"", u"http://example.com:8080/x"},
        {u"example.com//a", u"", u"http://example.com/a"},
        {u"a///b", u"", u"http://a//b"},
        {u" mailto:a ", u"", u"mailto:a"},
        {u"FTP://example.com/f", u"", u"FTP://example.com/f"},
        {u"http://example.com/a b?getmode=post", u"", u"http://example.com/a b?getmode=post"},
        {u"http://example.com/a b", u"", u"http://example.com/a%20b"},
        {u"  ", u"", u"  "},
        {u"", u"http://h", u""},
        {u"../img/a.jpg", u"http://h", u"http://h/img/a.jpg"},
        {u"img/a.jpg", u"http://h/", u"http://h/img/a.jpg"},
        {u"WWW-Access.html", u"http://h", u"http://h/WWW-Access.html"},
        {u"file:/etc/passwd", u"", u"http://file:/etc/passwd"},
    };
    // The instance is shared by all callers, so it is not deleted here.
    const TyaUrlInfo *info = yGetUrlInfo();
    for (const auto &c : cases) {
        // CheckUrl changes its argument in place, so each case needs its own string.
        QString url = q(c.url);
        info->CheckUrl(url, q(c.host));
        EXPECT_EQ(url, q(c.expected)) << q(c.url).toStdString();
    }
}

TEST(TyaUrlInfo, ClassifiesUrls)
{
    // Without a base the link keeps its "./"; with one, the leading dots and slashes are stripped
    // before the two are joined.
    EXPECT_EQ(TyaUrlInfo::GetComineUrl(QString(), u"./a"_qs), u"./a"_qs);
    EXPECT_EQ(TyaUrlInfo::GetComineUrl(u"http://h"_qs, u"./a"_qs), u"http://h/a"_qs);
    EXPECT_TRUE(TyaUrlInfo::IsHttpUrl(u" HTTPS://a"_qs));
    EXPECT_FALSE(TyaUrlInfo::IsHttpUrl(u"ftp://a"_qs));
    EXPECT_FALSE(TyaUrlInfo::IsHttpUrl(u"  "_qs));
    // A first page is a host with nothing after it; even a single trailing slash makes the answer
    // false.
    EXPECT_TRUE(TyaUrlInfo::IsFirstPage(u"http://example.com"_qs));
    EXPECT_FALSE(TyaUrlInfo::IsFirstPage(u"http://example.com/"_qs));
    EXPECT_TRUE(TyaUrlInfo::IsFirstPage(u"example.com"_qs));
    // The order is compared too, not just the set of schemes.
    EXPECT_EQ(yGetUrlInfo()->UrlSchemes(),
              QStringList({u"http"_qs, u"https"_qs, u"ftp"_qs, u"mailto"_qs, u"news"_qs, u"nntp"_qs, u"gopher"_qs}));
    EXPECT_TRUE(yGetUrlInfo()->IsKnownScheme(u"GOPHER"));
    EXPECT_FALSE(yGetUrlInfo()->IsKnownScheme(u"file"));
}

TEST(TyaUrlInfo, FirstUseFromSeveralThreadsGivesOneInstance)
{
    // One slot per thread, allocated before the threads start, so no two of them write to the same
    // element and the vector never moves.
    std::vector<TyaUrlInfo *> seen(8, nullptr);
    std::vector<QThread *> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.push_back(QThread::create([&seen, i] { seen[i] = yGetUrlInfo(); }));
    for (QThread *t : threads)
        t->start();
    // All threads are started before the first wait, which lets their calls overlap. Each is
    // waited for before it is deleted and before its slot is read.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    // Comparing with a call made afterwards also shows that the threads got the instance that
    // stays in use.
    for (TyaUrlInfo *p : seen)
        EXPECT_EQ(p, yGetUrlInfo());
}

} // namespace

TEST(yUrl, ResolvesLinksTheStandardWay)
{
    // An empty base means that the page has no <base href>. Compare the first two rows with
    // yResolveUrl: c.html stays in the page's folder, and "../" goes up from that folder instead
    // of from the file name. A "?" link replaces only the query and a "#" link only the fragment,
    // while an empty link drops the page's fragment but keeps its query. "http:same.html" has the
    // page's own scheme and no slashes, so it counts as relative.
    struct Case { const char16_t *link, *page, *base, *expected; } cases[] = {
        {u"c.html", u"http://example.com/a/b.html", u"", u"http://example.com/a/c.html"},
        {u"../c.html", u"http://example.com/a/b/x.html", u"", u"http://example.com/a/c.html"},
        {u"/c.html", u"http://example.com/a/b.html", u"", u"http://example.com/c.html"},
        {u"//cdn.example.org/x.js", u"https://example.com/a", u"", u"https://cdn.example.org/x.js"},
        {u"?p=2", u"http://example.com/list.html?p=1", u"", u"http://example.com/list.html?p=2"},
        {u"#top", u"http://example.com/a.html", u"", u"http://example.com/a.html#top"},
        {u" http.client.html ", u"http://example.com/lib/", u"", u"http://example.com/lib/http.client.html"},
        {u"ftp://f.example.com/x", u"http://example.com/", u"", u"ftp://f.example.com/x"},
        // <base href> counts, itself resolved against the page
        {u"c.html", u"http://example.com/a/b.html", u"/docs/", u"http://example.com/docs/c.html"},
        {u"c.html", u"http://example.com/a/b.html", u"http://other.example.com/v2/", u"http://other.example.com/v2/c.html"},
        // written as a browser sends it: blanks and non-ASCII letters as
        // UTF-8 escapes, escapes found on the page kept as they are
        {u"Unix Makefiles.html", u"http://h/docs/i.html", u"", u"http://h/docs/Unix%20Makefiles.html"},
        {u"Unix%20Makefiles.html", u"http://h/docs/i.html", u"", u"http://h/docs/Unix%20Makefiles.html"},
        {u"caf\u00e9/%7Eme%2Fx.html", u"http://h/docs/i.html", u"", u"http://h/docs/caf%C3%A9/%7Eme%2Fx.html"},
        {u"a<b>\"c\".html?q=a b'c&d=\u00e9#s\u00e9c t", u"http://h/i.html", u"",
         u"http://h/a%3Cb%3E%22c%22.html?q=a%20b%27c&d=%C3%A9#s%C3%A9c%20t"},
        {u"100%.html", u"http://h/i.html", u"", u"http://h/100%.html"},
        // dot segments, backslashes, tabs and line breaks as browsers take them
        {u"./a/../b/./c.html", u"http://h/x/y.html", u"", u"http://h/x/b/c.html"},
        {u"..\\up.html", u"http://h/x/y/z.html", u"", u"http://h/x/up.html"},
        {u"sp\tlit\n.html", u"http://h/i.html", u"", u"http://h/split.html"},
        {u"http:same.html", u"http://h/d/i.html", u"", u"http://h/d/same.html"},
        // the page itself: an empty link, a fragment, a query
        {u"", u"http://h/d/i.html?x=1#f", u"", u"http://h/d/i.html?x=1"},
        {u"#g", u"http://h/d/i.html?x=1#f", u"", u"http://h/d/i.html?x=1#g"},
        {u"mailto:a@b.test", u"http://h/", u"", u"mailto:a@b.test"},
    };
    // The second check runs each expected URL through again without a page. It would catch
    // escaping done twice, such as %20 turning into %2520, and a lone percent sign that changes on
    // the second pass.
    for (const auto &c : cases) {
        EXPECT_EQ(yResolveUrlStandard(q(c.link), q(c.page), q(c.base)), q(c.expected)) << q(c.link).toStdString();
        // A resolved URL resolves to itself (the link notices rely on it).
        EXPECT_EQ(yResolveUrlStandard(q(c.expected), QString()), q(c.expected)) << q(c.link).toStdString();
    }
}

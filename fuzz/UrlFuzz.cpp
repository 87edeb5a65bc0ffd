// Arbitrary link, page URL and host through the URL functions and the
// character references of a link.
#include "FuzzInput.h"
#include "core/text/yCharRefs.h"
#include "core/text/yUrl.h"

// Drives the URL helpers for crashes and sanitizer reports alone: results are discarded and
// nothing is compared, so a wrong but harmless answer passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Missing parts come back empty, so t[0] to t[2] exist for any input: "a", NUL, "b" gives "a",
    // "b" and "".
    const QStringList t = fuzzTexts(data, size, 3);
    (void)yJoinUrl(t[1], t[0]);
    (void)yResolveUrl(t[0], t[1], t[2]);
    (void)yResolveUrlStandard(yDecodeCharRefs(t[0], true), t[1], t[2]);
    (void)yFirstCharRef(t[0]);
    // The third text, used above as host and as base href, is also run here as a URL.
    for (const QString &url : t) {
        (void)yGetUrlHost(url, true);
        (void)yGetUrlHost(url, false);
        (void)yStripUrlScheme(url);
        (void)yStripWww(url);
        (void)yGetUrlSiteKey(url);
        (void)yGetUrlDomain(url, true, false);
        (void)yGetUrlDomain(url, false, true);
        (void)yGetUrlFileExt(url);
        (void)yGetUrlFileExtEx(url);
        (void)yIsValidFileText(url);
        (void)yGetUrlFileName(url);
        (void)yGetUrlDocument(url);
        (void)yGetUrlDocumentExt(url);
        (void)yIncludeTrailingSlash(url);
        (void)yStripLeadingDots(url);
        (void)yExtractUrl(url);
        (void)yExtractNumber(url);
        (void)yStartsWithWwwHost(url);
        (void)yUrlWithoutFragment(url);
    }
    return 0;
}

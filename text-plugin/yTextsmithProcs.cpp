#include "text-plugin/yTextsmithProcs.h"

#include "shared/yMailScan.h"
#include "text-plugin/yTextsmithLists.h"
#include "text-plugin/yTextsmithText.h"

#include <algorithm>

namespace textsmith {

namespace {

// Only letters and digits belong to the local part here, so "." and "-"
// start it afresh.
bool isLocalPartChar(char16_t c)
{
    return yIsAsciiAlphanumeric(c);
}

bool isDomainChar(char16_t c)
{
    return yIsAsciiAlphanumeric(c) || c == u'%' || c == u'+' || c == u'-' || c == u'.' || c == u'@'
           || c == u'_';
}

std::u16string scanMail(std::u16string_view text)
{
    const std::u16string kept = yScanMail(text, false, isLocalPartChar, isDomainChar);
    if (kept.empty() || !EndsWithTopLevelDomain(kept, true))
        return {};
    return Trim(kept);
}

} // namespace

bool CheckMailText(std::u16string_view text)
{
    const std::u16string trimmed = Trim(text);
    std::u16string_view rest = trimmed;
    if (rest.find(u'@') == std::u16string_view::npos)
        return false;
    if (rest.front() == u'@') {
        rest.remove_prefix(1);
        if (rest.find(u'@') == std::u16string_view::npos)
            return false;
    }
    return rest.find(u'.') != std::u16string_view::npos;
}

bool CheckUrlText(std::u16string_view text)
{
    const std::u16string url = Trim(text);
    if (StartsWithIgnoreCase(url, u"http:") && url.size() < 8)
        return false;
    if (StartsWithIgnoreCase(url, u"mailto") || url == u"\\" || url == u"#"
        || StartsWithIgnoreCase(url, u"javascript") || EndsWithFileExt(url))
        return false;
    return true;
}

std::u16string GetMailText(std::u16string_view text)
{
    if (!CheckMailText(text))
        return {};
    return scanMail(text);
}

std::u16string GetTbDescTextOf(std::u16string_view text)
{
    // A text shorter than the prefix loses all of it; the suffix cut is
    // skipped when fewer than 3 characters are left.
    text.remove_prefix(std::min<std::size_t>(text.size(), 10));
    if (text.size() >= 3)
        text.remove_suffix(3);
    return Dequote(text, u'\'');
}

std::u16string GetImageTextOf(std::u16string_view text)
{
    return ReplaceOnce(text, u"dm", u"di");
}

} // namespace textsmith

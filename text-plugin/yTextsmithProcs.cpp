#include "text-plugin/yTextsmithProcs.h"

#include "text-plugin/yTextsmithLists.h"
#include "text-plugin/yTextsmithText.h"

#include <algorithm>

namespace textsmith {

namespace {

bool isAlphanumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Only letters and digits belong to the local part here, so "." and "-"
// start it afresh.
bool isLocalPartChar(char16_t c)
{
    return isAlphanumeric(c);
}

bool isDomainChar(char16_t c)
{
    return isAlphanumeric(c) || c == u'%' || c == u'+' || c == u'-' || c == u'.' || c == u'@'
           || c == u'_';
}

// The strict scan, done in one pass: characters the scan deletes are simply
// not copied, and a restart of the local part empties what was kept, so any
// length of text costs linear time.
std::u16string scanMail(std::u16string_view text)
{
    std::u16string kept;
    bool started = false;
    bool atSeen = false;
    bool domainStarted = false;
    bool dotSeen = false;
    bool tldStarted = false;

    for (char16_t c : text) {
        if (!started) {
            if (isAlphanumeric(c)) {
                started = true;
                kept += c;
            }
            continue;
        }
        if (!atSeen) {
            if (c == u'@') {
                atSeen = true;
                kept += c;
            } else if (isLocalPartChar(c)) {
                kept += c;
            } else {
                kept.clear();
                started = false;
            }
            continue;
        }
        if (c == u'@')
            break; // a second "@" ends the address before it
        if (!domainStarted) {
            if (!isDomainChar(c))
                continue;
            domainStarted = true;
        }
        if (!dotSeen) {
            if (c == u'.') {
                dotSeen = true;
                kept += c;
                continue;
            }
            if (!isDomainChar(c))
                continue;
            kept += c;
            continue;
        }
        if (!tldStarted) {
            if (!isLetter(c))
                continue;
            tldStarted = true;
        }
        if (!isLetter(c) && c != u'.')
            break;
        kept += c;
    }

    if (!tldStarted)
        return {};
    if (!kept.empty() && kept.back() == u'.')
        kept.pop_back();
    if (!kept.empty() && !EndsWithTopLevelDomain(kept, true))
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

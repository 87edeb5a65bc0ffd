/*
 * Cuts, compares and rewrites UTF-16 text for the plug-in's procedures. Input comes as views and
 * results are new strings, so they do not depend on the caller's buffer. The prefix and suffix
 * tests check the length before they slice, then share one comparison that folds only A to Z.
 */
#include "text-plugin/yTextsmithText.h"

#include "shared/yTrimRule.h"

namespace textsmith {

namespace {

char16_t foldCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool equalIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

} // namespace

std::u16string Trim(std::u16string_view text)
{
    std::size_t first = 0;
    const std::size_t count = yTrimmedSpan(text.size(), [text](std::size_t i) { return text[i]; }, first);
    return std::u16string(text.substr(first, count));
}

std::u16string Dequote(std::u16string_view text, char16_t quote)
{
    if (text.empty() || text.front() != quote)
        return std::u16string(text);
    std::u16string inner;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            inner += text[i];
            continue;
        }
        // A doubled quote must be tested before a closing one: 'it''s' x gives it's, and the
        // second quote of the pair is skipped so that it does not end the text.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            inner += quote;
            ++i;
            continue;
        }
        return inner; // closing quote; the rest is dropped
    }
    return std::u16string(text);
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && equalIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix)
{
    return text.size() >= suffix.size()
           && equalIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string ReplaceOnce(std::u16string_view text, std::u16string_view what,
                           std::u16string_view with)
{
    std::u16string result(text);
    const std::size_t at = result.find(what);
    // An empty what is found at position 0, so without this test with would be inserted at the
    // front.
    if (!what.empty() && at != std::u16string::npos)
        result.replace(at, what.size(), with);
    return result;
}

} // namespace textsmith

#pragma once
// The scan that pulls one mail address out of a free text, shared by the
// engine's mail procedures and the Textsmith plug-in. The plug-in links
// nothing of the system, so this stays header-only and free of Qt. Callers
// say which characters may stand in the local part and in the domain; the
// plausibility test, the top-level domain check and trimming stay theirs.

#include <string>
#include <string_view>

inline bool yIsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool yIsAsciiAlphanumeric(char16_t c)
{
    return yIsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// One pass: characters the scan skips are simply not kept, and a restart of
// the local part empties what was kept, so any length of text costs linear
// time. Strict mode restarts the local part after a character that cannot
// belong to it; lenient mode drops that character. Answers what was kept
// without a last "."; empty when no top-level domain was reached.
template <typename LocalPartChar, typename DomainChar>
std::u16string yScanMail(std::u16string_view text, bool lenient, LocalPartChar isLocalPartChar,
                         DomainChar isDomainChar)
{
    std::u16string kept;
    kept.reserve(text.size());
    bool started = false, atSeen = false, domainStarted = false, dotSeen = false, tldStarted = false;
    for (const char16_t c : text) {
        if (!started) {
            if (yIsAsciiAlphanumeric(c)) {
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
            } else if (!lenient) {
                kept.clear();
                started = false;
            }
            continue;
        }
        if (c == u'@')
            break;  // a second "@" ends the address before it
        if (!domainStarted) {
            if (!isDomainChar(c))
                continue;
            domainStarted = true;
        }
        if (!dotSeen) {
            if (c == u'.') {
                dotSeen = true;
                kept += c;
            } else if (isDomainChar(c)) {
                kept += c;
            }
            continue;
        }
        if (!tldStarted) {
            if (!yIsAsciiLetter(c))
                continue;
            tldStarted = true;
        }
        if (!yIsAsciiLetter(c) && c != u'.')
            break;
        kept += c;
    }
    if (!tldStarted)
        return {};
    if (!kept.empty() && kept.back() == u'.')
        kept.pop_back();
    return kept;
}

#pragma once
// Small text helpers of the plug-in, in standard C++ only: the plug-in links
// nothing of the system.

#include <string>
#include <string_view>

namespace textsmith {

// Removes leading and trailing characters with a code of 32 or less.
std::u16string Trim(std::u16string_view text);

// Quote handling of rule values: a text starting with quote gives the text up
// to the next single quote, doubled quotes becoming one; without a closing
// quote the text comes back unchanged.
std::u16string Dequote(std::u16string_view text, char16_t quote);

// Case-insensitive tests for ASCII letters; other characters compare exactly.
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix);
bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix);

// Replaces the first occurrence of what (case-sensitive), if any.
std::u16string ReplaceOnce(std::u16string_view text, std::u16string_view what,
                           std::u16string_view with);

} // namespace textsmith

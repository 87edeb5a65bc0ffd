#pragma once
// The plug-in's word lists: the top-level domains that make a mail address
// acceptable and the file extensions that mark a link as a file, not a page.

#include <string_view>

namespace textsmith {

// True when text ends, ignoring case, with a listed top-level domain
// (with "." before it when withDot is set).
bool EndsWithTopLevelDomain(std::u16string_view text, bool withDot);

// True when text ends, ignoring case, with a listed file extension.
bool EndsWithFileExt(std::u16string_view text);

} // namespace textsmith

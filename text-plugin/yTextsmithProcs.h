#pragma once
// The five procedures of the plug-in on standard strings; the C exports in
// Textsmith.cpp wrap them.

#include <string>
#include <string_view>

namespace textsmith {

// Plausible mail address: an "@" that is not only the first character, and a dot.
bool CheckMailText(std::u16string_view text);

// A page link: not a bare "http:" under 8 characters, not mailto or
// javascript, not "\" or "#" alone, not ending in a file extension of the
// plug-in's list.
bool CheckUrlText(std::u16string_view text);

// The strict mail scan: the address, or the empty text.
std::u16string GetMailText(std::u16string_view text);

// Cuts a quoted description out of a script assignment.
std::u16string GetTbDescTextOf(std::u16string_view text);

// The first "dm" becomes "di".
std::u16string GetImageTextOf(std::u16string_view text);

} // namespace textsmith

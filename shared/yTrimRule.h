#pragma once
// The trimming rule itself, free of Qt so that the Textsmith plug-in (which
// links nothing of the system) uses the same one: leading and trailing
// characters whose code is 32 or less (blanks and control characters) go.
// shared/yTrimText.h gives it for Qt strings.

#include <cstddef>

// The part of text left after trimming: first is its first character,
// the answer the number of characters. codeAt(i) is the UTF-16 code of
// character i of the size characters.
template <typename CodeAt>
std::size_t yTrimmedSpan(std::size_t size, CodeAt codeAt, std::size_t &first)
{
    std::size_t begin = 0;
    std::size_t end = size;
    while (begin < end && codeAt(begin) <= 32)
        ++begin;
    while (end > begin && codeAt(end - 1) <= 32)
        --end;
    first = begin;
    return end - begin;
}

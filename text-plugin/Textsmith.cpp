// The C exports. Nothing may escape across the C boundary: every failure
// answers the empty text or false.

#include "text-plugin/Textsmith.h"

#include "text-plugin/yTextsmithProcs.h"

#include <string>
#include <string_view>

namespace {

const char16_t kEmpty[] = u"";

std::u16string_view argument(const char16_t *text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

// Each thread keeps its last value result here until its next call, so one
// thread never overwrites a text another thread has not copied yet.
std::u16string &threadResult()
{
    thread_local std::u16string result;
    return result;
}

template <typename Proc>
const char16_t *valueExport(const char16_t *text, Proc proc) noexcept
{
    try {
        std::u16string &slot = threadResult();
        slot = proc(argument(text));
        return slot.c_str();
    } catch (...) {
        return kEmpty;
    }
}

template <typename Proc>
unsigned char checkExport(const char16_t *text, Proc proc) noexcept
{
    try {
        return proc(argument(text)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" {

const char16_t *GetMail(const char16_t *text)
{
    return valueExport(text, textsmith::GetMailText);
}

const char16_t *GetTbDescText(const char16_t *text)
{
    return valueExport(text, textsmith::GetTbDescTextOf);
}

const char16_t *GetImageText(const char16_t *text)
{
    return valueExport(text, textsmith::GetImageTextOf);
}

unsigned char CheckMail(const char16_t *text)
{
    return checkExport(text, textsmith::CheckMailText);
}

unsigned char CheckUrl(const char16_t *text)
{
    return checkExport(text, textsmith::CheckUrlText);
}

} // extern "C"

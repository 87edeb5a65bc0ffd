// Arbitrary Set-Cookie lines and cookie texts: no pair and no store line
// ever carries a control character (it would end the line early).
#include "FuzzInput.h"
#include "core/net/yCookiePairs.h"
#include "core/net/yHttpHeaders.h"

#include <cstdlib>

namespace {
bool hasControl(const QByteArray &bytes, bool tabsAllowed)
{
    for (char c : bytes)
        if ((static_cast<unsigned char>(c) < 32 && !(tabsAllowed && c == '\t')) || c == 127)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList t = fuzzTexts(data, size, 2);
    const QString cookies = yGetSetCookies(t[1].split(u'\n')) + u';' + t[1];
    for (const auto &[name, value] : yParseCookiePairs(cookies))
        if (name.isEmpty() || hasControl(name.toUtf8(), false) || hasControl(value.toUtf8(), false))
            abort();
    for (const QByteArray &line : yCookieStoreLines(t[0], cookies))
        if (hasControl(line, true) || line.count('\t') != 6)
            abort();
    return 0;
}

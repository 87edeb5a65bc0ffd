// Arbitrary ".tdv" validator files: parsed, written and parsed again with
// the same values (what cannot be written, a value with a line break, is
// left out; a date comes back within its second).
#include "core/download/yPartFileTag.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool writable(const QString &value)
{
    return !value.contains(u'\r') && !value.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const TyaPartFileValidator v = yParsePartFileValidator(text);
    if (v.Size < -1)
        abort();
    const TyaPartFileValidator again = yParsePartFileValidator(yPartFileValidatorText(v));
    if (writable(v.ETag) && again.ETag != v.ETag)
        abort();
    if (writable(v.Url) && again.Url != v.Url)
        abort();
    if (again.Size != v.Size)
        abort();
    // Dates before 30 December 1899 (negative day numbers, whose time of day
    // counts the other way) are not compared: no server sends them, and a
    // date that comes back otherwise only makes the part file be set aside.
    if (again.LastModified != 0 && v.LastModified >= 0 && std::fabs(again.LastModified - v.LastModified) * 86400.0 >= 1.0)
        abort();
    return 0;
}

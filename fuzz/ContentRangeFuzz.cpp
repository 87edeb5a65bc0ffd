// Arbitrary Content-Range values: a range read is always a range of the
// file it names, and its own text reads back the same.
#include "FuzzInput.h"
#include "core/net/yContentRange.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString value = fuzzTexts(data, size, 1)[0];
    const auto range = yParseContentRange(value);
    if (!range)
        return 0;
    if (range->First < 0 || range->Last < range->First || (range->Total >= 0 && range->Last >= range->Total)
        || range->Total < -1)
        abort();
    const QString again = QStringLiteral("bytes %1-%2/%3")
                              .arg(range->First)
                              .arg(range->Last)
                              .arg(range->Total < 0 ? QStringLiteral("*") : QString::number(range->Total));
    const auto reread = yParseContentRange(again);
    if (!reread || reread->First != range->First || reread->Last != range->Last || reread->Total != range->Total)
        abort();
    return 0;
}

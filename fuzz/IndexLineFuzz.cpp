// Arbitrary ".tdi" lines: a line read is written back as a line that
// reads the same.
#include "FuzzInput.h"
#include "core/download/yIndexLine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (const QString &line : fuzzTexts(data, size, 1)[0].split(u'\n')) {
        qint64 start = 0;
        qint64 end = 0;
        if (!yParseIndexLine(line, start, end))
            continue;
        qint64 start2 = 0;
        qint64 end2 = 0;
        if (!yParseIndexLine(QString::fromLatin1(yIndexLineText(start, end)), start2, end2) || start2 != start
            || end2 != end)
            abort();
    }
    return 0;
}

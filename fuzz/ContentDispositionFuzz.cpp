// Arbitrary Content-Disposition values: the suggested name is trimmed
// (callers sanitise the rest) and reading never fails.
#include "FuzzInput.h"
#include "core/download/yContentDisposition.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString name = yContentDispositionFileName(fuzzTexts(data, size, 1)[0]);
    if (name != name.trimmed())
        abort();
    return 0;
}

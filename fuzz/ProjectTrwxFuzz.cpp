// Arbitrary XML projects: read, written again, and the written form reads
// back to the same document.
#include "ProjectFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzProject first;
    if (!first.project.ReadFromXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    first.project.RuleFile = fuzzRuleSet();
    first.parser.CtrlsHelper()->SetRuleFile(fuzzRuleSet());
    const QByteArray written = first.project.WriteToXml(false);

    FuzzProject second;
    if (!second.project.ReadFromXml(written))
        std::abort();
    if (second.project.WriteToXml(false) != written)
        std::abort();
    return 0;
}

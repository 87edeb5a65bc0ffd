// Arbitrary binary projects: read (or refused), written again, and the
// written form is never refused and reads back to the same bytes.
#include "ProjectFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzProject first;
    first.project.ReadFromStream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // Keep the step blocks matchable whatever rule file the input named.
    first.project.RuleFile = fuzzRuleSet();
    first.parser.CtrlsHelper()->SetRuleFile(fuzzRuleSet());
    const QByteArray written = first.project.WriteToStream(false);

    FuzzProject second;
    if (!second.project.ReadFromStream(written) || second.project.WriteToStream(false) != written)
        std::abort();
    return 0;
}

// The library's one export. Nothing but DebugParse leaves the library
// (parsprobe.map); no exception crosses it.
#include "rule-debug/Parsprobe.h"

#include "rule-debug/TyaProbeState.h"
#include "rule-debug/yProbeParse.h"

#include <QString>

namespace {

// Made at load, freed at unload.
TyaProbeState gState;

QString textOf(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool
DebugParse(void (*notify)(void *context, const char16_t *line), void *context, const char16_t *ruleKind,
           const char16_t *ruleFile, const char16_t *page, int32_t position)
{
    (void)position;
    try {
        TyaProbeState *state = TyaProbeState::Instance();
        if (!state)
            return false;
        const QString kind = textOf(ruleKind);
        const QString file = textOf(ruleFile);
        const QString html = textOf(page);
        std::lock_guard<std::mutex> call(state->CallLock());
        TyaProbeTarget target(*state, notify, context);
        yProbeParse(kind, file, html);
        return true;
    } catch (...) {
        return false;
    }
}

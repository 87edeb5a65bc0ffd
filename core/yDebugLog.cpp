/*
 * Sends each log line to one installed hook or, when none is set, to the debug output; hook and
 * context sit behind one lock so they are always read as a pair.
 */
#include "core/yDebugLog.h"

#include "core/yHttpSettings.h"
#include "shared/yDebugOutput.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

struct HookSlot {
    // Recursive so a hook may log through yDebugLog itself.
    QReadWriteLock lock{QReadWriteLock::Recursive};
    TyaDebugLogHook hook = nullptr;
    void *context = nullptr;
};

HookSlot &hookSlot()
{
    static HookSlot slot;
    return slot;
}

} // namespace

void ySetDebugLogHook(TyaDebugLogHook hook, void *context)
{
    HookSlot &slot = hookSlot();
    QWriteLocker lock(&slot.lock);
    slot.hook = hook;
    // Removing the hook drops its context too, so no old pointer lingers.
    slot.context = hook ? context : nullptr;
}

void yDebugLog(const QString &text, int level, bool plain)
{
    const QString line = plain ? text : QLatin1Char('[') + text + QLatin1Char(']');
    {
        HookSlot &slot = hookSlot();
        // Held during the call, so ySetDebugLogHook waits until running hooks have finished with
        // the old context.
        QReadLocker lock(&slot.lock);
        if (slot.hook) {
            slot.hook(line, slot.context);
            return;
        }
    }
    if (level >= 0 || yGetDebugMode())
        yOutputDebugString(line);
}

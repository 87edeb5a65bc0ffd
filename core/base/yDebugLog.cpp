/*
 * Sends each log line to the installed hook or, without one, to the debug output. An atomic flag
 * lets unwanted lines be dropped without taking a lock; the hook itself is called under the read
 * lock, so replacing it waits for running calls.
 */
#include "core/base/yDebugLog.h"

#include "core/base/yHttpSettings.h"
#include "shared/yDebugOutput.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include <atomic>

namespace {

struct HookSlot {
    // Recursive so a hook may log through yDebugLog itself.
    QReadWriteLock lock{QReadWriteLock::Recursive};
    TyaDebugLogHook hook = nullptr;
    void *context = nullptr;
};

// Read without the hook's lock on every log call.
std::atomic<bool> hookInstalled{false};

HookSlot &hookSlot()
{
    static HookSlot slot;
    return slot;
}

thread_local bool tTraced = false;

} // namespace

TyaDebugTraceScope::TyaDebugTraceScope(bool on) : FWas(tTraced)
{
    // An inner scope made with false does not switch off an outer one's tracing; the destructor
    // restores the saved value, so scopes must nest.
    tTraced = tTraced || on;
}

TyaDebugTraceScope::~TyaDebugTraceScope()
{
    tTraced = FWas;
}

void ySetDebugLogHook(TyaDebugLogHook hook, void *context)
{
    HookSlot &slot = hookSlot();
    QWriteLocker lock(&slot.lock);
    slot.hook = hook;
    slot.context = hook ? context : nullptr;
    hookInstalled.store(hook != nullptr, std::memory_order_release);
}

bool yDebugLogWanted(int level)
{
    return level >= 0 || tTraced || hookInstalled.load(std::memory_order_acquire) || yGetDebugMode();
}

void yDebugLog(const QString &text, int level, bool plain)
{
    if (!yDebugLogWanted(level))
        return;
    const QString line = plain ? text : QLatin1Char('[') + text + QLatin1Char(']');
    {
        HookSlot &slot = hookSlot();
        QReadLocker lock(&slot.lock);
        // Checked again under the lock, since the hook may have been removed after yDebugLogWanted
        // saw it.
        if (slot.hook) {
            slot.hook(line, slot.context);
            return;
        }
    }
    if (level >= 0 || tTraced || yGetDebugMode())
        yOutputDebugString(line);
}

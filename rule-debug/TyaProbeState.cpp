/*
 * Connects the engine's debug log to the callback of the current call. The constructor installs a
 * hook that carries the object as its context; each logged line then passes through LogHook to
 * Deliver, which forwards it to the target set at that moment.
 */
#include "rule-debug/TyaProbeState.h"

#include "core/base/yDebugLog.h"
#include "core/base/yHttpSettings.h"

#include <atomic>

namespace {

std::atomic<TyaProbeState *> gInstance{nullptr};

// This library's User-Agent when settings.ini names none.
const char16_t kProbeUserAgent[] =
    u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; CustomExchangeBrowser; .NET CLR 1.1.4322)";

} // namespace

TyaProbeState::TyaProbeState()
{
    ySetDefaultUserAgent(QString::fromUtf16(kProbeUserAgent));
    ySetDebugLogHook(&TyaProbeState::LogHook, this);
    // Published last, so a thread that gets the pointer sees a finished object.
    gInstance.store(this, std::memory_order_release);
}

TyaProbeState::~TyaProbeState()
{
    // Cleared first, so that new calls find no instance while the hook is being removed.
    gInstance.store(nullptr, std::memory_order_release);
    // Waits for hook calls under way; none reaches this object afterwards.
    ySetDebugLogHook(nullptr, nullptr);
}

TyaProbeState *TyaProbeState::Instance()
{
    return gInstance.load(std::memory_order_acquire);
}

void TyaProbeState::SetTarget(TyaProbeNotify notify, void *context)
{
    std::lock_guard<std::mutex> lock(FTargetLock);
    FNotify = notify;
    FContext = context;
}

void TyaProbeState::Deliver(const QString &line)
{
    // The target is copied under the lock but called outside it, so a slow callback does not block
    // SetTarget.
    TyaProbeNotify notify;
    void *context;
    {
        std::lock_guard<std::mutex> lock(FTargetLock);
        notify = FNotify;
        context = FContext;
    }
    if (!notify)
        return;
    // utf16() is NUL-terminated and lives as long as line.
    notify(context, reinterpret_cast<const char16_t *>(line.utf16()));
}

void TyaProbeState::LogHook(const QString &line, void *context)
{
    static_cast<TyaProbeState *>(context)->Deliver(line);
}

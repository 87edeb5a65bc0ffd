#pragma once
// The library-wide state: made when the library is loaded, freed when it is
// unloaded. While it lives, every engine log line of this library goes to
// the notification target of the call under way (lines outside a call are
// dropped: the caller's context may be gone by then).

#include <QString>

#include <mutex>

using TyaProbeNotify = void (*)(void *context, const char16_t *line);

class TyaProbeState
{
public:
    TyaProbeState();
    ~TyaProbeState();
    TyaProbeState(const TyaProbeState &) = delete;
    TyaProbeState &operator=(const TyaProbeState &) = delete;

    // The object of the loaded library; null before construction and after
    // destruction.
    static TyaProbeState *Instance();

    // Serialises calls: the target is one shared value.
    std::mutex &CallLock() { return FCallLock; }

    void SetTarget(TyaProbeNotify notify, void *context);
    void ClearTarget() { SetTarget(nullptr, nullptr); }

    // Hands one line to the target (none: dropped).
    void Deliver(const QString &line);

private:
    static void LogHook(const QString &line, void *context);

    std::mutex FCallLock;
    std::mutex FTargetLock;
    TyaProbeNotify FNotify = nullptr;
    void *FContext = nullptr;
};

// Sets the target for the lifetime of one call.
class TyaProbeTarget
{
public:
    TyaProbeTarget(TyaProbeState &state, TyaProbeNotify notify, void *context) : FState(state)
    {
        FState.SetTarget(notify, context);
    }
    ~TyaProbeTarget() { FState.ClearTarget(); }
    TyaProbeTarget(const TyaProbeTarget &) = delete;
    TyaProbeTarget &operator=(const TyaProbeTarget &) = delete;

private:
    TyaProbeState &FState;
};

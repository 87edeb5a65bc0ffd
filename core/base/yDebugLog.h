#pragma once
// The engine's log. Every engine line goes through yDebugLog; a program (the
// rule-debugging library) may install one hook that receives all of them.
// Without a hook, level 0 lines always reach the developer trace
// (yOutputDebugString) and level -1 lines only in debug mode.

#include <QString>

// Puts the text in square brackets unless plain. Safe from any thread.
void yDebugLog(const QString &text, int level = 0, bool plain = false);

// Whether a line of this level goes anywhere: level 0 always; level -1 only
// with a hook or in debug mode. Lets callers skip building lines nobody reads.
bool yDebugLogWanted(int level);

// The hook is called for every line whatever its level, possibly from several
// threads at once. Passing nullptr removes it; removal waits for calls that
// are running, so the context may be freed afterwards.
using TyaDebugLogHook = void (*)(const QString &line, void *context);
void ySetDebugLogHook(TyaDebugLogHook hook, void *context);

// While one lives, the level -1 lines of the thread that made it are
// written as in debug mode (a traced step, without changing settings).
class TyaDebugTraceScope
{
public:
    explicit TyaDebugTraceScope(bool on);
    ~TyaDebugTraceScope();
    TyaDebugTraceScope(const TyaDebugTraceScope &) = delete;
    TyaDebugTraceScope &operator=(const TyaDebugTraceScope &) = delete;

private:
    bool FWas;
};

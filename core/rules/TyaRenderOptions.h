#pragma once
// A step's rendering options from its section of the rule set file:
// Render (0, 1 or "auto"), RenderWaitFor, RenderTimeout (seconds),
// RenderQuiet (ms), RenderScroll, RenderPages. Plain values; read on any
// thread.

#include <QString>

enum class TyaRenderMode { Off, On, Auto };

struct TyaRenderOptions {
    TyaRenderMode Mode = TyaRenderMode::Off;
    QString WaitFor;
    int TimeoutMs = 30000;
    int QuietMs = 500;
    int Scroll = 0;
    int Pages = 2;

    // "auto" (any case) is Auto; an integer: non-zero is On; anything else
    // (also "") is Off.
    static TyaRenderMode ParseMode(const QString &value);
    // renderAll: a step without Render= renders all the same (Auto stays).
    static TyaRenderOptions Read(const QString &ruleSetFile, const QString &ruleName, bool renderAll = false);
};

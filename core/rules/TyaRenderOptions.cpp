/*
 * Turns the render keys of one rule section into bounded settings. Read settles the mode first,
 * through ParseMode, and leaves the other fields at their defaults when it is Off.
 */
#include "core/rules/TyaRenderOptions.h"

#include "core/rules/yRuleFile.h"

#include <QtGlobal>

TyaRenderMode TyaRenderOptions::ParseMode(const QString &value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return TyaRenderMode::Auto;
    bool ok = false;
    // The prefix is cut off and the rest read as base 16: "0x10" gives 16 and so On, "0x0" gives
    // Off.
    const qlonglong n = v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? v.mid(2).toLongLong(&ok, 16)
                                                                                 : v.toLongLong(&ok);
    return ok && n != 0 ? TyaRenderMode::On : TyaRenderMode::Off;
}

TyaRenderOptions TyaRenderOptions::Read(const QString &ruleSetFile, const QString &ruleName, bool renderAll)
{
    TyaRenderOptions o;
    o.Mode = ParseMode(yReadIniString(ruleName, QStringLiteral("Render"), ruleSetFile, QString()));
    // ParseMode gives Off for a missing key and for "0" alike, so renderAll also turns on a step
    // that says Render=0.
    if (renderAll && o.Mode == TyaRenderMode::Off)
        o.Mode = TyaRenderMode::On;
    if (o.Mode == TyaRenderMode::Off)
        return o;
    o.WaitFor = yReadIniString(ruleName, QStringLiteral("RenderWaitFor"), ruleSetFile, QString());
    // Bounded so a typo cannot hold a page for days or ask for no wait at all.
    o.TimeoutMs = qBound(1, yReadIniInteger(ruleName, QStringLiteral("RenderTimeout"), ruleSetFile, 30), 3600) * 1000;
    // Zero is accepted here, while the timeout above has a floor of one second (1000 ms).
    o.QuietMs = qBound(0, yReadIniInteger(ruleName, QStringLiteral("RenderQuiet"), ruleSetFile, 500), 60000);
    o.Scroll = qBound(0, yReadIniInteger(ruleName, QStringLiteral("RenderScroll"), ruleSetFile, 0), 1000);
    o.Pages = qBound(1, yReadIniInteger(ruleName, QStringLiteral("RenderPages"), ruleSetFile, 2), 64);
    return o;
}

/*
 * Counts, under one lock, which mode found items for a step's pages, and fixes the choice once
 * enough pages have had a hit.
 */
#include "core/parse/TyaRenderAuto.h"

#include "core/base/yDebugLog.h"

TyaRenderAuto::TyaRenderAuto(QString ruleName) : FRuleName(std::move(ruleName)) {}

TyaRenderAuto::Choice TyaRenderAuto::Current() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FChoice;
}

int TyaRenderAuto::RenderedPages() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FRendered;
}

void TyaRenderAuto::Record(bool staticFound, bool renderedFound)
{
    QString settled;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (!staticFound)
            ++FRendered;
        if (staticFound)
            ++FStaticHits;
        else if (renderedFound)
            ++FRenderHits;
        // Pages where neither mode found anything do not count here. Three hits cannot tie: two
        // static and one rendered settle on Static, logged as 1 of 3 pages.
        if (FChoice != Undecided || FStaticHits + FRenderHits < kPagesToDecide)
            return;
        FChoice = FRenderHits > FStaticHits ? Rendered : Static;
        settled = QStringLiteral("Render=auto: step %1 keeps to %2 pages (%3 of %4 pages found items only rendered)")
                      .arg(FRuleName, FChoice == Rendered ? QStringLiteral("rendered") : QStringLiteral("static"))
                      .arg(FRenderHits)
                      .arg(FStaticHits + FRenderHits);
    }
    yDebugLog(settled, 0, true);
}

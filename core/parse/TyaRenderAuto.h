#pragma once
// The choice of a Render=auto step, shared by its parser threads (made by
// the step controller, one per step and run). Pages are first read from the
// static HTML and rendered only when their rules find nothing there; once a
// few pages have found items, the step keeps to the mode that found them:
// rendered (the static read is skipped from then on) or static (a page is
// still rendered when its static HTML gives nothing, which a site that needs
// no rendering never pays for). The choice is logged once. Thread-safe.

#include <QString>

#include <mutex>

class TyaRenderAuto
{
public:
    enum Choice { Undecided, Static, Rendered };
    // Pages that must have found items before the step settles.
    static constexpr int kPagesToDecide = 3;

    explicit TyaRenderAuto(QString ruleName);
    Choice Current() const;
    // One page's outcome: items from the static HTML, or only once rendered.
    void Record(bool staticFound, bool renderedFound);
    int RenderedPages() const;

private:
    QString FRuleName;
    mutable std::mutex FLock;
    Choice FChoice = Undecided;
    int FStaticHits = 0;
    int FRenderHits = 0;
    int FRendered = 0;
};

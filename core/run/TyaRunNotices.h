#pragma once
// What a run tells its user once, beside the pages it reads: links of a
// step that the traditional joining takes elsewhere than a browser would
// (once per step, at its first such page), plug-ins a rule calls that are
// not there (once per name), and, when the run ends, how many values still
// hold character references. Every notice goes to the engine's log and to
// OnNotice (the main window's Log pane, the runner's output).
//
// Belongs to the run (TyaCustomCtrlsHelper); used on the controlling thread
// only, with the notices of each page as its parser is handed over.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct TyaPageNotices;

class TyaRunNotices
{
public:
    // A new run: nothing told yet.
    void Clear();
    // The notices of one page of a step (its display name).
    void TakePage(const QString &step, const TyaPageNotices &page);
    // The run is over (done or stopped): what is told only at its end.
    void Finish();

    // For the run's summary: how many of the pages that failed were read
    // from links the traditional joining made differently from a browser;
    // empty when none.
    QString FailedFromLinks(const QStringList &failedUrls) const;

    int LinkDifferences() const;
    int CharRefValues() const { return FCharRefValues; }

    // Each notice as one line ("Warning: ...").
    std::function<void(const QString &line)> OnNotice;

private:
    void Tell(const QString &line);

    QHash<QString, int> FStepLinks;     // step -> links that differ
    QHash<QString, QString> FDiffUrls;     // page key -> step whose link it was
    QSet<QString> FToldPlugins;
    int FCharRefValues = 0;
    QString FCharRefExample;
    bool FFinished = false;
};

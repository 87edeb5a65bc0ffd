#pragma once
// What a run does with the items a step hands out (the controls helper's
// OnWrite): each value is trimmed and unquoted; with CheckUnique a value
// seen before (ignoring case) is skipped; then by the item's output index
// it becomes a result line (1: the value, 2: value " | " source page) or,
// for 0, a download task of the download controller (at most CountEx per
// list when the list has a limit). The main window and trawlex-run both
// run their results through it.
//
// A download task for a URL the download list holds already is not queued
// again: the existing item keeps its state (a finished file is not fetched
// a second time) and is not counted as added.

#include <QSet>
#include <QString>

#include <functional>

class TyaDownloadController;
class TyaDownloadItem;
class TyaStringList;

class TyaResultHandler
{
public:
    // One list of step items, in list order. Answers the download tasks
    // added.
    int HandleResults(const TyaStringList &list);

    // Restart: the unique list and the found counter start again.
    void Restart();
    // The unique list (ignoring case), as the window's result list.
    bool Contains(const QString &value) const;
    void AddUnique(const QString &value);
    void RemoveUnique(const QString &value);
    int UniqueCount() const { return int(FUnique.size()); }

    bool CheckUnique = true;
    // Values counted since the last Restart ("Found:").
    int Found = 0;
    // Where download tasks go; none: output index 0 only counts.
    TyaDownloadController *Controller = nullptr;
    // The category new tasks join (-1 none): the current category's id.
    std::function<int()> CurrentGroupId;

    // A result line for the Results pane (and the project's result list).
    std::function<void(const QString &line)> OnResultLine;
    // A new download task was added, set pending and queued. The main
    // window shows it and, with "Parse And Download", starts downloads.
    std::function<void(TyaDownloadItem *item)> OnDownloadAdded;
    // "Found:" + value, the trace line of every downloadable value.
    std::function<void(const QString &value)> OnFound;

private:
    QSet<QString> FUnique;  // case-folded
};

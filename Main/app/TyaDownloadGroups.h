#pragma once
// The download categories of a project, the three fixed groups beside them
// ("All Downloads", "Finished", "Unfinished"; their names are set by the main
// window), the selected group and the category selection to restore when
// the project is opened again.

#include "Main/app/TyaDownloadGroup.h"

#include <memory>
#include <vector>

class TyaDownloadGroups
{
public:
    TyaDownloadGroups();
    TyaDownloadGroups(const TyaDownloadGroups &) = delete;
    TyaDownloadGroups &operator=(const TyaDownloadGroups &) = delete;

    // An empty collection with the three fixed groups.
    static std::unique_ptr<TyaDownloadGroups> GetInstance();

    // Appends a user category whose id is the last group's id + 1 (0 for
    // the first), so a deleted id comes back only when it was the last.
    TyaDownloadGroup *AddGroup();
    // Removes the category; a selected one is unselected first.
    void Delete(int index);
    void Clear();
    int Count() const { return int(FItems.size()); }
    bool CheckIndex(int index) const { return index >= 0 && index < Count(); }
    TyaDownloadGroup *Item(int index) const { return FItems[size_t(index)].get(); }
    int IndexOf(const TyaDownloadGroup *group) const;
    // The first user category with that id; none for -1 (no category).
    TyaDownloadGroup *FindById(qint32 groupId) const;

    TyaDownloadGroup *TopGroup() { return &FTopGroup; }
    TyaDownloadGroup *FinishedGroup() { return &FFinishedGroup; }
    TyaDownloadGroup *UnFinishedGroup() { return &FUnFinishedGroup; }

    // Not owned: a fixed group, a category of this collection, or none.
    TyaDownloadGroup *SelectedGroup = nullptr;
    // SelectedGroup's id; -1 when none is selected.
    qint32 CurId() const { return SelectedGroup ? SelectedGroup->GroupId : -1; }

    // Saved with the project.
    qint32 FocusedGroupState = -1;
    qint32 FocusedGroupId = -1;

private:
    std::vector<std::unique_ptr<TyaDownloadGroup>> FItems;
    TyaDownloadGroup FTopGroup;
    TyaDownloadGroup FFinishedGroup;
    TyaDownloadGroup FUnFinishedGroup;
};

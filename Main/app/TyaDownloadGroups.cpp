/*
 * Owns a project's categories and hands out plain pointers to them, which stay valid while the
 * collection grows because each category is allocated on its own. A pointer dies when Delete or
 * Clear removes its category, so both reset a selection that points at one. The three fixed groups
 * are members outside the list, so a selected fixed group survives both calls.
 */
#include "Main/app/TyaDownloadGroups.h"

TyaDownloadGroups::TyaDownloadGroups()
{
    FTopGroup.GroupType = 1;
    FTopGroup.GroupState = 0;
    FFinishedGroup.GroupType = 1;
    FFinishedGroup.GroupState = 1;
    FUnFinishedGroup.GroupType = 1;
    FUnFinishedGroup.GroupState = 2;
}

std::unique_ptr<TyaDownloadGroups> TyaDownloadGroups::GetInstance()
{
    return std::make_unique<TyaDownloadGroups>();
}

TyaDownloadGroup *TyaDownloadGroups::AddGroup()
{
    // Wraps round instead of overflowing on a stored id of 2^31-1.
    const qint32 id = FItems.empty() ? 0 : qint32(quint32(FItems.back()->GroupId) + 1u);
    FItems.push_back(std::make_unique<TyaDownloadGroup>());
    FItems.back()->GroupId = id;
    return FItems.back().get();
}

void TyaDownloadGroups::Delete(int index)
{
    if (!CheckIndex(index))
        return;
    if (SelectedGroup == FItems[size_t(index)].get())
        SelectedGroup = nullptr;
    FItems.erase(FItems.begin() + index);
}

void TyaDownloadGroups::Clear()
{
    for (const auto &group : FItems)
        if (SelectedGroup == group.get())
            SelectedGroup = nullptr;
    FItems.clear();
}

int TyaDownloadGroups::IndexOf(const TyaDownloadGroup *group) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == group)
            return i;
    return -1;
}

TyaDownloadGroup *TyaDownloadGroups::FindById(qint32 groupId) const
{
    // -1 finds nothing even if a stored group carries that id.
    if (groupId == -1)
        return nullptr;
    for (const auto &group : FItems)
        if (group->GroupId == groupId)
            return group.get();
    return nullptr;
}

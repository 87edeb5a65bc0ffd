/*
 * Owns the reminder items and hands out plain pointers that stay good until the item is deleted or
 * extracted. Both ways of adding reject or replace a null item, so the list holds no empty slots.
 */
#include "core/schedule/TyaRemindItems.h"

#include <algorithm>

TyaRemindItems::TyaRemindItems(TyaItemFactory factory) : FFactory(std::move(factory)) {}

std::unique_ptr<TyaRemindItem> TyaRemindItems::NewItem() const
{
    if (FFactory)
        if (std::unique_ptr<TyaRemindItem> item = FFactory())
            return item;
    return std::make_unique<TyaRemindItem>();
}

TyaRemindItem *TyaRemindItems::AddItem()
{
    FItems.push_back(NewItem());
    TyaRemindItem *item = FItems.back().get();
    // The number is not a position and is not reused: after adding 0, 1 and 2 and deleting 1, the
    // next item gets 3.
    item->FRemindIndex = FNextRemindIndex++;
    return item;
}

TyaRemindItem *TyaRemindItems::InsertItem(int index)
{
    return Insert(index, NewItem());
}

TyaRemindItem *TyaRemindItems::Insert(int index, std::unique_ptr<TyaRemindItem> item)
{
    if (!item)
        return nullptr;
    // In a list of three, index 9 becomes 3 and appends, while -4 becomes 0.
    index = std::clamp(index, 0, Count());
    TyaRemindItem *raw = item.get();
    FItems.insert(FItems.begin() + index, std::move(item));
    return raw;
}

std::unique_ptr<TyaRemindItem> TyaRemindItems::Extract(int index)
{
    if (!CheckIndex(index))
        return nullptr;
    std::unique_ptr<TyaRemindItem> item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
}

void TyaRemindItems::Delete(int index)
{
    // Dropping the returned pointer frees the item; an index out of range does nothing.
    Extract(index);
}

int TyaRemindItems::IndexOf(const TyaRemindItem *item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == item)
            return i;
    return -1;
}

#pragma once
// The owning, ordered list of reminder items. The list makes its items
// itself through a factory, so a schedule list holds schedule items.

#include "core/schedule/TyaRemindItem.h"

#include <functional>
#include <memory>
#include <vector>

class TyaRemindItems
{
public:
    using TyaItemFactory = std::function<std::unique_ptr<TyaRemindItem>()>;

    // Without a factory the list makes plain TyaRemindItem objects.
    explicit TyaRemindItems(TyaItemFactory factory = {});
    TyaRemindItems(const TyaRemindItems &) = delete;
    TyaRemindItems &operator=(const TyaRemindItems &) = delete;

    // Appends a new item numbered FNextRemindIndex (then counted up).
    TyaRemindItem *AddItem();
    // Inserts a new item (not numbered); the index is clamped to the list.
    TyaRemindItem *InsertItem(int index);
    // Takes an item over at the index (clamped).
    TyaRemindItem *Insert(int index, std::unique_ptr<TyaRemindItem> item);
    std::unique_ptr<TyaRemindItem> Extract(int index);
    void Delete(int index);
    void Clear() { FItems.clear(); }

    bool CheckIndex(int index) const { return index >= 0 && index < Count(); }
    int Count() const { return int(FItems.size()); }
    TyaRemindItem *Item(int index) const { return FItems[size_t(index)].get(); }
    int IndexOf(const TyaRemindItem *item) const;

    qint32 FNextRemindIndex = 0;

private:
    std::unique_ptr<TyaRemindItem> NewItem() const;

    TyaItemFactory FFactory;
    std::vector<std::unique_ptr<TyaRemindItem>> FItems;
};

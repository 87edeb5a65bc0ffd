#pragma once
// An owning, ordered collection of TyaNTItem.

#include "Editor/TyaNTItem.h"

#include <memory>
#include <vector>

class TyaNTItems
{
public:
    TyaNTItems() = default;
    TyaNTItems(TyaNTItems &&) = default;
    TyaNTItems &operator=(TyaNTItems &&) = default;

    // The new item; it lives as long as the collection (or until Clear).
    TyaNTItem *AddItem(const QString &name, const QString &text, const QString &display);
    void Clear() { FItems.clear(); }

    int Count() const { return int(FItems.size()); }
    // Null when the index is out of range.
    TyaNTItem *Item(int index) const;

private:
    std::vector<std::unique_ptr<TyaNTItem>> FItems;
};

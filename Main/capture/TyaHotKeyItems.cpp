/*
 * Owns the hot-key items in a list whose positions are their indexes; an index out of range
 * deletes nothing and reads as null.
 */
#include "TyaHotKeyItems.h"

TyaHotKeyItem *TyaHotKeyItems::Add()
{
    FItems.push_back(std::make_unique<TyaHotKeyItem>());
    return FItems.back().get();
}

// Later items move down one index, but pointers to them stay valid, as each is allocated on its
// own.
void TyaHotKeyItems::Delete(int index)
{
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

TyaHotKeyItem *TyaHotKeyItems::Get(int index) const
{
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
}

/*
 * Appends and looks up items; each has its own heap block, so pointers stay valid while the vector
 * grows.
 */
#include "Editor/TyaNTItems.h"

TyaNTItem *TyaNTItems::AddItem(const QString &name, const QString &text, const QString &display)
{
    FItems.push_back(std::make_unique<TyaNTItem>(name, text, display));
    return FItems.back().get();
}

TyaNTItem *TyaNTItems::Item(int index) const
{
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

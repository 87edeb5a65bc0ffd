/*
 * Keeps the start, end and text flags of an item from contradicting each other. Setting a flag to
 * true clears those it excludes, while setting it to false changes nothing else. The ItemsStart,
 * ItemsEnd and ItemTextGet flags stand apart from these rules.
 */
#include "core/items/TyaUrlItemEx.h"

void TyaUrlItemEx::Assign(const TyaStringItem &source)
{
    TyaUrlItem::Assign(source);
    if (const auto *ex = dynamic_cast<const TyaUrlItemEx *>(&source); ex && ex != this) {
        // Written directly, not through the setters, so copying an ended item does not call
        // ItemEnded.
        FItemStart = ex->FItemStart;
        FItemEnd = ex->FItemEnd;
        FItemTextStart = ex->FItemTextStart;
        FItemTextEnd = ex->FItemTextEnd;
        FItemTextGet = ex->FItemTextGet;
        FItemsEnd = ex->FItemsEnd;
        FItemsStart = ex->FItemsStart;
    }
}

void TyaUrlItemEx::SetItemStart(bool value)
{
    if (value == FItemStart)
        return;
    FItemStart = value;
    if (value) {
        FItemEnd = false;
        FItemTextStart = false;
        FItemTextEnd = false;
    }
}

void TyaUrlItemEx::SetItemEnd(bool value)
{
    if (value == FItemEnd)
        return;
    FItemEnd = value;
    if (value) {
        FItemStart = false;
        FItemTextStart = false;
        FItemTextEnd = false;
        // Called last, so an override sees the final flags. A repeated end returns above; a new
        // start clears FItemEnd and lets it fire again.
        ItemEnded();
    }
}

void TyaUrlItemEx::SetItemTextStart(bool value)
{
    if (value == FItemTextStart)
        return;
    FItemTextStart = value;
    if (value)
        FItemTextEnd = false;
}

void TyaUrlItemEx::SetItemTextEnd(bool value)
{
    if (value == FItemTextEnd)
        return;
    FItemTextEnd = value;
    if (value)
        FItemTextStart = false;
}

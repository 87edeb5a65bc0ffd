/*
 * Copies items field by field and reports state changes through a callback. Assign writes the
 * state directly, so copying fires no event, yet the copy reports its later changes to the same
 * callback and context as the source.
 */
#include "core/items/TyaStringItem.h"

void TyaStringItem::Assign(const TyaStringItem &source)
{
    if (&source == this)
        return;
    Title = source.Title;
    TitleEx = source.TitleEx;
    Text = source.Text;
    LastError = source.LastError;
    ParentItem = source.ParentItem;
    FItemState = source.FItemState;
    Suppers = source.Suppers;
    OnItemStateChanged = source.OnItemStateChanged;
    OriIndex = source.OriIndex;
    ParentIndex = source.ParentIndex;
    SignIndex = source.SignIndex;
    ItemSize = source.ItemSize;
    Source = source.Source;
    SignType = source.SignType;
}

void TyaStringItem::SetItemState(TyaPersistentState state)
{
    if (state == FItemState)
        return;
    // Stored before the call, so the callback already reads the new state.
    FItemState = state;
    if (OnItemStateChanged.callback)
        OnItemStateChanged.callback(OnItemStateChanged.context, *this);
}

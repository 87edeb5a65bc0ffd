#pragma once
// The fields of an item page, in the order section Items declares them; the
// result list of item-page parsers and the record snapshots of item lists.

#include "core/items/TyaHtmlItem.h"
#include "core/items/TyaStringList.h"

#include <QStringView>

class TyaHtmlItemList : public TyaStringList
{
public:
    // The field at index, or none when that item is not a field.
    TyaHtmlItem *Field(int index) const;
    // The first field of that name (ignoring case), or none.
    TyaHtmlItem *FindField(QStringView name) const;
    // A copy of every item (fields keep their class and state).
    void CopyFrom(const TyaStringList &source);

protected:
    std::unique_ptr<TyaStringItem> NewItem() const override { return std::make_unique<TyaHtmlItem>(); }
};

/*
 * Looks up fields by index or name and copies whole lists, giving null for an item of another
 * class.
 */
#include "core/items/TyaHtmlItemList.h"

TyaHtmlItem *TyaHtmlItemList::Field(int index) const
{
    // Items does not check its index, so the range is tested first.
    return CheckIndex(index) ? dynamic_cast<TyaHtmlItem *>(Items(index)) : nullptr;
}

TyaHtmlItem *TyaHtmlItemList::FindField(QStringView name) const
{
    for (int i = 0; i < Count(); ++i) {
        TyaHtmlItem *field = Field(i);
        if (field && name.compare(field->ItemName, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

void TyaHtmlItemList::CopyFrom(const TyaStringList &source)
{
    // Emptied before source is read, so source must be another list.
    Clear();
    for (const auto &item : source)
        Add()->Assign(*item);
}

#pragma once
// The catalogue of installed language files (owned items, file order).

#include "shared/TyaLanguageItem.h"

#include <QList>

class TyaLanguages
{
public:
    void Add(const TyaLanguageItem &item);
    void Clear();
    int Count() const;
    // nullptr when the index is out of range.
    const TyaLanguageItem *Item(int index) const;
    // Position of the item whose FName equals the name ignoring case, or -1.
    int IndexOfName(const QString &name) const;

private:
    QList<TyaLanguageItem> m_items;
};

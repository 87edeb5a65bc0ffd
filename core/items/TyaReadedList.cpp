/*
 * Holds texts in a map from case-folded key to first spelling, so "A.htm" and "a.htm" count as
 * one.
 */
#include "core/items/TyaReadedList.h"

bool TyaReadedList::Add(const QString &text)
{
    const QString key = Key(text);
    // Tested first because insert would replace the spelling already kept.
    if (FTexts.contains(key))
        return false;
    FTexts.insert(key, text);
    return true;
}

bool TyaReadedList::Contains(const QString &text) const
{
    return FTexts.contains(Key(text));
}

QStringList TyaReadedList::Strings() const
{
    return FTexts.values();
}

void TyaReadedList::SetStrings(const QStringList &texts)
{
    FTexts.clear();
    for (const QString &text : texts)
        Add(text);
}

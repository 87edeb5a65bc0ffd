/*
 * Keeps named language entries in a vector and finds them by a linear search that ignores case.
 */
#include "shared/TyaLanguageList.h"

TyaLanguageInfo *TyaLanguageList::Append(const QString &name)
{
    auto info = std::make_unique<TyaLanguageInfo>();
    info->Language = name;
    // Taken before the move empties info. The vector may move its entries as it grows, but the
    // object itself stays where it is, so the pointer holds.
    TyaLanguageInfo *raw = info.get();
    FList.push_back(Entry{name, std::move(info)});
    return raw;
}

void TyaLanguageList::Clear()
{
    FList.clear();
}

void TyaLanguageList::Delete(int index)
{
    if (index >= 0 && index < Count())
        FList.erase(FList.begin() + index);
}

int TyaLanguageList::Count() const
{
    return int(FList.size());
}

// Answers the first of several equal names. It compares the entry's own name, so changing Language
// in the info does not rename the entry.
int TyaLanguageList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TyaLanguageInfo *TyaLanguageList::Languages(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : FList[size_t(i)].info.get();
}

QString TyaLanguageList::Name(int index) const
{
    return index >= 0 && index < Count() ? FList[size_t(index)].name : QString();
}

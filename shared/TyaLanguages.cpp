/*
 * Stores catalogue items in the order added and looks them up by index or by name.
 */
#include "shared/TyaLanguages.h"

void TyaLanguages::Add(const TyaLanguageItem &item)
{
    m_items.append(item);
}

void TyaLanguages::Clear()
{
    m_items.clear();
}

int TyaLanguages::Count() const
{
    return int(m_items.size());
}

const TyaLanguageItem *TyaLanguages::Item(int index) const
{
    // Points into the list, so it must not be kept across a later Add or Clear.
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

int TyaLanguages::IndexOfName(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].FName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

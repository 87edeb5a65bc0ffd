/*
 * Stores items in a vector ordered by name, which every look-up searches by halving. Add and
 * AddShared both insert at the place the search returns, so the order holds without sorting. A
 * change to the list raises the generation number.
 */
#include "core/rules/TyaRuleItemList.h"

size_t TyaRuleItemList::Locate(QStringView name, bool &found) const
{
    // Searches the half-open range [lo, hi). For "D" in A, C, E: mid 1 is C, so lo becomes 2; mid
    // 2 is E, so hi becomes 2; the answer is 2, where D belongs.
    size_t lo = 0, hi = FItems.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = QStringView(FItems[mid]->ItemName()).compare(name, Qt::CaseInsensitive);
        if (c == 0) {
            found = true;
            return mid;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = false;
    return lo;
}

TyaRuleItem *TyaRuleItemList::Add(const QString &name)
{
    bool found;
    const size_t at = Locate(name, found);
    ++FGeneration;
    if (!found) {
        auto item = std::make_shared<TyaRuleItem>(name);
        TyaRuleItem *raw = item.get();
        FItems.insert(FItems.begin() + qsizetype(at), std::move(item));
        return raw;
    }
    // Never change an item another list may be reading.
    auto copy = std::make_shared<TyaRuleItem>(*FItems[at]);
    // The returned pointer is owned by the list: it lasts until this name is added again, replaced
    // or cleared.
    TyaRuleItem *raw = copy.get();
    FItems[at] = std::move(copy);
    return raw;
}

void TyaRuleItemList::AddShared(std::shared_ptr<const TyaRuleItem> item)
{
    if (!item)
        return;
    bool found;
    const size_t at = Locate(item->ItemName(), found);
    ++FGeneration;
    if (found)
        FItems[at] = std::move(item);
    else
        FItems.insert(FItems.begin() + qsizetype(at), std::move(item));
}

void TyaRuleItemList::AssignSorted(std::vector<std::shared_ptr<const TyaRuleItem>> items)
{
    FItems = std::move(items);
    ++FGeneration;
}

const TyaRuleItem *TyaRuleItemList::FindItemName(QStringView name) const
{
    bool found;
    const size_t at = Locate(name, found);
    return found ? FItems[at].get() : nullptr;
}

void TyaRuleItemList::Clear()
{
    FItems.clear();
    ++FGeneration;
}

/*
 * Owns string items and adds, finds, copies and releases them. Each item sits behind its own
 * unique_ptr, so a pointer handed out stays good while the list grows, until the item is removed.
 * Text lookups ignore case and the outer blanks of stored texts.
 */
#include "core/TyaStringList.h"

#include <QSet>

namespace {

// Trimming drops leading and trailing characters whose code is 32 or less.
QStringView trimmedView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.sliced(b, e - b);
}

} // namespace

TyaStringItem *TyaStringList::Add()
{
    FItems.push_back(NewItem());
    return FItems.back().get();
}

TyaStringItem *TyaStringList::Add(const QString &text, const QString &title)
{
    TyaStringItem *item = Add();
    item->Text = text;
    item->Title = title;
    return item;
}

TyaStringItem *TyaStringList::Add(std::unique_ptr<TyaStringItem> item)
{
    // Null is refused because the loops below use items without a test.
    if (!item)
        return nullptr;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TyaStringItem *TyaStringList::Insert(int index)
{
    // An index outside the list is moved to its nearest end: -3 inserts at the front.
    index = qBound(0, index, Count());
    return FItems.insert(FItems.begin() + index, NewItem())->get();
}

void TyaStringList::Delete(int index)
{
    if (CheckIndex(index))
        FItems.erase(FItems.begin() + index);
}

std::unique_ptr<TyaStringItem> TyaStringList::Extract(int index)
{
    if (!CheckIndex(index))
        return nullptr;
    // Moved out first, so that erase drops only an empty slot and the caller owns the item.
    std::unique_ptr<TyaStringItem> item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
}

void TyaStringList::Clear()
{
    FItems.clear();
}

int TyaStringList::IndexOf(const TyaStringItem *item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return int(i);
    return -1;
}

void TyaStringList::AddStrings(const TyaStringList &list, bool ignoreExisting)
{
    if (&list == this) {
        // Copying a list into itself: take a snapshot of the sources first.
        const int n = Count();
        // The count is taken before the loop; read afresh each round, it would grow with every
        // Add.
        if (ignoreExisting)
            return;  // every item is already here
        for (int i = 0; i < n; ++i)
            Add()->Assign(*Items(i));
        return;
    }
    QSet<QString> present;
    if (ignoreExisting) {
        present.reserve(Count() + list.Count());
        for (const auto &item : FItems)
            present.insert(trimmedView(item->Text).toString().toCaseFolded());
    }
    for (const auto &source : list.FItems) {
        if (ignoreExisting) {
            const QString key = trimmedView(source->Text).toString().toCaseFolded();
            if (present.contains(key))
                continue;
            // Also stops repeats within the source: "News" and " news " add only the first.
            present.insert(key);
        }
        Add()->Assign(*source);
    }
}

// The argument is not trimmed, so pass it without outer blanks; the first match wins.
int TyaStringList::IndexOfStr(const QString &text) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (trimmedView(FItems[i]->Text).compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

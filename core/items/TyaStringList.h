#pragma once
// An owning, ordered list of items of one class. The list creates its items
// itself (NewItem), so a copy taken from another list gets this list's class.
//
// Text form, one line per item (start-URL box, project file):
//   "text","title","suppers",parentIndex,state
// A bare URL per line is a valid list.

#include "core/items/TyaStringItem.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TyaStringList
{
public:
    TyaStringList() = default;
    virtual ~TyaStringList() = default;
    TyaStringList(const TyaStringList &) = delete;
    TyaStringList &operator=(const TyaStringList &) = delete;

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    bool CheckIndex(int index) const { return index >= 0 && index < Count(); }
    // The item at index; the index must be valid.
    TyaStringItem *Items(int index) const { return FItems[size_t(index)].get(); }
    TyaStringItem *operator[](int index) const { return Items(index); }

    // Appends a new item of the list's class and answers it.
    TyaStringItem *Add();
    TyaStringItem *Add(const QString &text, const QString &title = QString());
    // Takes an item over; null is ignored.
    TyaStringItem *Add(std::unique_ptr<TyaStringItem> item);
    TyaStringItem *Insert(int index);
    void Delete(int index);
    // Removes the item without freeing it.
    std::unique_ptr<TyaStringItem> Extract(int index);
    void Clear();
    int IndexOf(const TyaStringItem *item) const;
    // The same, looking near index near first, then further away on both
    // sides: items asked for about in list order are found at once.
    int IndexOf(const TyaStringItem *item, int near) const;

    // Appends a copy of every item of list. With ignoreExisting an item is
    // skipped when its trimmed text equals, ignoring case, the trimmed text
    // of an item already here (those appended by this call included).
    void AddStrings(const TyaStringList &list, bool ignoreExisting);
    // Index of the first item whose trimmed text equals text ignoring case.
    int IndexOfStr(const QString &text) const;

    // Text form. SaveToStrings replaces the content of lines.
    void SaveToStrings(QStringList &lines) const;
    bool SaveToFile(const QString &fileName) const;
    // Without append the list is cleared first.
    void LoadFromStrings(const QStringList &lines, bool append);
    void LoadFromText(const QString &text, bool append);
    // A missing file leaves the list as it is.
    void LoadFromFile(const QString &fileName, bool append);

    // The line of one item in the text form.
    static QString ItemToLine(const TyaStringItem &item);

    // Grows whenever items are removed or put before others (appending
    // leaves it): readers that keep what they read of the list can tell.
    quint64 Reshapes() const { return FReshapes; }

    // Export limit set by a rule's result check; -1 none.
    qint32 CountEx = -1;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    // The item class of the list.
    virtual std::unique_ptr<TyaStringItem> NewItem() const { return std::make_unique<TyaStringItem>(); }

private:
    std::vector<std::unique_ptr<TyaStringItem>> FItems;
    quint64 FReshapes = 0;
};

#pragma once
// The packages of the vendor's list, in list order; owns them.

#include "rule-packages/TyaRuleItem.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace rulefetch {

class TyaRuleItems
{
public:
    TyaRuleItem *Add();
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TyaRuleItem *Item(int index) const;

    // Replaces the items by the children of the first element "Items" below
    // the document's root (their own names are not examined), each with the
    // attributes name, title, url, desc and ver (default 1), and computes
    // FUpdated against the installed packages. A document that is not XML
    // or has no "Items" leaves the list empty and answers why (a language
    // text); empty when the list was read.
    QString LoadFromXml(const QByteArray &utf8Text);
    // Recomputes FUpdated of every item.
    void UpdateStates();

private:
    std::vector<std::unique_ptr<TyaRuleItem>> FItems;
};

} // namespace rulefetch

#pragma once
// A URL item with its own small region machine; the base of the fields of
// item pages. The setters keep the flags consistent the way the parser's
// item machine does: starting clears the end and the text region, ending
// clears the start and the text region.

#include "core/items/TyaUrlItem.h"

class TyaUrlItemEx : public TyaUrlItem
{
public:
    void Assign(const TyaStringItem &source) override;

    bool ItemStart() const { return FItemStart; }
    bool ItemEnd() const { return FItemEnd; }
    bool ItemTextStart() const { return FItemTextStart; }
    bool ItemTextEnd() const { return FItemTextEnd; }
    bool ItemTextGet() const { return FItemTextGet; }
    bool ItemsStart() const { return FItemsStart; }
    bool ItemsEnd() const { return FItemsEnd; }

    // Setting a flag to the value it has does nothing.
    void SetItemStart(bool value);
    void SetItemEnd(bool value);
    void SetItemTextStart(bool value);
    void SetItemTextEnd(bool value);
    void SetItemTextGet(bool value) { FItemTextGet = value; }
    void SetItemsStart(bool value) { FItemsStart = value; }
    void SetItemsEnd(bool value) { FItemsEnd = value; }

protected:
    // Called when the item has just been ended by SetItemEnd(true).
    virtual void ItemEnded() {}

private:
    bool FItemStart = false;
    bool FItemEnd = false;
    bool FItemTextStart = false;
    bool FItemTextEnd = false;
    bool FItemTextGet = true;
    bool FItemsEnd = false;
    bool FItemsStart = false;
};

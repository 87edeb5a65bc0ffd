#pragma once
// The state flags of one item machine: where the content region, the current
// result item and its text and title regions begin and end. Starting or
// ending an item resets the regions and tells the owner (OnItemChanged), so
// the next text starts a new result item.

#include <QString>

class TyaRuleItemInfo;
using TyaRuleItemInfoEvent = void (*)(void *context, TyaRuleItemInfo &sender);

class TyaRuleItemInfo
{
public:
    TyaRuleItemInfo();
    virtual ~TyaRuleItemInfo() = default;

    // Prefix of the rule item names this machine asks for.
    virtual QString GetPrefix() const;
    virtual void SetContentEnd(bool value);
    virtual void SetContentStart(bool value);
    virtual void SetItemEnd(bool value);
    virtual void SetItemStart(bool value);
    virtual void SetItemTextEnd(bool value);
    virtual void SetItemTextStart(bool value);
    virtual void SetItemTitleEnd(bool value);
    virtual void SetItemTitleStart(bool value);
    // Clears every flag and mode; both integers become -1.
    virtual void Init();

    void SetOnItemChanged(TyaRuleItemInfoEvent callback, void *context);
    // GetPrefix, asked once (a machine keeps its prefix for life).
    const QString &CachedPrefix() const;
    // 0 for the prefix "", 1 for "URL", -1 for any other.
    int PrefixSlot() const
    {
        if (FPrefixSlot == kUnknownSlot)
            CachedPrefix();
        return FPrefixSlot;
    }

    bool ContentStart() const { return FContentStart; }
    bool ContentEnd() const { return FContentEnd; }
    bool ItemStart() const { return FItemStart; }
    bool ItemEnd() const { return FItemEnd; }
    bool ItemsStart() const { return FItemsStart; }
    bool ItemsEnd() const { return FItemsEnd; }
    bool ItemTextStart() const { return FItemTextStart; }
    bool ItemTextEnd() const { return FItemTextEnd; }
    bool ItemTitleStart() const { return FItemTitleStart; }
    bool ItemTitleEnd() const { return FItemTitleEnd; }
    int OutputIndex() const { return FOutputIndex; }
    int OutputType() const { return FOutputType; }
    bool TextGetEnd() const { return FTextGetEnd; }
    bool ItemTitleEx() const { return FItemTitleEx; }
    bool ItemTitleCheck() const { return FItemTitleCheck; }

    void SetItemsStart(bool value) { FItemsStart = value; }
    void SetItemsEnd(bool value) { FItemsEnd = value; }
    void SetOutputIndex(int value) { FOutputIndex = value; }
    void SetOutputType(int value) { FOutputType = value; }
    void SetTextGetEnd(bool value) { FTextGetEnd = value; }
    void SetItemTitleEx(bool value) { FItemTitleEx = value; }
    void SetItemTitleCheck(bool value) { FItemTitleCheck = value; }

protected:
    void DoItemChanged();

    bool FContentStart = false;
    bool FContentEnd = false;
    bool FItemStart = false;
    bool FItemEnd = false;
    bool FItemsStart = false;
    bool FItemsEnd = false;
    bool FItemTextStart = false;
    bool FItemTextEnd = false;
    bool FItemTitleStart = false;
    bool FItemTitleEnd = false;
    TyaRuleItemInfoEvent FOnItemChanged = nullptr;
    void *FOnItemChangedContext = nullptr;
    int FOutputIndex = -1;
    bool FTextGetEnd = false;
    bool FItemTitleEx = false;
    bool FItemTitleCheck = false;
    int FOutputType = -1;

private:
    static constexpr int kUnknownSlot = -2;
    mutable QString FPrefixCache;
    mutable bool FPrefixKnown = false;
    mutable int FPrefixSlot = kUnknownSlot;
};

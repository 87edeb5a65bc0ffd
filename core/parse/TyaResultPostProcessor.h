#pragma once
// What happens to a page's results once the page has been read: character
// references decoded when the rule set asks for it, the value
// operations of ItemTextValue/ItemTitleValue, the Suppers, ItemText,
// ItemTitle, ItemDate and ItemTime templates, the ItemCheck and ResultCheck
// filters with their limits, links made absolute and the rule's custom
// items. It works on its parser's result list and asks the parser (whose
// page kinds may override them) for the value operations, the result check,
// link resolution, custom items and the hook that ends it.

class TyaCustomResultParser;
class TyaRuleMaster;

class TyaResultPostProcessor
{
public:
    explicit TyaResultPostProcessor(TyaCustomResultParser &parser);

    void Run();

private:
    // Texts and titles as the step keeps them (character references).
    void TakeValues(bool urls);
    // Value operations and templates, item by item.
    void ApplyValues();
    // ItemCheck: items it does not pass (or repeats) are deleted.
    void CheckItems();
    // ResultCheck: the check lines, uniqueness and Limited/LimitedCheck.
    void CheckResults();
    void MakeLinksAbsolute();

    TyaCustomResultParser &FParser;
    TyaRuleMaster &FRuleMaster;
};

#pragma once
// Item pages (RuleType 4): detail pages from which a rule takes a fixed set
// of named fields. Each field of section Items runs its own small machine
// (<name>Start, <name>End, <name>TextStart, <name>TextEnd, <name>TextGet)
// over the tokens of the content region; at the end of the page every field
// is cleaned, maybe fetched again, and routed: to the next step (UrlList,
// NextUrl), to the main window (OutputList, OutputIndex) and to the files
// of section Files (TyaHtmlWriter).
//
// Rules can ask for the field being handled ("HtmlItemStart", ...,
// "CurUrlExt") and, in expansions, for "%ItemValue%<n>" (field n's text)
// and "%<field name>%".

#include "core/parse/TyaCustomResultParser.h"
#include "core/items/TyaUrlList.h"

#include <memory>
#include <vector>

class TyaHtmlItem;
class TyaHtmlItemList;
class TyaHtmlRuleMaster;
class TyaRuleItem;

class TyaHtmlParser : public TyaCustomResultParser
{
public:
    using TyaCustomResultParser::TyaCustomResultParser;
    ~TyaHtmlParser() override;

    std::unique_ptr<TyaRuleMaster> CreateRuleMaster() override;
    std::unique_ptr<TyaStringList> CreateResultList() override;
    bool KeepResults() override;
    void BeginParse(const QString &html, const QString &url) override;
    void AfterContentStartHook(TyaRuleItemInfo *info) override;
    void DoElementStart(QStringView name) override;
    void DoEndElement(QStringView name) override;
    void PostProcess() override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;
    // A file of section Files that cannot be written is logged, not thrown.
    void WriterHook(TyaCustomWriter &writer) override;
    bool ParamById(int id, QStringView name, QStringView &out, QString &scratch, TyaRuleItemInfo *info) override;
    QStringView LookupParam(const TyaParamRef &ref, bool withDefault, QString &scratch,
                            TyaRuleItemInfo *info) override;

    TyaHtmlRuleMaster *HtmlRuleMaster() const;
    // The fields (the result list).
    TyaHtmlItemList *HtmlItems() const;
    // Items for the next step and for the main window.
    TyaStringList *UrlList() const { return FUrlList.get(); }
    TyaStringList *OutputList() const { return FOutputList.get(); }
    TyaHtmlItem *CurHtmlItem() const { return FCurHtmlItem; }

    // The rule has (re)made the fields: find their rule items again.
    void FieldsLoaded();

protected:
    // The rule items of one field's machine, found once per page.
    struct FieldRules {
        TyaHtmlItem *field = nullptr;
        const TyaRuleItem *start = nullptr;
        const TyaRuleItem *end = nullptr;
        const TyaRuleItem *textStart = nullptr;
        const TyaRuleItem *textEnd = nullptr;
        const TyaRuleItem *textGet = nullptr;
        const TyaRuleItem *getText = nullptr;
    };

    void FindFieldRules();
    // One token through every field's machine.
    void RunFields(TyaRuleItemInfo *info);
    bool CheckFieldItem(const TyaRuleItem *item, TyaRuleItemInfo *info, bool &found);
    void AddHtmlItemText(TyaHtmlItem &field, const QString &text);
    void AddTag(QStringView element, bool endTag);
    // Cleans every field and appends its routed copies to UrlList and
    // OutputList (which are not cleared here).
    void FinishFields();
    void FinishField(TyaHtmlItem &field);
    void HandleHtmlItemReGet(TyaHtmlItem &field);
    // Title for routed copies from <name>GetTitle / <name>GetTitleEx.
    QString ReadFieldTitle(const QString &section);
    TyaStringItem *RouteField(const TyaHtmlItem &field, TyaStringList &list);

    std::vector<FieldRules> FFieldRules;
    TyaHtmlItem *FCurHtmlItem = nullptr;
    bool FAnyAddTags = false;
    std::unique_ptr<TyaStringList> FUrlList = std::make_unique<TyaUrlList>();
    std::unique_ptr<TyaStringList> FOutputList = std::make_unique<TyaUrlList>();
};

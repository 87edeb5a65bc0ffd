#pragma once
// Content pages (RuleType 5): pages that hold both content to keep and
// links to follow. Every text token goes through two item machines: the
// ordinary one, whose results are the step's output ("Contents.csv"), and
// a link machine whose rule items carry the prefix "URL" (URLStart,
// URLItemStart, URLItemTextStart, ...). Each text the link machine takes
// that is a URL becomes its own absolute link in UrlList, which the next
// step reads; a title it takes names the latest link.

#include "core/pagekinds/TyaCustomContentParser.h"
#include "core/items/TyaUrlList.h"
#include "core/rules/TyaUrlRuleItemInfo.h"

#include <memory>


class TyaContentParser : public TyaCustomContentParser
{
public:
    using TyaCustomContentParser::TyaCustomContentParser;
    ~TyaContentParser() override;

    void Create() override;
    std::unique_ptr<TyaRuleMaster> CreateRuleMaster() override;
    void ProcessToken(QStringView text) override;
    void AddItemText(const QString &text, TyaRuleItemInfo *info) override;
    void AddItemTitle(const QString &text, TyaRuleItemInfo *info, bool titleCheck) override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;

    TyaStringList *UrlList() const { return FUrlList.get(); }
    TyaUrlRuleItemInfo *UrlItemInfo() const { return FUrlItemInfo.get(); }
    TyaStringItem *CurUrlItem() const { return FCurUrlItem; }

private:
    static void UrlItemChanged(void *context, TyaRuleItemInfo &sender);
    bool IsLinkMachine(const TyaRuleItemInfo *info) const;

    std::unique_ptr<TyaStringList> FUrlList = std::make_unique<TyaUrlList>();
    std::unique_ptr<TyaUrlRuleItemInfo> FUrlItemInfo;
    TyaStringItem *FCurUrlItem = nullptr; // belongs to FUrlList
};

#pragma once
// Item lists (RuleType 6): the fields of an item page, taken once per record
// of a list page. Records are framed by ListItemStart and ListItemEnd (also
// settable by end-tag sections); when a record ends its fields are finished
// and routed as at the end of an item page, a snapshot of them is kept for
// the files, and the fields start empty for the next record. The entries of
// every record go to UrlList and OutputList, in record order.

#include "core/pagekinds/TyaHtmlParser.h"

#include <memory>
#include <vector>

class TyaHtmlItemList;
class TyaListRuleItemInfo;

class TyaHtmlListParser : public TyaHtmlParser
{
public:
    using TyaHtmlParser::TyaHtmlParser;
    ~TyaHtmlListParser() override;

    void Create() override;
    std::unique_ptr<TyaRuleMaster> CreateRuleMaster() override;
    std::unique_ptr<TyaRuleItemInfo> CreateItemInfo() override;
    void BeginParse(const QString &html, const QString &url) override;
    void AfterContentStartHook(TyaRuleItemInfo *info) override;
    void SetFlagByName(const QString &name, bool value, TyaRuleItemInfo *info) override;
    void PostProcess() override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;
    bool ParamById(int id, QStringView name, QStringView &out, QString &scratch, TyaRuleItemInfo *info) override;

    TyaListRuleItemInfo *ListItemInfo() const;
    int RecordCount() const { return int(FRecords.size()); }
    // Snapshot of the fields of record index, as they were when it ended.
    const TyaHtmlItemList *Record(int index) const { return FRecords[size_t(index)].get(); }

protected:
    // The current record has ended.
    virtual void EndRecord();

private:
    static void ListItemChanged(void *context, TyaRuleItemInfo &sender);

    std::vector<std::unique_ptr<TyaHtmlItemList>> FRecords;
    const TyaRuleItem *FListItemStart = nullptr;
    const TyaRuleItem *FListItemEnd = nullptr;
};

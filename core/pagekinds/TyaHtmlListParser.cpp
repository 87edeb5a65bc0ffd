/*
 * Cuts a list page into records and runs the item-page fields once for each of them.
 * AfterContentStartHook opens a record, lets the fields read the token and then looks for the end
 * sign; the item info's change callback leads to EndRecord. EndRecord finishes the fields, stores
 * a copy in FRecords and blanks them, so the fields hold the current record and FRecords the ended
 * ones. CreateWriter hands those copies to the writer.
 */
#include "core/pagekinds/TyaHtmlListParser.h"

#include "core/items/TyaHtmlItem.h"
#include "core/items/TyaHtmlItemList.h"
#include "core/pagekinds/TyaHtmlListRuleMaster.h"
#include "core/output/TyaHtmlListWriter.h"
#include "core/rules/TyaListRuleItemInfo.h"
#include "core/rules/TyaRuleItemList.h"
#include "core/text/yRuleText.h"

namespace {

// True reads as "-1" and false as "0". The strings are static because ParamById hands out views of
// them that outlive the call.
const QString &boolText(bool value)
{
    static const QString yes = QStringLiteral("-1");
    static const QString no = QStringLiteral("0");
    return value ? yes : no;
}

} // namespace

TyaHtmlListParser::~TyaHtmlListParser() = default;

void TyaHtmlListParser::Create()
{
    TyaHtmlParser::Create();
    ListItemInfo()->SetOnListItemChanged(&TyaHtmlListParser::ListItemChanged, this);
}

std::unique_ptr<TyaRuleMaster> TyaHtmlListParser::CreateRuleMaster()
{
    return std::make_unique<TyaHtmlListRuleMaster>(this);
}

std::unique_ptr<TyaRuleItemInfo> TyaHtmlListParser::CreateItemInfo()
{
    return std::make_unique<TyaListRuleItemInfo>();
}

TyaListRuleItemInfo *TyaHtmlListParser::ListItemInfo() const
{
    // The cast holds because CreateItemInfo makes this type; an override there has to return a
    // class derived from it.
    return static_cast<TyaListRuleItemInfo *>(ItemInfo());
}

void TyaHtmlListParser::ListItemChanged(void *context, TyaRuleItemInfo &)
{
    static_cast<TyaHtmlListParser *>(context)->EndRecord();
}

void TyaHtmlListParser::BeginParse(const QString &html, const QString &url)
{
    TyaHtmlParser::BeginParse(html, url);
    FRecords.clear();
    const TyaRuleItemList *items = RuleMaster()->UseRule() ? RuleMaster()->RuleItems() : nullptr;
    // Looked up once a page rather than for each token. Both stay null when no rule is in use.
    FListItemStart = items ? items->FindItemName(u"ListItemStart") : nullptr;
    FListItemEnd = items ? items->FindItemName(u"ListItemEnd") : nullptr;
}

void TyaHtmlListParser::AfterContentStartHook(TyaRuleItemInfo *info)
{
    auto *list = dynamic_cast<TyaListRuleItemInfo *>(info);
    if (!list)
        return;
    bool found = false;
    if (!list->ListItemStart() && CheckFieldItem(FListItemStart, info, found))
        list->SetListItemStart(true);
    if (!list->ListItemStart())
        return;
    // The token that opens a record is read by the fields too, and so is the one that closes it,
    // since the end sign is tested after them.
    RunFields(info);
    if (CheckFieldItem(FListItemEnd, info, found))
        list->SetListItemEnd(true);
}

void TyaHtmlListParser::SetFlagByName(const QString &name, bool value, TyaRuleItemInfo *info)
{
    const QStringView n = yTrimBlanks(name);
    if (auto *list = dynamic_cast<TyaListRuleItemInfo *>(info)) {
        if (n.compare(u"ListItemStart", Qt::CaseInsensitive) == 0) {
            list->SetListItemStart(value);
            return;
        }
        if (n.compare(u"ListItemEnd", Qt::CaseInsensitive) == 0) {
            list->SetListItemEnd(value);
            return;
        }
    }
    TyaHtmlParser::SetFlagByName(name, value, info);
}

void TyaHtmlListParser::EndRecord()
{
    // Every record's entries stay in UrlList and OutputList: the next step
    // and the main window need all of them, not only the last record's.
    FinishFields();
    auto snapshot = std::make_unique<TyaHtmlItemList>();
    snapshot->CopyFrom(*HtmlItems());
    FRecords.push_back(std::move(snapshot));
    // Without this reset the next record would add to the old texts, and an OnlyOnce field, which
    // stops at TextGeted, would take nothing after the first record. The entries already routed
    // are copies and keep their values.
    for (const FieldRules &rules : FFieldRules) {
        TyaHtmlItem &field = *rules.field;
        field.Text.clear();
        field.Title.clear();
        field.TitleEx.clear();
        field.TextGeted = false;
        field.SetItemStart(false);
        field.SetItemEnd(false);
        field.Ended = false;
    }
}

// The base version is left out on purpose: it would empty UrlList and OutputList, which hold the
// entries of the ended records, and finish the fields a second time.
void TyaHtmlListParser::PostProcess()
{
    // Each record was finished when it ended.
    PostProcessHook();
}

bool TyaHtmlListParser::ParamById(int id, QStringView name, QStringView &out, QString &scratch,
                                  TyaRuleItemInfo *info)
{
    if (id == 0) {
        const TyaListRuleItemInfo *list = dynamic_cast<const TyaListRuleItemInfo *>(info ? info : ItemInfo());
        if (list && name.compare(u"ListItemStart", Qt::CaseInsensitive) == 0) {
            out = boolText(list->ListItemStart());
            return true;
        }
        if (list && name.compare(u"ListItemEnd", Qt::CaseInsensitive) == 0) {
            out = boolText(list->ListItemEnd());
            return true;
        }
    }
    return TyaHtmlParser::ParamById(id, name, out, scratch, info);
}

std::unique_ptr<TyaCustomWriter> TyaHtmlListParser::CreateWriter()
{
    // These are plain pointers and FRecords stays the owner, so the writer must be done with them
    // before the next BeginParse clears the records.
    std::vector<const TyaStringList *> records;
    records.reserve(FRecords.size());
    for (const auto &record : FRecords)
        records.push_back(record.get());
    return std::make_unique<TyaHtmlListWriter>(WriterSource(), RuleFile(), std::move(records));
}

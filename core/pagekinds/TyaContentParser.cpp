#include "core/pagekinds/TyaContentParser.h"

#include "core/pagekinds/TyaContentRuleMaster.h"
#include "core/output/TyaContentWriter.h"
#include "core/items/TyaStringItem.h"
#include "core/rules/TyaUrlRuleItemInfo.h"
#include "core/base/yDebugLog.h"
#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"

TyaContentParser::~TyaContentParser() = default;

void TyaContentParser::Create()
{
    TyaCustomContentParser::Create();
    FUrlItemInfo = std::make_unique<TyaUrlRuleItemInfo>();
    FUrlItemInfo->Init();
    FUrlItemInfo->SetOnItemChanged(&TyaContentParser::UrlItemChanged, this);
}

std::unique_ptr<TyaRuleMaster> TyaContentParser::CreateRuleMaster()
{
    return std::make_unique<TyaContentRuleMaster>(this);
}

// A title that comes after the item changed must not rename the link before it. Only the pointer
// is dropped; the link stays in FUrlList.
void TyaContentParser::UrlItemChanged(void *context, TyaRuleItemInfo &)
{
    static_cast<TyaContentParser *>(context)->FCurUrlItem = nullptr;
}

bool TyaContentParser::IsLinkMachine(const TyaRuleItemInfo *info) const
{
    return info && info == FUrlItemInfo.get();
}

void TyaContentParser::ProcessToken(QStringView text)
{
    ProcessText(text, ItemInfo());
    ProcessText(text, FUrlItemInfo.get());
}

void TyaContentParser::AddItemText(const QString &text, TyaRuleItemInfo *info)
{
    if (!IsLinkMachine(info)) {
        TyaCustomContentParser::AddItemText(text, info);
        return;
    }
    QString link = yTrimBlanks(text).toString();
    if (CheckUrl(link) != QLatin1String("1"))
        return;
    // CheckUrl saw the text as found, while VerifyText and the list get the absolute form.
    link = MakeAbsoluteUrl(link);
    if (!VerifyText(link, info))
        return;
    yDebugLog(QStringLiteral("URLItemText Geted: ") + link, -1);
    TyaStringItem *item = FUrlList->Add();
    item->Text = link;
    item->ParentIndex = FItemIndex;
    FCurUrlItem = item;
}

void TyaContentParser::AddItemTitle(const QString &text, TyaRuleItemInfo *info, bool titleCheck)
{
    if (!IsLinkMachine(info)) {
        TyaCustomContentParser::AddItemTitle(text, info, titleCheck);
        return;
    }
    if (FCurUrlItem)
        FCurUrlItem->Title = TakeValue(text);
}

std::unique_ptr<TyaCustomWriter> TyaContentParser::CreateWriter()
{
    return std::make_unique<TyaContentWriter>(WriterSource());
}

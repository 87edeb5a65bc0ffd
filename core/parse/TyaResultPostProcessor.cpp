/*
 * Turns the raw results of a finished page into the items the step keeps. Run passes the parser's
 * result list through fixed stages: values are taken over, templates applied, failing items
 * deleted by ItemCheck and ResultCheck, and links resolved after that. The template and check
 * loops make the item at hand the parser's current item and text, so that the rule is evaluated
 * against it. The order matters: the checks see the values that the templates produced.
 */
#include "core/parse/TyaResultPostProcessor.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaStringList.h"
#include "shared/yDebugOutput.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

TyaResultPostProcessor::TyaResultPostProcessor(TyaCustomResultParser &parser)
    : FParser(parser), FRuleMaster(*parser.RuleMaster())
{
}

void TyaResultPostProcessor::Run()
{
    TyaStringItem *remembered = FParser.CurItem();
    const bool urls = FRuleMaster.GetUrlResults();
    TakeValues(urls);
    ApplyValues();
    CheckItems();
    CheckResults();
    // Links are resolved after the checks, so ItemCheck and ResultCheck compare them before
    // MakeAbsoluteUrl has touched them.
    if (urls)
        MakeLinksAbsolute();
    // The remembered item may have been deleted by the checks.
    TyaStringList *results = FParser.ResultList();
    FParser.SetCurItem(results->IndexOf(remembered) >= 0 ? remembered : nullptr);
    FParser.AddCustomItems();
    FParser.PostProcessHook();
}

void TyaResultPostProcessor::TakeValues(bool urls)
{
    // Links are decoded (or not) where they are resolved.
    TyaStringList *results = FParser.ResultList();
    for (int i = 0; i < results->Count(); ++i) {
        TyaStringItem *item = results->Items(i);
        if (!urls)
            item->Text = FParser.TakeValue(item->Text);
        item->Title = FParser.TakeValue(item->Title);
    }
}

void TyaResultPostProcessor::ApplyValues()
{
    TyaRuleMaster &rm = FRuleMaster;
    TyaParserOptions templates;
    // The templates are looked up once, before the loop, and expanded again for each item below.
    // One that the rule does not name leaves the parser's own template in place, and its false
    // flag keeps the item's text or title as it is.
    const bool itemText = rm.HandleItemText(templates);
    const bool itemTitle = rm.HandleItemTitle(templates);
    FParser.SetItemTextTemplate(templates.ItemText.value_or(FParser.ItemTextTemplate()));
    FParser.SetItemTitleTemplate(templates.ItemTitle.value_or(FParser.ItemTitleTemplate()));
    const bool itemDate = rm.HandleItemDate();
    const bool itemTime = rm.HandleItemTime();

    TyaStringList *results = FParser.ResultList();
    for (int i = 0; i < results->Count(); ++i) {
        TyaStringItem *item = results->Items(i);
        FParser.SetCurItem(item);
        FParser.SetCurText(item->Text);
        FParser.ApplyTextValue(*item, QStringLiteral("ItemTextValue"));
        FParser.ApplyTitleValue(*item, QStringLiteral("ItemTitleValue"));
        if (!FParser.SuppersStr().isEmpty())
            item->Suppers = rm.Expand(FParser.SuppersStr());
        if (itemText)
            item->Text = rm.Expand(FParser.ItemTextTemplate());
        if (itemTitle)
            item->Title = rm.Expand(FParser.ItemTitleTemplate());
        if (itemDate)
            item->TitleEx = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        // ItemTime is written after ItemDate into the same field, so a rule with both ends up with
        // date and time.
        if (itemTime)
            item->TitleEx = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    }
}

void TyaResultPostProcessor::CheckItems()
{
    TyaRuleMaster &rm = FRuleMaster;
    const TyaRuleItem *itemCheck = rm.UseRule() ? rm.RuleItems()->FindItemName(u"ItemCheck") : nullptr;
    if (!itemCheck || itemCheck->IsEmpty())
        return;
    const QString name = QStringLiteral("ItemCheck");
    TyaStringList *results = FParser.ResultList();
    // Going backwards keeps the indexes still to come valid when an item is deleted. With
    // uniqueness on, it also means that the last of two equal new texts stays: for A, B, A the
    // item at index 2 is kept and index 0 deleted.
    for (int i = results->Count() - 1; i >= 0; --i) {
        TyaStringItem *item = results->Items(i);
        FParser.SetCurItem(item);
        FParser.SetCurText(item->Text);
        bool handled = false;
        bool keep = rm.HandleCheckTextProcValue(name, handled);
        if (keep) {
            bool found = false;
            keep = rm.CheckItem(itemCheck, found, true);
        }
        if (keep)
            keep = rm.HandleCheckTextUnique(item->Text, name, handled);
        if (!keep)
            FParser.DeleteResult(i);
    }
}

void TyaResultPostProcessor::CheckResults()
{
    TyaRuleMaster &rm = FRuleMaster;
    const TyaRuleItem *resultCheck = rm.UseRule() ? rm.RuleItems()->FindItemName(u"ResultCheck") : nullptr;
    if (!resultCheck || resultCheck->IsEmpty())
        return;
    const QString name = QStringLiteral("ResultCheck");
    TyaStringList *results = FParser.ResultList();
    QStringList lines;
    rm.HandleGetRuleItemList(name, lines);
    // Without check lines the loop is skipped, uniqueness included; the limits below still apply.
    if (!lines.isEmpty()) {
        yOutputDebugString(QStringLiteral("ResultCheck|Count:") + QString::number(results->Count()) +
                           QStringLiteral("|URL:") + FParser.ParentUrl());
        for (int i = results->Count() - 1; i >= 0; --i) {
            TyaStringItem *item = results->Items(i);
            FParser.SetCurItem(item);
            FParser.SetCurText(item->Text);
            yOutputDebugString(QStringLiteral("ResultCheck|Index:") + QString::number(i) +
                               QStringLiteral("|CheckText:") + item->Text + QStringLiteral("|CheckTitle:") +
                               item->Title);
            bool keep = FParser.CheckResultList(lines, item->Text, item->ItemSize < 0, item->ItemSize, item->Title);
            if (keep) {
                bool handled = false;
                keep = rm.HandleCheckTextUnique(item->Text, name, handled);
            }
            if (!keep)
                FParser.DeleteResult(i);
        }
    }
    const int limited = rm.HandleGetIntValue(name, QStringLiteral("Limited"), -1);
    const int limitedCheck = rm.HandleGetIntValue(name, QStringLiteral("LimitedCheck"), -1);
    // With LimitedCheck=1 nothing is deleted and the limit is left in CountEx. Otherwise items go
    // from the end: Limited=2 with five items deletes indexes 4, 3 and 2. qMax turns a limit below
    // -1 into 0, because a negative bound would keep the loop running on an empty list.
    if (limitedCheck == 1) {
        results->CountEx = limited;
    } else if (limited != -1) {
        const int keep = qMax(limited, 0);
        while (results->Count() > keep)
            FParser.DeleteResult(results->Count() - 1);
    }
}

void TyaResultPostProcessor::MakeLinksAbsolute()
{
    TyaStringList *results = FParser.ResultList();
    for (int i = 0; i < results->Count(); ++i) {
        TyaStringItem *item = results->Items(i);
        item->Text = FParser.MakeAbsoluteUrl(item->Text);
    }
}

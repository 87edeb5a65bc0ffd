/*
 * Keeps one field's settings and text state, copies them between items and tells whether an
 * element name is among the field's tags. SetGetTags cuts the tag text into the list that WantsTag
 * searches, so writing GetTags directly does not change the answers. Ending an item through the
 * base's SetItemEnd reaches ItemEnded here, which closes the field unless it is a list.
 */
#include "core/items/TyaHtmlItem.h"

#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"

void TyaHtmlItem::Assign(const TyaStringItem &source)
{
    TyaUrlItemEx::Assign(source);
    // A source of another class gives only its base fields; the members below then keep their
    // values.
    const auto *field = dynamic_cast<const TyaHtmlItem *>(&source);
    if (!field || field == this)
        return;
    ItemName = field->ItemName;
    FileIndex = field->FileIndex;
    SaveIndex = field->SaveIndex;
    NextUrl = field->NextUrl;
    ReGet = field->ReGet;
    IsLink = field->IsLink;
    NumStart = field->NumStart;
    Quoted = field->Quoted;
    ExactText = field->ExactText;
    ItemValue = field->ItemValue;
    AddTags = field->AddTags;
    GetTags = field->GetTags;
    FTagNames = field->FTagNames;
    OnlyOnce = field->OnlyOnce;
    Share = field->Share;
    TextGeted = field->TextGeted;
    ItemLabel = field->ItemLabel;
    ValueList = field->ValueList;
    IsList = field->IsList;
    Ended = field->Ended;
}

void TyaHtmlItem::SetGetTags(const QString &tags)
{
    GetTags = tags;
    FTagNames.clear();
    for (const QString &name : SplitList(tags)) {
        const QString t = yTrimBlanks(name).toString();
        if (!t.isEmpty())
            FTagNames.append(t);
    }
}

bool TyaHtmlItem::WantsTag(QStringView element) const
{
    for (const QString &name : FTagNames)
        if (element.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TyaHtmlItem::ItemEnded()
{
    if (!IsList)
        Ended = true;
}

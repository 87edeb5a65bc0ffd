#include "core/pagekinds/TyaHtmlRuleMaster.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/items/TyaHtmlItem.h"
#include "core/pagekinds/TyaHtmlParser.h"
#include "core/items/TyaStringList.h"
#include "core/base/yDebugLog.h"
#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "shared/TyaIniFile.h"

void TyaHtmlRuleMaster::LoadRuleItems()
{
    // The field names decide which sections are rule items, so they are
    // read before the rule items are loaded.
    FFieldNames.clear();
    FFieldKeys.clear();
    QStringList labels;
    if (FUseRule) {
        const QStringList lines = TyaIniFile::open(FRuleFile)->sectionValues(u"Items");
        for (int i = 0; i < lines.size(); ++i) {
            const QString name = yTrimBlanks(yListNameAt(lines, i)).toString();
            if (name.isEmpty())
                continue;
            FFieldNames.append(name);
            FFieldKeys.insert(name.toCaseFolded());
            labels.append(yListValueAt(lines, i));
        }
    }
    TyaRuleMaster::LoadRuleItems();

    if (!FParser)
        return;
    FParser->ResultList()->Clear();
    FParser->SetCurItem(nullptr);
    for (int i = 0; i < FFieldNames.size(); ++i) {
        auto *field = dynamic_cast<TyaHtmlItem *>(FParser->AddResultItem());
        if (!field)
            continue;
        field->ItemName = FFieldNames[i];
        field->ItemLabel = labels[i];
        ReadHtmlItem(*field);
    }
    // The parser must not hold on to the fields just freed.
    if (auto *parser = dynamic_cast<TyaHtmlParser *>(FParser))
        parser->FieldsLoaded();
}

bool TyaHtmlRuleMaster::IsRuleItemSection(const QString &section)
{
    if (!TyaRuleMaster::IsRuleItemSection(section))
        return false;
    if (section.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0)
        return false;
    return !FFieldKeys.contains(section.toCaseFolded());
}

void TyaHtmlRuleMaster::ReadHtmlItem(TyaHtmlItem &field)
{
    const std::shared_ptr<const TyaIniFile> ini = RuleIni();
    const QString &name = field.ItemName;
    if (!ini->sectionExists(name) && !ini->sectionExists(name + QStringLiteral("Start")))
        yDebugLog(QStringLiteral("Items: field \"") + name + QStringLiteral("\" has neither [") + name
                      + QStringLiteral("] nor [") + name + QStringLiteral("Start], it stays empty"),
                  0);
    field.SaveIndex = ini->readInteger(name, u"SaveIndex", 0);
    if (field.SaveIndex < 0 || field.SaveIndex > TyaHtmlItem::kMaxSaveIndex) {
        const int bounded = qBound(0, field.SaveIndex, TyaHtmlItem::kMaxSaveIndex);
        yDebugLog(QStringLiteral("Field \"") + name + QStringLiteral("\": SaveIndex ") + QString::number(field.SaveIndex)
                      + QStringLiteral(" taken as ") + QString::number(bounded),
                  0);
        field.SaveIndex = bounded;
    }
    field.FileIndex = ini->readInteger(name, u"FileIndex", -1);
    field.ReGet = ini->readString(name, u"ReGet");
    field.IsLink = ini->readBool(name, u"IsLink", false);
    field.NumStart = ini->readBool(name, u"NumStart", false);
    field.Quoted = ini->readBool(name, u"Quoted", false);
    field.OnlyOnce = ini->readBool(name, u"OnlyOnce", false);
    field.IsList = ini->readBool(name, u"IsList", false);
    field.Ended = ini->readBool(name, u"Ended", false);
    field.NextUrl = ini->readBool(name, u"NextUrl", false);
    field.Share = ini->readBool(name, u"Share", false);
    field.SignIndex = ini->readInteger(name, u"OutputIndex", -1);
    field.SignType = ini->readInteger(name, u"OutputType", -1);
    field.ItemValue = ini->readString(name, u"Value");
    field.ValueList = ini->readString(name, u"ValueList");
    field.AddTags = ini->readBool(name, u"AddTags", false);
    field.SetGetTags(ini->readString(name, u"GetTags"));
}

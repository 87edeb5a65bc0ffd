/*
 * Turns section Items of an item page's rule file into the page's fields, and keeps the sections
 * that hold field settings apart from the rule items. FieldDefsOf reads both from the file model
 * into one constant, shared set; RuleItemsOf takes that set for this rule master and returns the
 * rule items to the base class. After the base load, LoadRuleItems rebuilds the parser's result
 * list from the set, in the order of Items, and tells the parser to look up its rules again.
 * CachedFieldRules answers from the same set, matching a field by position and name.
 */
#include "core/pagekinds/TyaHtmlRuleMaster.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/items/TyaHtmlItem.h"
#include "core/pagekinds/TyaHtmlParser.h"
#include "core/items/TyaStringList.h"
#include "core/base/yDebugLog.h"
#include "core/text/yRecords.h"
#include "core/text/yRuleText.h"
#include "shared/TyaIniFile.h"

#include <algorithm>
#include <array>

// A field's settings as its section gives them, and the lines its reading
// logs (logged again for every page, as when each page read them).
struct TyaHtmlFieldDef {
    QString Name;
    QString Label;
    QStringList Log;
    // Within 0 to TyaHtmlItem::kMaxSaveIndex once readFieldDef has returned.
    qint32 SaveIndex = 0;
    qint32 FileIndex = -1;
    QString ReGet;
    bool IsLink = false;
    bool NumStart = false;
    bool Quoted = false;
    bool OnlyOnce = false;
    bool IsList = false;
    bool Ended = false;
    bool NextUrl = false;
    bool Share = false;
    // Filled from the keys OutputIndex and OutputType, not from keys of the member names.
    qint32 SignIndex = -1;
    qint32 SignType = -1;
    QString ItemValue;
    QString ValueList;
    bool AddTags = false;
    QString GetTags;
};

struct TyaHtmlRuleMaster::FieldDefs {
    std::vector<TyaHtmlFieldDef> Fields;
    QStringList Names;
    QSet<QString> Keys; // the names, case-folded
    // Shares ownership of the items that FieldRules points to, so the two must live and go
    // together.
    std::vector<std::shared_ptr<const TyaRuleItem>> RuleItems;
    // Per field, its machine's rule items among RuleItems.
    std::vector<std::array<const TyaRuleItem *, TyaHtmlRuleMaster::frCount>> FieldRules;
};

namespace {

// Writes no log itself. The result outlives the page that caused the reading, so messages wait in
// Log until applyFieldDef prints them for each field it fills.
TyaHtmlFieldDef readFieldDef(const TyaIniFile &ini, const QString &name)
{
    TyaHtmlFieldDef def;
    def.Name = name;
    // One of the two sections is enough. With [PriceStart] but no [Price] nothing is logged, and
    // the settings below take their defaults.
    if (!ini.sectionExists(name) && !ini.sectionExists(name + QStringLiteral("Start")))
        def.Log.append(QStringLiteral("Items: field \"") + name + QStringLiteral("\" has neither [") + name
                       + QStringLiteral("] nor [") + name + QStringLiteral("Start], it stays empty"));
    def.SaveIndex = ini.readInteger(name, u"SaveIndex", 0);
    // The value is bounded, not rejected: SaveIndex=-3 is logged and becomes 0, one above
    // kMaxSaveIndex becomes kMaxSaveIndex.
    if (def.SaveIndex < 0 || def.SaveIndex > TyaHtmlItem::kMaxSaveIndex) {
        const int bounded = qBound(0, def.SaveIndex, TyaHtmlItem::kMaxSaveIndex);
        def.Log.append(QStringLiteral("Field \"") + name + QStringLiteral("\": SaveIndex ")
                       + QString::number(def.SaveIndex) + QStringLiteral(" taken as ") + QString::number(bounded));
        def.SaveIndex = bounded;
    }
    def.FileIndex = ini.readInteger(name, u"FileIndex", -1);
    def.ReGet = ini.readString(name, u"ReGet");
    def.IsLink = ini.readBool(name, u"IsLink", false);
    def.NumStart = ini.readBool(name, u"NumStart", false);
    def.Quoted = ini.readBool(name, u"Quoted", false);
    def.OnlyOnce = ini.readBool(name, u"OnlyOnce", false);
    def.IsList = ini.readBool(name, u"IsList", false);
    def.Ended = ini.readBool(name, u"Ended", false);
    def.NextUrl = ini.readBool(name, u"NextUrl", false);
    def.Share = ini.readBool(name, u"Share", false);
    def.SignIndex = ini.readInteger(name, u"OutputIndex", -1);
    def.SignType = ini.readInteger(name, u"OutputType", -1);
    def.ItemValue = ini.readString(name, u"Value");
    def.ValueList = ini.readString(name, u"ValueList");
    def.AddTags = ini.readBool(name, u"AddTags", false);
    def.GetTags = ini.readString(name, u"GetTags");
    return def;
}

// Sets neither ItemName nor ItemLabel; LoadRuleItems does that, and ReadHtmlItem keeps those the
// field already has.
void applyFieldDef(const TyaHtmlFieldDef &def, TyaHtmlItem &field)
{
    for (const QString &line : def.Log)
        yDebugLog(line, 0);
    field.SaveIndex = def.SaveIndex;
    field.FileIndex = def.FileIndex;
    field.ReGet = def.ReGet;
    field.IsLink = def.IsLink;
    field.NumStart = def.NumStart;
    field.Quoted = def.Quoted;
    field.OnlyOnce = def.OnlyOnce;
    field.IsList = def.IsList;
    field.Ended = def.Ended;
    field.NextUrl = def.NextUrl;
    field.Share = def.Share;
    field.SignIndex = def.SignIndex;
    field.SignType = def.SignType;
    field.ItemValue = def.ItemValue;
    field.ValueList = def.ValueList;
    field.AddTags = def.AddTags;
    field.SetGetTags(def.GetTags);
}

} // namespace

// The set is built inside the model's Derived and handed out as const, because pages that use the
// same model share it. Nothing in it may depend on a single page or parser.
std::shared_ptr<const TyaHtmlRuleMaster::FieldDefs> TyaHtmlRuleMaster::FieldDefsOf(const TyaRuleFileModel &model)
{
    return model.Derived<FieldDefs>([&model] {
        auto defs = std::make_shared<FieldDefs>();
        const TyaIniFile &ini = *model.Ini();
        const QStringList lines = ini.sectionValues(u"Items");
        for (int i = 0; i < lines.size(); ++i) {
            // Lines without a name take no place, so a field's index counts named lines: with
            // "Price=Cost", "=x" and "Title=Name", Title has index 1. Names, Fields and FieldRules
            // all follow this count.
            const QString name = yTrimBlanks(yListNameAt(lines, i)).toString();
            if (name.isEmpty())
                continue;
            defs->Names.append(name);
            defs->Keys.insert(name.toCaseFolded());
            defs->Fields.push_back(readFieldDef(ini, name));
            defs->Fields.back().Label = yListValueAt(lines, i);
        }
        // The field sections and Items itself are no rule items.
        for (const auto &item : model.SortedItems()) {
            // Whole names are compared, without regard to case. A field Price therefore takes out
            // [Price] or [price], while [PriceStart] stays a rule item for the field's machine.
            const QString &section = item->ItemName();
            if (section.compare(QLatin1String("CustomItems"), Qt::CaseInsensitive) != 0 &&
                section.compare(QLatin1String("Items"), Qt::CaseInsensitive) != 0 &&
                !defs->Keys.contains(section.toCaseFolded()))
                defs->RuleItems.push_back(item);
        }
        // AssignSorted needs its input in order. The loop above only leaves items out of
        // SortedItems, so what remains is still sorted.
        TyaRuleItemList items;
        items.AssignSorted(defs->RuleItems);
        for (const TyaHtmlFieldDef &def : defs->Fields) {
            auto &rules = defs->FieldRules.emplace_back();
            // The pointers stay good after the local list is gone, because defs->RuleItems still
            // holds the items.
            for (int r = 0; r < frCount; ++r)
                rules[size_t(r)] = items.FindItemName(def.Name + QString::fromUtf16(FieldRuleSuffix(FieldRule(r))));
        }
        return std::shared_ptr<const FieldDefs>(std::move(defs));
    });
}

const char16_t *TyaHtmlRuleMaster::FieldRuleSuffix(FieldRule rule)
{
    // The enum value is the index, so this order must be that of FieldRule. frCount is the size
    // and no valid argument.
    static constexpr const char16_t *kSuffixes[frCount] = {u"Start", u"End", u"TextStart", u"TextEnd", u"TextGet",
                                                           u"GetText"};
    return kSuffixes[rule];
}

bool TyaHtmlRuleMaster::CachedFieldRules(int index, const QString &name, const TyaRuleItem *(&rules)[frCount]) const
{
    // Position alone is not enough: LoadRuleItems skips a result item that is no TyaHtmlItem,
    // which moves later fields up, and the name check catches that. On false, rules is left
    // untouched and the caller has to search for itself.
    if (!FDefs || !ItemsAsLoaded() || index < 0 || size_t(index) >= FDefs->Fields.size()
        || FDefs->Fields[size_t(index)].Name != name)
        return false;
    std::copy(FDefs->FieldRules[size_t(index)].begin(), FDefs->FieldRules[size_t(index)].end(), rules);
    return true;
}

std::vector<std::shared_ptr<const TyaRuleItem>> TyaHtmlRuleMaster::RuleItemsOf(const TyaRuleFileModel &model)
{
    FDefs = FieldDefsOf(model);
    FFieldNames = FDefs->Names;
    FFieldKeys = FDefs->Keys;
    return FDefs->RuleItems;
}

void TyaHtmlRuleMaster::LoadRuleItems()
{
    // The field names decide which sections are rule items; both are read
    // once per rule file (RuleItemsOf).
    FDefs.reset();
    FFieldNames.clear();
    FFieldKeys.clear();
    TyaRuleMaster::LoadRuleItems();

    if (!FParser)
        return;
    // Clearing the list frees the old fields, so the current item is reset as well before new ones
    // are added.
    FParser->ResultList()->Clear();
    FParser->SetCurItem(nullptr);
    if (FDefs) {
        for (const TyaHtmlFieldDef &def : FDefs->Fields) {
            auto *field = dynamic_cast<TyaHtmlItem *>(FParser->AddResultItem());
            if (!field)
                continue;
            field->ItemName = def.Name;
            field->ItemLabel = def.Label;
            applyFieldDef(def, *field);
        }
    }
    // The parser must not hold on to the fields just freed.
    if (auto *parser = dynamic_cast<TyaHtmlParser *>(FParser))
        parser->FieldsLoaded();
}

// Depends on FFieldKeys, which stays empty from the start of LoadRuleItems until RuleItemsOf has
// run; before that, field sections are not recognised here.
bool TyaHtmlRuleMaster::IsRuleItemSection(const QString &section)
{
    if (!TyaRuleMaster::IsRuleItemSection(section))
        return false;
    if (section.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0)
        return false;
    return !FFieldKeys.contains(section.toCaseFolded());
}

// ItemName must be set, as it selects the section. This reads the rule file's values anew and
// leaves FDefs as it is, so the two can differ afterwards.
void TyaHtmlRuleMaster::ReadHtmlItem(TyaHtmlItem &field)
{
    applyFieldDef(readFieldDef(*RuleIni(), field.ItemName), field);
}

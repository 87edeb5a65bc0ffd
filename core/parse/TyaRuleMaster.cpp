/*
 * Answers a page parser's questions from a rule file: whether a region begins or ends here, which
 * options hold, how a value is changed. Giving it a new file path, directly or through top rule
 * and rule name, reads the options; Init then loads the items and builds the lookup tables. From
 * there a condition runs through EvaluateItem, CheckItemList and CompareLine down to LookupView,
 * which asks the parser for current parameter values. While FUseRule is false, evaluation finds no
 * items and direct reads give defaults. The parsed model is shared between pages, so tables
 * derived from it are kept there and copied here.
 */
#include "core/parse/TyaRuleMaster.h"

#include "core/parse/TyaCustomResultParser.h"
#include "core/parse/TyaEvalRecorder.h"
#include "core/rules/TyaRuleItemInfo.h"
#include "core/base/yDebugLog.h"
#include "core/net/yPageFetch.h"
#include "core/text/yPluginProc.h"
#include "core/text/yRecords.h"
#include "core/rules/yRuleFile.h"
#include "core/text/yRuleText.h"
#include "core/rules/yValueList.h"
#include "core/text/yValueOps.h"
#include "shared/yTextCodec.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <optional>
#include <typeinfo>

namespace {

// Sub-items may name each other; deeper than this a reference counts as false.
constexpr int kMaxSubItemDepth = 32;

// A rule's problem is told once per run, not once per page.
void warnOnce(const QString &key, const QString &text)
{
    static QMutex lock;
    static QSet<QString> told;
    {
        // The key is entered under the lock but the message is written after its release, so two
        // threads with the same problem log it once and neither holds the lock while logging.
        QMutexLocker locker(&lock);
        if (told.contains(key))
            return;
        told.insert(key);
    }
    yDebugLog(QStringLiteral("Warning: ") + text, 0);
}

QString folderOf(const QString &file)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    return slash < 0 ? QString() : file.left(slash);
}

bool compareTexts(QStringView actual, QStringView expected, TyaConditionLine::Comparison how)
{
    switch (how) {
    case TyaConditionLine::EqualExactly:
        return actual.size() == expected.size() && actual == expected;
    case TyaConditionLine::StartsWith:
        return yStartsWithIgnoringCase(actual, expected);
    case TyaConditionLine::EndsWith:
        return yEndsWithIgnoringCase(actual, expected);
    case TyaConditionLine::Contains:
        // An empty text is contained in any string, so without this test a Contains line with an
        // empty expected value would hold whatever the actual value is.
        return !expected.isEmpty() && actual.contains(expected, Qt::CaseInsensitive);
    case TyaConditionLine::EqualIgnoringCase:
    default:
        return yEqualsIgnoringCase(actual, expected);
    }
}

} // namespace

TyaRuleMaster::TyaRuleMaster(TyaCustomResultParser *parser)
    : FParser(parser)
{
}

TyaRuleMaster::~TyaRuleMaster() = default;

// ------------------------------------------------------------ rule file

bool TyaRuleMaster::CheckRuleFile()
{
    // Through the parsed-file cache: during a run the disk is asked once a
    // second, not once a page.
    return !FRuleFile.isEmpty() && TyaIniFile::open(FRuleFile)->exists();
}

void TyaRuleMaster::UpdateRuleFile()
{
    SetRuleFile(yGetRuleFile(FTopRule, FRuleName));
}

void TyaRuleMaster::ReadRuleOptions()
{
    // One look at the rule set file for all of them, not one per option.
    FOptionsIni = FTopRule.isEmpty() ? nullptr : yOpenRuleIni(FTopRule);
    // FUseRule is settled first and gates item loading, evaluation and the direct file reads. It
    // reflects the file's existence at this moment, so a rule file that appears later counts once
    // this method has run again.
    FUseRule = CheckRuleFile();
    FUseCookie = ReadUseCookie();
    FUseReferer = ReadUseReferer();
    FUseHead = ReadUseHead();
    FUseRedirects = ReadUseRedirects();
    FWriteToFile = ReadWriteToFile();
    FRetryCount = ReadRetryCount();
    FUseDecode = ReadUseDecode();
    // These two are read from the Options section of the rule set and so apply to its steps alike,
    // while the step options above come from the section named after the step.
    FStandardLinks = yReadIniBool(QStringLiteral("Options"), QStringLiteral("StandardLinks"), FTopRule, false);
    FDecodeEntities = yReadIniBool(QStringLiteral("Options"), QStringLiteral("DecodeEntities"), FTopRule, false);
    FOptionsIni.reset();
}

std::unique_ptr<TyaRuleItemList> TyaRuleMaster::CreateRuleItemList()
{
    return std::make_unique<TyaRuleItemList>();
}

void TyaRuleMaster::LoadRuleItems()
{
    yDebugLog(QStringLiteral("Checking RuleFile: ") + FRuleFile, -1);
    if (!FRuleItemList)
        FRuleItemList = CreateRuleItemList();
    // Items, model and value keys are emptied before the FUseRule test, so a missing rule file
    // leaves an empty list rather than the items of the file before.
    FRuleItemList->Clear();
    FModel.reset();
    FValueKeys.clear();
    if (!FUseRule)
        return;
    yDebugLog(QStringLiteral("Loading Rule: ") + FRuleFile, -1);
    FModel = TyaRuleFileModel::Open(FRuleFile);
    FRuleItemList->AssignSorted(RuleItemsOf(*FModel));
    FLoadedGeneration = FRuleItemList->Generation();
}

std::vector<std::shared_ptr<const TyaRuleItem>> TyaRuleMaster::RuleItemsOf(const TyaRuleFileModel &model)
{
    std::vector<std::shared_ptr<const TyaRuleItem>> items;
    items.reserve(model.SortedItems().size());
    for (const auto &item : model.SortedItems())
        if (IsRuleItemSection(item->ItemName()))
            items.push_back(item);
    return items;
}

// Init calls this between loading and RebuildLookups, so items changed at this point are still
// picked up by the lookup tables.
void TyaRuleMaster::AfterLoadRuleItems()
{
}

bool TyaRuleMaster::IsRuleItemSection(const QString &section)
{
    return section.compare(QLatin1String("CustomItems"), Qt::CaseInsensitive) != 0;
}

bool TyaRuleMaster::GetUrlResults()
{
    return false;
}

bool TyaRuleMaster::GetDisabled()
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("Disabled"));
    // A Value is required here: an item made of condition lines does not disable the step, and a
    // value that cannot be read as a boolean counts as false.
    return item && item->HasValue() && yReadRuleBool(ExpandRef(item->ValueRef(), false), false);
}

void TyaRuleMaster::SetTopRule(const QString &path)
{
    if (path == FTopRule)
        return;
    FTopRule = path;
    UpdateRuleFile();
}

void TyaRuleMaster::SetRuleName(const QString &name)
{
    if (name == FRuleName)
        return;
    FRuleName = name;
    UpdateRuleFile();
}

void TyaRuleMaster::SetRuleFile(const QString &path)
{
    if (path == FRuleFile)
        return;
    FRuleFile = path;
    // Model and value keys belong to the former path and go together. The items are not reloaded
    // here; that waits for Init.
    FModel.reset();
    FValueKeys.clear();
    ReadRuleOptions();
}

void TyaRuleMaster::Init()
{
    LoadRuleItems();
    AfterLoadRuleItems();
    RebuildLookups();
}

// Direct reads use the ini that the model holds, so the loaded items and the values read beside
// them come from one parse. Before a model exists, the file is opened through its cache.
std::shared_ptr<const TyaIniFile> TyaRuleMaster::RuleIni()
{
    if (FModel)
        return FModel->Ini();
    return TyaIniFile::open(FRuleFile);
}

// ------------------------------------------------------------ step options

bool TyaRuleMaster::ReadStepBool(QStringView key, bool def) const
{
    if (!FOptionsIni)
        return yReadIniBool(FRuleName, key.toString(), FTopRule, def);
    return FRuleName.isEmpty() ? def : FOptionsIni->readBool(FRuleName, key, def);
}

bool TyaRuleMaster::ReadUseCookie() { return ReadStepBool(u"UseCookie", true); }
bool TyaRuleMaster::ReadUseReferer() { return ReadStepBool(u"UseReferer", true); }
bool TyaRuleMaster::ReadUseRedirects() { return ReadStepBool(u"UseRedirects", true); }
bool TyaRuleMaster::ReadUseHead() { return ReadStepBool(u"UseHead", true); }
bool TyaRuleMaster::ReadWriteToFile() { return ReadStepBool(u"WriteToFile", true); }
int TyaRuleMaster::ReadRetryCount()
{
    if (!FOptionsIni)
        return yReadIniInteger(FRuleName, QStringLiteral("RetryCount"), FTopRule, 3);
    return FRuleName.isEmpty() ? 3 : FOptionsIni->readInteger(FRuleName, u"RetryCount", 3);
}
bool TyaRuleMaster::ReadUseDecode() { return ReadStepBool(u"UseDecode", false); }

// ------------------------------------------------------------ look-ups

const char16_t *TyaRuleMaster::KnownItemName(KnownItem k)
{
    // KnownItem values index this array, so its order must follow the enum, and the name table in
    // KnownItemFullName must keep the same order.
    static constexpr const char16_t *kNames[kKnownCount] = {
        u"Start", u"End", u"ItemStart", u"ItemEnd", u"ItemTextStart", u"ItemTextEnd",
        u"ItemTitleStart", u"ItemTitleEnd", u"ItemTitleEx", u"ItemTitleCheck", u"TextGetEnd",
        u"ItemGetText", u"OutputIndex", u"OutputType",
    };
    return kNames[k];
}

// Row 0 holds the items with plain names, row 1 those with the URL prefix; a missing item is null.
// The pointers own nothing and are good as long as the model that holds the items.
struct TyaRuleMaster::KnownItems {
    const TyaRuleItem *items[2][kKnownCount] = {};
};

void TyaRuleMaster::FindKnownItems(const TyaRuleItem *(&known)[2][kKnownCount]) const
{
    static const QString kPrefixes[2] = {QString(), QStringLiteral("URL")};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < kKnownCount; ++k)
            known[p][k] = FRuleItemList->FindItemName(kPrefixes[p] + QString::fromUtf16(KnownItemName(KnownItem(k))));
}

void TyaRuleMaster::RebuildLookups()
{
    if (!FRuleItemList)
        FRuleItemList = CreateRuleItemList();
    // The shared table fits only while the list is still what the model gave. It is stored per
    // dynamic type, so rule masters of different classes, which may load different sections, do
    // not share one. A list changed since loading is searched on its own.
    if (ItemsAsLoaded()) {
        // The same for every page of this file and this kind of page: found
        // once, kept with the model (which owns the items).
        const std::shared_ptr<const KnownItems> known =
            FModel->DerivedFor<KnownItems>(typeid(*this), [this] {
                auto made = std::make_shared<KnownItems>();
                FindKnownItems(made->items);
                return std::shared_ptr<const KnownItems>(std::move(made));
            });
        std::copy(&known->items[0][0], &known->items[0][0] + 2 * kKnownCount, &FKnown[0][0]);
    } else {
        FindKnownItems(FKnown);
    }
    FElementEndRules.clear();
    if (FModel)
        FElementEndRules = FModel->ElementEndRules();
    // Noting the generation last tells FindKnownItem and FindElementEndRule that the tables match
    // the list; a different generation makes them rebuild first.
    FLookupGeneration = FRuleItemList->Generation();
}

QString TyaRuleMaster::KnownItemFullName(TyaRuleItemInfo *info, KnownItem k)
{
    static const QString kNames[2][kKnownCount] = {
        {QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("ItemStart"), QStringLiteral("ItemEnd"),
         QStringLiteral("ItemTextStart"), QStringLiteral("ItemTextEnd"), QStringLiteral("ItemTitleStart"),
         QStringLiteral("ItemTitleEnd"), QStringLiteral("ItemTitleEx"), QStringLiteral("ItemTitleCheck"),
         QStringLiteral("TextGetEnd"), QStringLiteral("ItemGetText"), QStringLiteral("OutputIndex"),
         QStringLiteral("OutputType")},
        {QStringLiteral("URLStart"), QStringLiteral("URLEnd"), QStringLiteral("URLItemStart"),
         QStringLiteral("URLItemEnd"), QStringLiteral("URLItemTextStart"), QStringLiteral("URLItemTextEnd"),
         QStringLiteral("URLItemTitleStart"), QStringLiteral("URLItemTitleEnd"), QStringLiteral("URLItemTitleEx"),
         QStringLiteral("URLItemTitleCheck"), QStringLiteral("URLTextGetEnd"), QStringLiteral("URLItemGetText"),
         QStringLiteral("URLOutputIndex"), QStringLiteral("URLOutputType")},
    };
    const QString &prefix = info ? info->CachedPrefix() : QString();
    if (prefix.isEmpty())
        return kNames[0][k];
    if (prefix == QLatin1String("URL"))
        return kNames[1][k];
    return prefix + QString::fromUtf16(KnownItemName(k));
}

const TyaRuleItem *TyaRuleMaster::FindKnownItem(TyaRuleItemInfo *info, KnownItem k)
{
    if (!FRuleItemList || FLookupGeneration != FRuleItemList->Generation())
        RebuildLookups();
    // Slots 0 and 1 are rows of FKnown, and a missing info uses row 0. A negative slot marks a
    // prefix without a row, which has to be searched by full name; info cannot be null there.
    const int slot = info ? info->PrefixSlot() : 0;
    if (slot >= 0)
        return FKnown[slot][k];
    return FRuleItemList->FindItemName(info->CachedPrefix() + QString::fromUtf16(KnownItemName(k)));
}

const TyaRuleItem *TyaRuleMaster::FindUsableItem(const QString &name)
{
    if (!FUseRule || !FRuleItemList)
        return nullptr;
    const TyaRuleItem *item = FRuleItemList->FindItemName(name);
    return item && !item->IsEmpty() ? item : nullptr;
}

const TyaElementEndRule *TyaRuleMaster::FindElementEndRule(QStringView tag)
{
    if (!FUseRule)
        return nullptr;
    if (!FRuleItemList || FLookupGeneration != FRuleItemList->Generation())
        RebuildLookups();
    for (const TyaElementEndRule &rule : FElementEndRules)
        if (QStringView(rule.tag).compare(tag, Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

// ------------------------------------------------------------ parameters

QStringView TyaRuleMaster::LookupView(const TyaParamRef &ref, bool withDefault, QString &scratch,
                                      TyaRuleItemInfo *info)
{
    // The answer can be a view into scratch, the reference's own text or parser data, so the
    // caller must keep scratch and ref alive and use the view before the parser moves on.
    // withDefault tells that a bare word names a parameter instead of standing for itself.
    if (FParser) {
        // Plain names are answered by id; only "%...%" forms may be widened
        // by page kinds.
        if (!ref.percent && withDefault) {
            QStringView out;
            return FParser->ParamById(ref.id, ref.name, out, scratch, info) ? out : QStringView();
        }
        return FParser->LookupParam(ref, withDefault, scratch, info);
    }
    // Without a parser nothing can be looked up. A bare ElementName asked for as a parameter gives
    // an empty view, while %ElementName% comes back unchanged.
    if (ref.percent || !withDefault)
        return ref.text;
    return QStringView();
}

QString TyaRuleMaster::ExpandRef(const TyaParamRef &ref, bool withDefault, TyaRuleItemInfo *info)
{
    QString scratch;
    const QStringView v = LookupView(ref, withDefault, scratch, info);
    // The view may point into scratch or into a parser field.
    if (v.data() == scratch.constData() && v.size() == scratch.size())
        return scratch;
    return v.toString();
}

QString TyaRuleMaster::Expand(const QString &text, TyaRuleItemInfo *info)
{
    return ExpandRef(TyaParamRef::make(text), false, info);
}

QString TyaRuleMaster::LookUp(const QString &text, TyaRuleItemInfo *info)
{
    return ExpandRef(TyaParamRef::make(text), true, info);
}

// ------------------------------------------------------------ evaluation

bool TyaRuleMaster::CheckRuleItem(const QString &name, bool &found, bool def, TyaRuleItemInfo *info)
{
    found = false;
    if (!FUseRule || !FRuleItemList)
        return false;
    return EvaluateItem(FRuleItemList->FindItemName(name), found, def, info, 0);
}

bool TyaRuleMaster::CheckItem(const TyaRuleItem *item, bool &found, bool def, TyaRuleItemInfo *info)
{
    return EvaluateItem(item, found, def, info, 0);
}

TyaEvalRecorder *TyaRuleMaster::Recorder() const
{
    return FParser ? FParser->EvalRecorder() : nullptr;
}

// An item gets its result from the first of three sources it has: a constant, a Value to look up,
// or its condition lines. found tells the caller whether the item existed with content, so that a
// false result can be told from no rule. def reaches the condition lines and plays no part in the
// other two.
bool TyaRuleMaster::EvaluateItem(const TyaRuleItem *item, bool &found, bool def, TyaRuleItemInfo *info,
                                 int depth)
{
    found = false;
    if (!FUseRule || !item)
        return false;
    TyaEvalRecorder *rec = Recorder();
    // ItemBegin and ItemEnd must stay paired on each way out below, because the recorder keeps the
    // items being evaluated as a stack.
    if (rec)
        rec->ItemBegin(item->ItemName(), depth);
    const TyaRuleItemInfo *machine = info ? info : (FParser ? FParser->ItemInfo() : nullptr);
    if (item->IsEmpty()) {
        if (rec)
            rec->ItemEnd(false, false, 0, machine);
        return false;
    }
    found = true;
    bool result;
    int lineCount = 1;
    if (item->ConstantValue() >= 0) {
        result = item->ConstantValue() == 1;
        if (rec) {
            TyaLineExplain line;
            line.LineKind = TyaLineExplain::Constant;
            line.Name = QStringLiteral("Value");
            line.Expected = line.Actual = QString::number(item->ConstantValue());
            line.Result = line.Running = result;
            rec->Line(std::move(line));
        }
    } else if (item->HasValue()) {
        QString scratch;
        const QStringView value = LookupView(item->ValueRef(), false, scratch, info);
        result = yReadRuleBool(value, false);
        if (rec) {
            TyaLineExplain line;
            line.LineKind = TyaLineExplain::Value;
            line.Name = QStringLiteral("Value");
            line.Expected = item->ValueRef().text;
            line.Actual = value.toString();
            line.Result = line.Running = result;
            rec->Line(std::move(line));
        }
    } else {
        result = CheckItemList(item->Conditions(), def, info, depth);
        if (rec) {
            lineCount = 0;
            for (const TyaConditionLine &line : item->Conditions())
                lineCount += line.kind != TyaConditionLine::Reserved;
        }
    }
    if (result && item->ItemListIndex() != -1) {
        // The counter tells how often this item's own result has been true so far, and the item
        // fires when that number equals ItemListIndex. With ItemListIndex=2 the matches at counts
        // 0 and 1 fail, the third fires and the fourth fails again. The folded name is the key, so
        // spellings that differ in case share one count.
        int &counter = FItemIndexCounters[item->FoldedName()];
        if (counter != item->ItemListIndex())
            result = false;
        if (rec) {
            TyaLineExplain line;
            line.Name = QStringLiteral("ItemListIndex");
            line.Expected = QString::number(item->ItemListIndex());
            line.Actual = QString::number(counter);
            line.Result = line.Running = result;
            rec->Line(std::move(line));
            ++lineCount;
        }
        ++counter;
    }
    if (rec)
        rec->ItemEnd(true, result, lineCount, machine);
    return result;
}

// Lines are joined strictly from left to right, with no precedence between Or and And. For A, Or
// B, And C with A true and B and C false, the running result is true, true, false, where ordinary
// precedence would give true.
bool TyaRuleMaster::CheckItemList(const std::vector<TyaConditionLine> &lines, bool def, TyaRuleItemInfo *info,
                                  int depth)
{
    TyaEvalRecorder *rec = Recorder();
    bool result = def;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TyaConditionLine &line = lines[i];
        bool v = false;
        bool o = false;
        // Built only for a recorder: the match loop pays nothing otherwise.
        std::optional<TyaLineExplain> explained;
        if (rec)
            explained.emplace();
        switch (line.kind) {
        case TyaConditionLine::Reserved:
            continue; // keeps its position
        case TyaConditionLine::NoName:
            if (explained)
                explained->LineKind = TyaLineExplain::NoName;
            break;
        case TyaConditionLine::SubItem: {
            // An item that names itself is evaluated at depths 0 to 32; at 32 the reference is
            // left false and the nesting unwinds, which bounds the recursion for circular rules.
            if (depth < kMaxSubItemDepth) {
                bool found;
                v = EvaluateItem(FRuleItemList->FindItemName(line.subName), found, def, info, depth + 1);
            }
            // The join of a sub-item comes from that item's own section. A negative subOr means it
            // was not settled beforehand, so Or is read from the file now, with true as its
            // default.
            o = line.subOr >= 0 ? line.subOr != 0 : RuleIni()->readBool(line.subName, u"Or", true);
            if (explained) {
                explained->LineKind = TyaLineExplain::SubItem;
                explained->Name = line.subName;
            }
            break;
        }
        case TyaConditionLine::Compare:
            v = CompareLine(line, info, explained ? &*explained : nullptr);
            o = line.orJoin;
            break;
        }
        if (i == 0)
            result = v;
        else
            result = o ? (result || v) : (result && v);
        if (explained) {
            explained->Result = v;
            explained->OrJoin = o && i > 0;
            explained->Running = result;
            rec->Line(std::move(*explained));
        }
        // Evaluation does not end merely because the result looks settled: without a stop mark
        // later sub-items still run, and running them can move their ItemListIndex counters.
        if (result ? line.stopIfTrue : line.stopIfFalse)
            break;
    }
    return result;
}

bool TyaRuleMaster::CompareLine(const TyaConditionLine &line, TyaRuleItemInfo *info, TyaLineExplain *explain)
{
    QString actualScratch;
    // The left side names a parameter, hence withDefault. The right side is literal text unless it
    // has the percent form, which is looked up with a scratch of its own so that it cannot
    // overwrite the actual value.
    QStringView actual = LookupView(line.param, true, actualScratch, info);
    QString expectedScratch;
    QStringView expected = line.expected.percent ? LookupView(line.expected, false, expectedScratch, info)
                                                 : QStringView(line.expectedText);
    if (!line.keepBlanks) {
        actual = yTrimBlanks(actual);
        expected = yTrimBlanks(expected);
    }
    // The != flips the outcome when negation is asked for. Home against " home " without regard to
    // case is equal after trimming, so the plain line holds and the negated one gives true !=
    // true, which is false.
    const bool result = compareTexts(actual, expected, line.comparison) != line.negate;
    if (explain) {
        explain->LineKind = TyaLineExplain::Compare;
        explain->Name = line.param.name;
        explain->Actual = actual.toString();
        explain->Expected = expected.toString();
        explain->Comparison = line.comparison;
        explain->Negate = line.negate;
    }
    return result;
}

// ------------------------------------------------------------ region flags

bool TyaRuleMaster::HandleRegion(TyaRuleItemInfo *info, KnownItem k, bool current,
                                 void (TyaRuleItemInfo::*setter)(bool))
{
    // The return value says that the flag is set or that the item exists, not that it fired; the
    // flag itself is in info. A flag already set skips the evaluation, so the item's ItemListIndex
    // count stands still, and nothing here clears the flag again.
    if (current)
        return true;
    bool found = false;
    const bool result = EvaluateItem(FindKnownItem(info, k), found, false, info, 0);
    if (found && result) {
        (info->*setter)(true);
        if (FParser)
            FParser->DebugDump(KnownItemFullName(info, k));
    }
    return found;
}

bool TyaRuleMaster::HandleContentStart(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kStart, info->ContentStart(), &TyaRuleItemInfo::SetContentStart);
}

bool TyaRuleMaster::HandleContentEnd(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kEnd, info->ContentEnd(), &TyaRuleItemInfo::SetContentEnd);
}

bool TyaRuleMaster::HandleItemStart(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kItemStart, info->ItemStart(), &TyaRuleItemInfo::SetItemStart);
}

bool TyaRuleMaster::HandleItemEnd(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kItemEnd, info->ItemEnd(), &TyaRuleItemInfo::SetItemEnd);
}

bool TyaRuleMaster::HandleItemTextStart(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kItemTextStart, info->ItemTextStart(), &TyaRuleItemInfo::SetItemTextStart);
}

bool TyaRuleMaster::HandleItemTextEnd(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kItemTextEnd, info->ItemTextEnd(), &TyaRuleItemInfo::SetItemTextEnd);
}

bool TyaRuleMaster::HandleItemTitleStart(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kItemTitleStart, info->ItemTitleStart(), &TyaRuleItemInfo::SetItemTitleStart);
}

bool TyaRuleMaster::HandleItemTitleEnd(TyaRuleItemInfo *info)
{
    return HandleRegion(info, kItemTitleEnd, info->ItemTitleEnd(), &TyaRuleItemInfo::SetItemTitleEnd);
}

QString TyaRuleMaster::HandleItemGetText(TyaRuleItemInfo *info)
{
    const TyaRuleItem *item = FUseRule ? FindKnownItem(info, kItemGetText) : nullptr;
    // Only a Value can redirect the text; an item of condition lines, or none, leaves the parser's
    // current text.
    if (item && item->HasValue())
        return ExpandRef(item->ValueRef(), true, info);
    return FParser ? FParser->CurText() : QString();
}

bool TyaRuleMaster::HandleOutputValue(TyaRuleItemInfo *info, KnownItem k, void (TyaRuleItemInfo::*setter)(int))
{
    const TyaRuleItem *item = FUseRule ? FindKnownItem(info, k) : nullptr;
    // A missing or empty item leaves the setting untouched, while a value that is not a number
    // sets -1, the same as the unset state in TyaMachineState.
    if (!item || item->IsEmpty())
        return false;
    QString scratch;
    (info->*setter)(yReadRuleInt(LookupView(item->ValueRef(), false, scratch, info), -1));
    return true;
}

bool TyaRuleMaster::HandleOutputIndex(TyaRuleItemInfo *info)
{
    return HandleOutputValue(info, kOutputIndex, &TyaRuleItemInfo::SetOutputIndex);
}

bool TyaRuleMaster::HandleOutputType(TyaRuleItemInfo *info)
{
    return HandleOutputValue(info, kOutputType, &TyaRuleItemInfo::SetOutputType);
}

bool TyaRuleMaster::HandleItemTitleEx(TyaRuleItemInfo *info)
{
    bool found = false;
    const bool r = EvaluateItem(FindKnownItem(info, kItemTitleEx), found, false, info, 0);
    // Both outcomes are written, unlike the region flags, so a later evaluation can turn this off
    // again; without an item the flag keeps its value.
    if (found)
        info->SetItemTitleEx(r);
    return found;
}

bool TyaRuleMaster::HandleItemTitleCheck(TyaRuleItemInfo *info)
{
    bool found = false;
    const bool r = EvaluateItem(FindKnownItem(info, kItemTitleCheck), found, false, info, 0);
    if (found)
        info->SetItemTitleCheck(r);
    return found;
}

bool TyaRuleMaster::HandleTextGetEnd(TyaRuleItemInfo *info)
{
    bool found = false;
    const bool r = EvaluateItem(FindKnownItem(info, kTextGetEnd), found, false, info, 0);
    if (found && r)
        info->SetTextGetEnd(true);
    return found;
}

// ------------------------------------------------------------ parser options

TyaParserOptions TyaRuleMaster::ReadParserOptions()
{
    TyaParserOptions options;
    HandleTextSepStr(options);
    HandleTextDequoted(options);
    HandleSuppersSepStr(options);
    HandleSupperMode(options);
    HandleSuppers(options);
    HandleBannedStr(options);
    HandleEmptyElement(options);
    HandleLimitedCount(options);
    return options;
}

bool TyaRuleMaster::HandleTextSepStr(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("TextSepStr"));
    if (item)
        options.TextSepStr = ExpandRef(item->ValueRef(), false);
    return item;
}

bool TyaRuleMaster::HandleTextDequoted(TyaParserOptions &options)
{
    bool found = false;
    const bool r = CheckRuleItem(QStringLiteral("TextDequoted"), found, false);
    if (found)
        options.TextDequoted = r;
    return found;
}

bool TyaRuleMaster::HandleSupperMode(TyaParserOptions &options)
{
    bool found = false;
    const bool r = CheckRuleItem(QStringLiteral("SupperMode"), found, false);
    if (found)
        options.SupperMode = r;
    return found;
}

bool TyaRuleMaster::HandleEmptyElement(TyaParserOptions &options)
{
    bool found = false;
    const bool r = CheckRuleItem(QStringLiteral("EmptyElement"), found, false);
    if (found)
        options.EmptyElement = r;
    return found;
}

bool TyaRuleMaster::HandleSuppers(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("Suppers"));
    if (item)
        options.Suppers = ExpandRef(item->ValueRef(), false);
    return item;
}

bool TyaRuleMaster::HandleBannedStr(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("BannedStr"));
    if (item)
        options.BannedStr = ExpandRef(item->ValueRef(), false);
    return item;
}

bool TyaRuleMaster::HandleItemText(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("ItemText"));
    // withDefault lets a bare parameter name stand here. What it yields becomes the template that
    // the post-processor expands once more for each item.
    if (item)
        options.ItemText = ExpandRef(item->ValueRef(), true);
    return item;
}

bool TyaRuleMaster::HandleItemTitle(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("ItemTitle"));
    if (item)
        options.ItemTitle = ExpandRef(item->ValueRef(), true);
    return item;
}

bool TyaRuleMaster::HandleItemDate()
{
    // Presence alone switches the date on; what the item contains is not read.
    return FindUsableItem(QStringLiteral("ItemDate"));
}

bool TyaRuleMaster::HandleItemTime()
{
    return FindUsableItem(QStringLiteral("ItemTime"));
}

bool TyaRuleMaster::HandleSuppersSepStr(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("SuppersSepStr"));
    if (!item)
        return false;
    options.SuppersSepStrFound = true;
    const QString v = ExpandRef(item->ValueRef(), true);
    // The separator is a single character, so a value of || gives |. An empty value leaves it
    // unset although the item counts as found.
    if (!v.isEmpty())
        options.SuppersSepStr = v.front();
    return true;
}

bool TyaRuleMaster::HandleLimitedCount(TyaParserOptions &options)
{
    const TyaRuleItem *item = FindUsableItem(QStringLiteral("LimitedCount"));
    if (item)
        options.LimitedCount = yReadRuleInt(ExpandRef(item->ValueRef(), false), -1);
    return item;
}

// ------------------------------------------------------------ direct reads

int TyaRuleMaster::HandleGetIntValue(const QString &section, const QString &key, int def)
{
    if (!FUseRule)
        return def;
    return RuleIni()->readInteger(section, key, def);
}

QString TyaRuleMaster::HandleGetStrValue(const QString &section, const QString &key, const QString &def)
{
    if (!FUseRule)
        return def;
    return RuleIni()->readString(section, key, def);
}

void TyaRuleMaster::HandleGetRuleItemList(const QString &section, QStringList &list)
{
    list.clear();
    if (!FUseRule)
        return;
    const std::shared_ptr<const TyaIniFile> ini = RuleIni();
    // A list file named by @File replaces the section's own lines completely once it is read. If
    // it cannot be resolved or read, the own lines below serve instead and a warning is logged.
    const QString file = ini->readString(section, u"@File");
    if (!file.isEmpty()) {
        QString why;
        const QString path = yResolveListFile(FRuleFile, file, why);
        TyaDecodedText decoded;
        if (!path.isEmpty() && yReadTextFile(path, decoded)) {
            list = ySplitLines(decoded.text);
            // A line break at the end of the file can leave one empty entry, which would then
            // stand as a line of the list: a, b and a final break become a and b.
            if (!list.isEmpty() && list.last().isEmpty())
                list.removeLast();
            return;
        }
        if (why.isEmpty())
            why = QStringLiteral("List file cannot be read: ") + path;
        warnOnce(FRuleFile + QLatin1Char('|') + section,
                 why + QStringLiteral(" (") + yGetFolderName(FRuleFile) + QLatin1Char('/') +
                     QFileInfo(FRuleFile).fileName() + QStringLiteral(" [") + section +
                     QStringLiteral("]); the section's own lines are used"));
    }
    const QStringList lines = ini->sectionValues(section);
    for (qsizetype i = 0; i < lines.size(); ++i)
        list.append(yListValueAt(lines, int(i)));
}

bool TyaRuleMaster::ReadCustomItems(QStringList &list)
{
    list.clear();
    if (!FUseRule)
        return false;
    const std::shared_ptr<const TyaIniFile> ini = RuleIni();
    if (!ini->sectionExists(u"CustomItems"))
        return false;
    list = ini->sectionValues(u"CustomItems");
    return true;
}

bool TyaRuleMaster::SectionExists(const QString &name)
{
    return FUseRule && RuleIni()->sectionExists(name);
}

QString TyaRuleMaster::ReadItemName(const QString &section)
{
    return HandleGetStrValue(section, QStringLiteral("Name"), QString());
}

bool TyaRuleMaster::ReadElementEndValue(const QString &section, TyaRuleItemInfo *info)
{
    TyaElementEndRule rule;
    rule.check = TyaParamRef::make(HandleGetStrValue(section, QStringLiteral("Check"), QString()));
    rule.value = HandleGetStrValue(section, QStringLiteral("Value"), QString());
    return ElementEndValue(rule, info);
}

bool TyaRuleMaster::ElementEndValue(const TyaElementEndRule &rule, TyaRuleItemInfo *info)
{
    // The two defaults differ: a missing or unreadable Check lets the rule go on to its Value,
    // while a missing or unreadable Value gives false. Check is looked up through the parser;
    // Value is read as written.
    if (!rule.check.text.isEmpty()) {
        QString scratch;
        if (!yReadRuleBool(LookupView(rule.check, false, scratch, info), true))
            return false;
    }
    return yReadRuleBool(rule.value, false);
}

// ------------------------------------------------------------ value operations

QString TyaRuleMaster::FetchPage(const QString &url)
{
    // One way pages are fetched: the parser's, with the step's options and
    // whatever limits the run sets on it.
    if (FParser)
        return FParser->FetchPage(url);
    return yGetHtml(url, FUseCookie, FUseReferer, FRetryCount, true, true);
}

// The value keys of a rule file's sections, read once for all its pages.
struct TyaRuleMaster::SharedValueKeys {
    // Parsers on several threads can share one model, so the hash is guarded; both members are
    // mutable because the model hands the object out as const.
    mutable std::mutex lock;
    mutable QHash<QString, TyaValueOpKeys> keys;
};

// Keys are looked for in this object's own hash first, without a lock, then in the table shared
// through the model, from which they are copied. Treat the reference as good until the next call,
// which may grow the hash or overwrite FUncachedKeys.
const TyaValueOpKeys &TyaRuleMaster::ValueKeys(const QString &itemName)
{
    if (FModel) {
        auto it = FValueKeys.constFind(itemName);
        if (it != FValueKeys.constEnd())
            return *it;
        if (FUseRule) {
            const std::shared_ptr<const SharedValueKeys> shared =
                FModel->Derived<SharedValueKeys>([] { return std::make_shared<const SharedValueKeys>(); });
            std::lock_guard<std::mutex> lock(shared->lock);
            // The section is read while the lock is held, so threads asking for the same name read
            // it once and the later ones find it.
            auto known = shared->keys.constFind(itemName);
            if (known == shared->keys.constEnd())
                known = shared->keys.insert(itemName, TyaValueOpKeys::read(*FModel->Ini(), itemName));
            return *FValueKeys.insert(itemName, *known);
        }
    }
    // Without a model the keys are read anew on each call and not cached by name. With a model but
    // no usable rule, empty keys are stored.
    TyaValueOpKeys k;
    if (FUseRule)
        k = TyaValueOpKeys::read(*RuleIni(), itemName);
    if (!FModel) {
        FUncachedKeys = std::move(k);
        return FUncachedKeys;
    }
    return *FValueKeys.insert(itemName, std::move(k));
}

QString TyaRuleMaster::HandleGetTextValue(const QString &text, const QString &itemName)
{
    QString result = text;
    if (!FUseRule)
        return result;
    const TyaValueOpKeys &keys = ValueKeys(itemName);
    const QString &v = keys.getText;
    // P and a number asks for a part: P3 calls yPartOperation with 3. Another value beginning with
    // P, such as Px, leaves the text as it is, because the later branches are not reached.
    if (v.startsWith(u'P') || v.startsWith(u'p')) {
        int n;
        if (yTryReadRuleInt(QStringView(v).sliced(1), n))
            result = yPartOperation(n, text);
    } else if (v.compare(QLatin1String("GetHtml"), Qt::CaseInsensitive) == 0) {
        result = FetchPage(text);
    } else if (v.compare(QLatin1String("GeSize"), Qt::CaseInsensitive) == 0) {
        result = yFormatKilobytes(yURLGetSize(text, FUseCookie, FUseReferer));
    } else if (!v.isEmpty()) {
        result = yGetTextOperation(
            keys.getTextFields, text, [this](const QString &t) { return Expand(t); },
            [this](const QString &url) { return FetchPage(url); });
    }
    // The default also steps in when the text was empty to begin with and no operation filled it,
    // or when an operation or fetch came back with nothing.
    if (result.isEmpty())
        result = HandleGetDefaultTextValue(itemName);
    return result;
}

QString TyaRuleMaster::HandleGetDefaultTextValue(const QString &itemName)
{
    if (!FUseRule)
        return QString();
    return ValueKeys(itemName).defaultValue;
}

QString TyaRuleMaster::HandleGetTextProcValue(const QString &text, const QString &itemName)
{
    QString result = text;
    if (!FUseRule)
        return result;
    QString out;
    const TyaProcText &proc = ValueKeys(itemName).getTextProc;
    const bool ran = proc.runValue(text, out);
    if (ran)
        result = out;
    NotePluginCall(proc, ran);
    return result;
}

void TyaRuleMaster::NotePluginCall(const TyaProcText &proc, bool ran)
{
    // A failed call counts as a missing plug-in only if the rule names one and its file is absent.
    // The notices hold a set, so repeated calls add the name once.
    if (!ran && proc.withPlugin && FParser && yPluginFileMissing(proc.plugin))
        FParser->Notices().MissingPlugins.insert(proc.plugin);
}

bool TyaRuleMaster::GetCheckTextProcResult(const QString &value, const QString &procText, bool &handled)
{
    const TyaProcText proc = TyaProcText::parse(procText);
    const bool result = proc.runCheck(value, handled);
    NotePluginCall(proc, handled);
    return result;
}

bool TyaRuleMaster::HandleCheckTextProcValue(const QString &itemName, bool &handled)
{
    handled = false;
    if (!FUseRule)
        return true;
    const TyaValueOpKeys &keys = ValueKeys(itemName);
    // With no value or no procedure there is nothing to check: the item passes with handled false.
    if (keys.checkValue.isEmpty() || keys.checkTextProc.text.isEmpty())
        return true;
    const QString v = ExpandRef(keys.checkValueRef, true);
    // A blank value is turned down without running the check, and handled is set to mark the
    // refusal as a verdict.
    if (yIsBlank(v)) {
        handled = true;
        return false;
    }
    const bool result = keys.checkTextProc.runCheck(v, handled);
    NotePluginCall(keys.checkTextProc, handled);
    return result;
}

bool TyaRuleMaster::HandleCheckTextUnique(const QString &text, const QString &itemName, bool &handled)
{
    handled = false;
    if (!FUseRule || !ValueKeys(itemName).unique)
        return true;
    handled = true;
    // Trimming and case folding make " Home " and HOME one key. The first text in calling order
    // passes, and equal ones after it are refused.
    const QString key = yTrimBlanks(text).toString().toCaseFolded();
    if (FUniqueTexts.contains(key))
        return false;
    FUniqueTexts.insert(key);
    return true;
}

QString TyaRuleMaster::ResolveValueListName(const QString &text, const QString &itemText, const QString &itemName)
{
    // The placeholders are replaced only as a whole field; x%ItemName% stays as written and is
    // used as a literal name.
    if (text.compare(QLatin1String("%ItemValue%"), Qt::CaseInsensitive) == 0)
        return itemText;
    if (text.compare(QLatin1String("%ItemName%"), Qt::CaseInsensitive) == 0)
        return itemName;
    return text;
}

// The list text has up to three comma-separated fields: section, key and the word Auto. With
// Cities,%ItemName%,Auto and the item name Paris, the key Paris is looked up in section Cities of
// the ValueList.ini beside the rule file. text changes only on success.
bool TyaRuleMaster::ApplyValueList(const QString &valueListText, const QString &itemText, const QString &itemName,
                                   QString &text)
{
    const QString listText = yTrimBlanks(valueListText).toString();
    if (!FUseRule || listText.isEmpty())
        return false;
    const QString file = yResolvePathIgnoringCase(folderOf(FRuleFile) + QStringLiteral("/ValueList.ini"));
    QStringList fields;
    yExtractFields(QStringLiteral(","), QString(), listText, true, &fields);
    const auto field = [&](int i) { return i < fields.size() ? yTrimBlanks(fields[i]).toString() : QString(); };
    const QString section = ResolveValueListName(field(0), itemText, itemName);
    const QString key = ResolveValueListName(field(1), itemText, itemName);
    const bool autoCount = field(2).compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0;
    QString value;
    if (!yReadValueList(file, section, key, autoCount, value))
        return false;
    text = value;
    return true;
}

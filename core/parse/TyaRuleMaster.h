#pragma once
// The rule model a page parser consults: the step's options from the rule
// set file, the rule items of the step's rule file, their evaluation at the
// current token (conditions, sub-items, ItemListIndex), the region flags of
// the item machine, the parser options and the value operations (GetText,
// GetTextProc, DefaultValue, CheckValue/CheckTextProc, Unique, value lists).
//
// The rule file is taken from the shared model cache at every Init (once per
// page): a changed file is seen at the next page, an unchanged one is not
// split again. Direct key reads during the page use the same snapshot.
// One rule master belongs to one parser and one thread.

#include "core/parse/TyaParserOptions.h"
#include "core/rules/TyaElementEndRule.h"
#include "core/rules/TyaParamRef.h"
#include "core/rules/TyaRuleFileModel.h"
#include "core/rules/TyaRuleItemList.h"
#include "core/rules/TyaValueOpKeys.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TyaCustomResultParser;
class TyaEvalRecorder;
class TyaRuleItemInfo;
struct TyaLineExplain;

class TyaRuleMaster
{
public:
    explicit TyaRuleMaster(TyaCustomResultParser *parser);
    virtual ~TyaRuleMaster();
    TyaRuleMaster(const TyaRuleMaster &) = delete;
    TyaRuleMaster &operator=(const TyaRuleMaster &) = delete;

    // -- overridable operations, in the order page kinds rely on
    // UseRule := the rule file is set and exists.
    virtual bool CheckRuleFile();
    // Looks the rule file up in the rule set file and sets it.
    virtual void UpdateRuleFile();
    // UseRule and the step options of the rule set file.
    virtual void ReadRuleOptions();
    virtual std::unique_ptr<TyaRuleItemList> CreateRuleItemList();
    virtual void LoadRuleItems();
    virtual void AfterLoadRuleItems();
    virtual bool IsRuleItemSection(const QString &section);
    // The model's items that are rule items (IsRuleItemSection), sorted.
    virtual std::vector<std::shared_ptr<const TyaRuleItem>> RuleItemsOf(const TyaRuleFileModel &model);
    // The finished results are URLs to be made absolute.
    virtual bool GetUrlResults();
    // Rule item "Disabled" has a Value that reads as true.
    virtual bool GetDisabled();

    // Region flags: evaluate P+name unless the flag is already set; set it
    // when the item holds. Answer whether the item was found.
    virtual bool HandleContentStart(TyaRuleItemInfo *info);
    virtual bool HandleContentEnd(TyaRuleItemInfo *info);
    virtual bool HandleItemStart(TyaRuleItemInfo *info);
    virtual bool HandleItemEnd(TyaRuleItemInfo *info);
    virtual bool HandleItemTextStart(TyaRuleItemInfo *info);
    virtual bool HandleItemTextEnd(TyaRuleItemInfo *info);
    virtual bool HandleItemTitleStart(TyaRuleItemInfo *info);
    virtual bool HandleItemTitleEnd(TyaRuleItemInfo *info);
    // The P"ItemGetText" Value looked up, or the parser's current text.
    virtual QString HandleItemGetText(TyaRuleItemInfo *info);
    virtual bool HandleOutputIndex(TyaRuleItemInfo *info);
    virtual bool HandleOutputType(TyaRuleItemInfo *info);
    virtual bool HandleItemTitleEx(TyaRuleItemInfo *info);
    virtual bool HandleItemTitleCheck(TyaRuleItemInfo *info);
    virtual bool HandleTextGetEnd(TyaRuleItemInfo *info);
    // Parser options: each reads its rule item into options and answers
    // whether the rule names it.
    virtual bool HandleTextSepStr(TyaParserOptions &options);
    virtual bool HandleTextDequoted(TyaParserOptions &options);
    virtual bool HandleSupperMode(TyaParserOptions &options);
    virtual bool HandleEmptyElement(TyaParserOptions &options);
    virtual bool HandleSuppers(TyaParserOptions &options);
    virtual bool HandleBannedStr(TyaParserOptions &options);
    virtual bool HandleItemText(TyaParserOptions &options);
    virtual bool HandleItemTitle(TyaParserOptions &options);
    virtual bool HandleItemDate();
    virtual bool HandleItemTime();
    virtual bool HandleSuppersSepStr(TyaParserOptions &options);
    virtual bool HandleLimitedCount(TyaParserOptions &options);
    // The options of the page, read before it: every Handle above but the
    // item templates, dates and times.
    TyaParserOptions ReadParserOptions();
    // Step options from the rule set file, section <RuleName>.
    virtual bool ReadUseCookie();
    virtual bool ReadUseReferer();
    virtual bool ReadUseRedirects();
    virtual bool ReadUseHead();
    virtual bool ReadWriteToFile();
    virtual int ReadRetryCount();
    virtual bool ReadUseDecode();
    // Value operations.
    virtual QString HandleGetTextValue(const QString &text, const QString &itemName);
    virtual QString HandleGetDefaultTextValue(const QString &itemName);
    virtual QString HandleGetTextProcValue(const QString &text, const QString &itemName);
    virtual bool HandleCheckTextProcValue(const QString &itemName, bool &handled);
    // Plain reads from the rule file; the default when the rule is not in use.
    virtual int HandleGetIntValue(const QString &section, const QString &key, int def);
    virtual QString HandleGetStrValue(const QString &section, const QString &key, const QString &def);

    // -- the rest of the interface
    void SetTopRule(const QString &path);
    void SetRuleName(const QString &name);
    void SetRuleFile(const QString &path);
    const QString &TopRule() const { return FTopRule; }
    const QString &RuleName() const { return FRuleName; }
    const QString &RuleFile() const { return FRuleFile; }
    bool UseRule() const { return FUseRule; }
    bool UseCookie() const { return FUseCookie; }
    bool UseReferer() const { return FUseReferer; }
    bool UseHead() const { return FUseHead; }
    bool UseRedirects() const { return FUseRedirects; }
    bool UseDecode() const { return FUseDecode; }
    bool WriteToFile() const { return FWriteToFile; }
    int RetryCount() const { return FRetryCount; }
    // [Options] StandardLinks of the rule set: links are resolved as
    // browsers do instead of the packages' traditional joining.
    bool StandardLinks() const { return FStandardLinks; }
    // [Options] DecodeEntities of the rule set: character references in
    // extracted values are decoded after matching.
    bool DecodeEntities() const { return FDecodeEntities; }
    TyaCustomResultParser *Parser() const { return FParser; }
    TyaRuleItemList *RuleItems() const { return FRuleItemList.get(); }
    // The rule items are still the model's as LoadRuleItems took them, so
    // look-ups in them are the same for every page of the same file.
    bool ItemsAsLoaded() const
    {
        return FModel && FRuleItemList && FRuleItemList->Generation() == FLoadedGeneration;
    }
    const std::shared_ptr<const TyaRuleFileModel> &Model() const { return FModel; }

    // LoadRuleItems, then the after-load hook. Before each page.
    void Init();

    // Evaluates one rule item at the current token (info: whose flags the
    // parameters mean; none for the parser's own machine).
    bool CheckRuleItem(const QString &name, bool &found, bool def, TyaRuleItemInfo *info = nullptr);
    bool CheckItem(const TyaRuleItem *item, bool &found, bool def, TyaRuleItemInfo *info = nullptr);

    // The lines of a list section: the lines of its "@File" when that names
    // an existing file, else the values of its keys in order.
    void HandleGetRuleItemList(const QString &section, QStringList &list);
    // The key=value lines of section "CustomItems" when it exists.
    bool ReadCustomItems(QStringList &list);
    bool SectionExists(const QString &name);
    QString ReadItemName(const QString &section);
    // The Boolean an "ElementEnd-<tag>" section sets its flag to.
    bool ReadElementEndValue(const QString &section, TyaRuleItemInfo *info);
    // The end-tag section of a tag, or nothing (tag compared ignoring case).
    const TyaElementEndRule *FindElementEndRule(QStringView tag);
    bool ElementEndValue(const TyaElementEndRule &rule, TyaRuleItemInfo *info);

    bool GetCheckTextProcResult(const QString &value, const QString &procText, bool &handled);
    bool HandleCheckTextUnique(const QString &text, const QString &itemName, bool &handled);
    // Value list of an item page field: "<section>,<key>[,Auto]" read from
    // "ValueList.ini" beside the rule file; itemText/itemName stand for
    // "%ItemValue%"/"%ItemName%". Answers whether the file exists.
    bool ApplyValueList(const QString &valueListText, const QString &itemText, const QString &itemName,
                        QString &text);
    static QString ResolveValueListName(const QString &text, const QString &itemText, const QString &itemName);

    // A rule text expanded ("%Name%" -> parameter) or looked up.
    QString Expand(const QString &text, TyaRuleItemInfo *info = nullptr);
    QString LookUp(const QString &text, TyaRuleItemInfo *info = nullptr);
    QString ExpandRef(const TyaParamRef &ref, bool withDefault, TyaRuleItemInfo *info = nullptr);

    // The rule file as read for this page (or now, before the first page).
    std::shared_ptr<const TyaIniFile> RuleIni();

protected:
    // Rule items every token asks for, found once per page.
    enum KnownItem {
        kStart, kEnd, kItemStart, kItemEnd, kItemTextStart, kItemTextEnd, kItemTitleStart,
        kItemTitleEnd, kItemTitleEx, kItemTitleCheck, kTextGetEnd, kItemGetText, kOutputIndex,
        kOutputType, kKnownCount
    };
    static const char16_t *KnownItemName(KnownItem k);
    // Prefix + name, as the debug dump shows it.
    static QString KnownItemFullName(TyaRuleItemInfo *info, KnownItem k);
    const TyaRuleItem *FindKnownItem(TyaRuleItemInfo *info, KnownItem k);
    // The item when the rule is in use and the item has lines.
    const TyaRuleItem *FindUsableItem(const QString &name);
    bool HandleRegion(TyaRuleItemInfo *info, KnownItem k, bool current, void (TyaRuleItemInfo::*setter)(bool));
    bool HandleOutputValue(TyaRuleItemInfo *info, KnownItem k, void (TyaRuleItemInfo::*setter)(int));
    bool CheckItemList(const std::vector<TyaConditionLine> &lines, bool def, TyaRuleItemInfo *info, int depth);
    bool EvaluateItem(const TyaRuleItem *item, bool &found, bool def, TyaRuleItemInfo *info, int depth);
    bool CompareLine(const TyaConditionLine &line, TyaRuleItemInfo *info, TyaLineExplain *explain = nullptr);
    // The parser's recorder, when one is attached.
    TyaEvalRecorder *Recorder() const;
    QStringView LookupView(const TyaParamRef &ref, bool withDefault, QString &scratch, TyaRuleItemInfo *info);
    void RebuildLookups();
    QString FetchPage(const QString &url);
    const TyaValueOpKeys &ValueKeys(const QString &itemName);
    // A plug-in procedure that did not run because its library is missing
    // is told to the parser's run (once per name there).
    void NotePluginCall(const TyaProcText &proc, bool ran);

    bool FUseRule = false;
    QString FRuleFile;
    QString FRuleName;
    QString FTopRule;
    QHash<QString, int> FItemIndexCounters;  // folded item name -> true evaluations so far
    QSet<QString> FUniqueTexts;              // folded texts seen by Unique
    bool FUseCookie = true;
    bool FUseReferer = true;
    bool FWriteToFile = true;
    int FRetryCount = 3;
    TyaCustomResultParser *FParser = nullptr; // not owned
    std::unique_ptr<TyaRuleItemList> FRuleItemList;
    bool FUseHead = true;
    bool FUseDecode = false;
    bool FUseRedirects = true;
    bool FStandardLinks = false;
    bool FDecodeEntities = false;

    std::shared_ptr<const TyaRuleFileModel> FModel; // the page's snapshot
    struct SharedValueKeys;
    QHash<QString, TyaValueOpKeys> FValueKeys;       // of FModel
    TyaValueOpKeys FUncachedKeys;                    // read before the first page
    quint64 FLookupGeneration = ~quint64(0);
    quint64 FLoadedGeneration = ~quint64(0);
    // The rule set file while ReadRuleOptions reads the step's options.
    std::shared_ptr<const TyaIniFile> FOptionsIni;
    bool ReadStepBool(QStringView key, bool def) const;          // of the list as loaded from FModel
    struct KnownItems;
    // Fills known from the list now.
    void FindKnownItems(const TyaRuleItem *(&known)[2][kKnownCount]) const;
    const TyaRuleItem *FKnown[2][kKnownCount] = {};
    std::vector<TyaElementEndRule> FElementEndRules;
};

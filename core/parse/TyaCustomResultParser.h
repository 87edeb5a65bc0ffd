#pragma once
// The plain result parser and base of the page kinds: at every text token it
// drives the item machine whose transitions are the rule items of the step
// (content region, result items, their text and title regions) and collects
// the texts and titles of the result items; after the page,
// TyaResultPostProcessor applies the value operations, checks, limits and
// extra items of the rule (PostProcess).
//
// Parameters: a rule asks for the parser's state by name (ElementName,
// Text, ItemStart, ...). Rule texts are taken apart once (TyaParamRef) and
// answered by id through ParamById; page kinds that add parameters override
// ParamById (their names arrive as ypUnknown) and, for extra "%...%" forms,
// LookupParam.

#include "core/base/yDebugLog.h"
#include "core/parse/TyaCustomHtmlParser.h"
#include "core/parse/TyaPageNotices.h"
#include "core/parse/TyaRenderContext.h"
#include "core/rules/TyaParamRef.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class TyaRuleItemInfo;
class TyaRuleMaster;
class TyaStringItem;
class TyaStringList;

class TyaCustomResultParser : public TyaCustomHtmlParser
{
public:
    explicit TyaCustomResultParser(const TyaStringItem *item = nullptr);
    ~TyaCustomResultParser() override;

    // -- overridable operations, in the order page kinds rely on
    // Sets the region flag called name (P+"Start", P+"ItemEnd", ...).
    virtual void SetFlagByName(const QString &name, bool value, TyaRuleItemInfo *info);
    // The item machine for one text token.
    virtual void ProcessText(QStringView text, TyaRuleItemInfo *info);
    virtual void AfterContentStartHook(TyaRuleItemInfo *info);
    virtual void AfterTokenHook(TyaRuleItemInfo *info);
    virtual void BeforeTokenHook(TyaRuleItemInfo *info);
    // The results survive Reset (item pages).
    virtual bool KeepResults();
    virtual std::unique_ptr<TyaRuleMaster> CreateRuleMaster();
    virtual std::unique_ptr<TyaStringList> CreateResultList();
    virtual void AddItemText(const QString &text, TyaRuleItemInfo *info);
    virtual bool VerifyText(const QString &text, TyaRuleItemInfo *info);
    virtual void AddSupperText(const QString &text);
    virtual void AddItemTitle(const QString &text, TyaRuleItemInfo *info, bool titleCheck);
    virtual QString DefaultTextSepStr();
    virtual QChar DefaultSuppersSepStr();
    virtual bool DefaultTextDequoted();
    virtual bool DefaultSupperMode();
    virtual int DefaultReserved();
    virtual void PostProcess();
    virtual void PostProcessHook();
    virtual void AddCustomItems();
    virtual QString MakeAbsoluteUrl(const QString &text);
    virtual void LoadVerifyList();
    virtual bool CheckResultList(const QStringList &lines, const QString &text, bool sizeUnknown, double size,
                                 const QString &title);
    virtual std::unique_ptr<TyaRuleItemInfo> CreateItemInfo();
    virtual void ApplyTextValue(TyaStringItem &item, const QString &name);
    virtual void ApplyTitleValue(TyaStringItem &item, const QString &name);
    // Logs the state of the token at which a region flag was set.
    virtual void DebugDump(const QString &flagName);
    virtual void GetParamValue(const QString &name, bool &handled, QString &value, TyaRuleItemInfo *info);
    virtual QString GetSuppersStr();
    virtual void GetParamValueEx(const QString &text, bool withDefault, QString &value, TyaRuleItemInfo *info);
    virtual TyaStringItem *AddResultItem();
    virtual QString GetTextValue(const QString &text, const QString &itemName);
    virtual QString GetTextProcValue(const QString &text, const QString &itemName);

    // Answers parameter id (name: the trimmed name asked for). out points
    // at a field of the parser or into scratch; valid until the next change.
    virtual bool ParamById(int id, QStringView name, QStringView &out, QString &scratch, TyaRuleItemInfo *info);
    // The value of a rule text: "%Name%" expanded; with withDefault a plain
    // text is a parameter name too (empty when unknown).
    virtual QStringView LookupParam(const TyaParamRef &ref, bool withDefault, QString &scratch,
                                    TyaRuleItemInfo *info);

    // -- overrides of the page base
    void ProcessToken(QStringView text) override;
    void EndTagHook() override;
    void BeginParse(const QString &html, const QString &url) override;
    void EndParse() override;
    void Reset() override;
    void Write() override;
    std::unique_ptr<TyaCustomWriter> CreateWriter() override;
    QString NormaliseUrl(const QString &url) override;
    void PrepareHook() override;
    void NoPageHook() override;
    QString FetchPage(const QString &url) override;
    // A step with Render= (or a run that renders every step) loads its page
    // in the browser engine; Render=auto only when the static HTML gives
    // no results. Without a renderer the page is fetched as always.
    void FetchAndParse() override;
    void SetRenderContext(TyaRenderContext context) { FRender = std::move(context); }
    bool CanFetch() override;
    void Create() override;
    TyaWriterSource WriterSource() const override;
    const TyaRuleItemInfo *MainMachine() const override;

    // -- state and options
    TyaRuleMaster *RuleMaster() const { return FRuleMaster.get(); }
    TyaStringList *ResultList() const { return FResultList.get(); }
    TyaRuleItemInfo *ItemInfo() const { return FItemInfo.get(); }
    TyaStringItem *CurItem() const { return FCurItem; }
    void SetCurItem(TyaStringItem *item) { FCurItem = item; }
    TyaStringItem *SupperItem() const { return FSupperItem.get(); }
    QString PrevText() const { return FPrevText.toString(); }
    QString CurText() const { return FCurText.toString(); }
    QStringView CurTextView() const { return FCurText.view(); }
    void SetCurText(const QString &text);
    void SetPrevText(QStringView text);
    const QString &TextSepStr() const { return FTextSepStr; }
    void SetTextSepStr(const QString &value) { FTextSepStr = value; }
    const QString &SuppersStr() const { return FSuppersStr; }
    void SetSuppersStr(const QString &value) { FSuppersStr = value; }
    const QString &ItemTextTemplate() const { return FItemText; }
    void SetItemTextTemplate(const QString &value) { FItemText = value; }
    const QString &ItemTitleTemplate() const { return FItemTitle; }
    void SetItemTitleTemplate(const QString &value) { FItemTitle = value; }
    QChar SuppersSepStr() const { return FSuppersSepStr; }
    void SetSuppersSepStr(QChar value) { FSuppersSepStr = value; }
    bool TextDequoted() const { return FTextDequoted; }
    void SetTextDequoted(bool value) { FTextDequoted = value; }
    int LimitedCount() const { return FLimitedCount; }
    void SetLimitedCount(int value) { FLimitedCount = value; }
    bool SupperMode() const { return FSupperMode; }
    void SetSupperMode(bool value) { FSupperMode = value; }
    bool NeedVerify() const { return FNeedVerify; }
    // The debug-level lines of the item machine (the dump of every flag that
    // is set, every text and title taken). They cost more than the matching
    // itself, so they are built only when someone receives them: a log hook
    // or debug mode at the parser's creation (yDebugLogWanted).
    bool DebugLines() const { return FDebugLines; }
    void SetDebugLines(bool value) { FDebugLines = value; }

    // Character references in extracted values are decoded: the rule set's
    // [Options] DecodeEntities, or the run asks for it (SetDecodeEntities).
    bool DecodeEntities() const;
    void SetDecodeEntities(bool value) { FDecodeEntitiesForced = value; }
    // An extracted value (text, title, field) as the step keeps it: decoded
    // when DecodeEntities is on; otherwise as found, and counted in
    // Notices when it holds a character reference.
    QString TakeValue(const QString &value);
    // What the page noticed for its run (controlling thread, after the page).
    TyaPageNotices &Notices() { return FNotices; }
    const TyaPageNotices &Notices() const { return FNotices; }

    // Forward to the rule master.
    QString RuleName() const;
    QString RuleFile() const;
    QString TopRule() const;
    void SetRuleName(const QString &name);
    void SetTopRule(const QString &path);
    void SetRuleFile(const QString &path);

    // joined(a, b) with TextSepStr.
    QString JoinText(const QString &a, const QString &b) const;
    // Deletes the result item at index; CurItem is forgotten when it goes.
    void DeleteResult(int index);

protected:
    static void ItemChanged(void *context, TyaRuleItemInfo &sender);

    TyaStringItem *FCurItem = nullptr; // belongs to the result list
    TyaTokenText FPrevText;
    TyaTokenText FCurText;
    QString FTextSepStr;
    QString FSuppersStr;
    QString FItemText;
    QString FItemTitle;
    QChar FSuppersSepStr = u';';
    bool FTextDequoted = false;
    int FLimitedCount = -1;
    std::unique_ptr<TyaStringList> FResultList;
    std::unique_ptr<TyaRuleMaster> FRuleMaster;
    TyaRenderContext FRender;
    std::unique_ptr<TyaStringItem> FSupperItem; // never filled in this system
    bool FSupperMode = false;
    std::unique_ptr<TyaRuleItemInfo> FItemInfo;
    QStringList FVerifyList;
    bool FNeedVerify = false;
    QString FVerifyLeftSign;

private:
    // The traditional result of link differs from a browser's: noted.
    void NoteLinkDifference(const QString &link, const QString &traditional);

    TyaPageNotices FNotices;
    bool FDecodeEntitiesForced = false;
    bool FDebugLines = yDebugLogWanted(-1);
    QString FDumpFlagLine;    // "[flag]" of the last dump
    QString FDumpElementLine; // "ElementName=..." of the last dump
    QString FDumpAttriLine;
};

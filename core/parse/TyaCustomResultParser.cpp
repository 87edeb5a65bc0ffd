/*
 * Turns one page into a list of result items by feeding each text token through a small state
 * machine of region flags held in FItemInfo. The rule master evaluates the rules that switch those
 * flags, while ProcessText decides the order in which they are asked and hands accepted tokens to
 * AddItemText or AddItemTitle. Both of these grow the item FCurItem points at, or open a new one
 * in FResultList, which owns the items. Create must run before anything else, since it builds the
 * rule master, the list and the machine; Reset clears the state and BeginParse then loads the
 * rule's options. The second half serves the rules: link resolution, value operations, and the
 * lookup that answers parameter names from the parser's current fields.
 */
#include "core/parse/TyaCustomResultParser.h"

#include "core/html/THtmlReader.h"
#include "core/output/TyaResultWriter.h"
#include "core/rules/TyaRuleItemInfo.h"
#include "core/parse/TyaRuleMaster.h"
#include "core/items/TyaStringItem.h"
#include "core/items/TyaUrlList.h"
#include "core/base/yDebugLog.h"
#include "core/net/yPageFetch.h"
#include "core/text/yRecords.h"
#include "core/parse/TyaResultPostProcessor.h"
#include "core/parse/TyaRenderAuto.h"
#include "core/parse/TyaRenderedFetch.h"
#include "core/parse/yResultCheck.h"
#include "core/rules/yResultParams.h"
#include "core/text/yRuleText.h"
#include "core/text/yTextProc.h"
#include "core/text/yUrl.h"
#include "core/text/yCharRefs.h"
#include "core/text/yTrimText.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QUrl>

namespace {

// True is "-1" here but "1" in oneZero, so a rule comparing a region flag needs the other spelling
// than one comparing IsEmpty or InternalUrl. The strings are static because ParamById hands out
// views onto them that must stay valid after it returns.
const QString &boolText(bool value)
{
    static const QString yes = QStringLiteral("-1");
    static const QString no = QStringLiteral("0");
    return value ? yes : no;
}

const QString &oneZero(bool value)
{
    static const QString one = QStringLiteral("1");
    static const QString zero = QStringLiteral("0");
    return value ? one : zero;
}

} // namespace

TyaCustomResultParser::TyaCustomResultParser(const TyaStringItem *item)
    : TyaCustomHtmlParser(item)
{
}

TyaCustomResultParser::~TyaCustomResultParser() = default;

// The factories are virtual, so they are called here and not in the constructor, where an override
// in a page kind would not be reached yet. The rule forwards such as RuleName dereference
// FRuleMaster unchecked and therefore need Create first.
void TyaCustomResultParser::Create()
{
    TyaCustomHtmlParser::Create();
    FResultList = CreateResultList();
    FItemInfo = CreateItemInfo();
    FItemInfo->SetOnItemChanged(&TyaCustomResultParser::ItemChanged, this);
    FRuleMaster = CreateRuleMaster();
}

// Only the pointer is dropped; the finished item stays in the result list. With FCurItem null, the
// next accepted text opens a fresh item instead of being joined to the old one.
void TyaCustomResultParser::ItemChanged(void *context, TyaRuleItemInfo &)
{
    static_cast<TyaCustomResultParser *>(context)->FCurItem = nullptr;
}

const TyaRuleItemInfo *TyaCustomResultParser::MainMachine() const
{
    return FItemInfo.get();
}

std::unique_ptr<TyaRuleMaster> TyaCustomResultParser::CreateRuleMaster()
{
    return std::make_unique<TyaRuleMaster>(this);
}

std::unique_ptr<TyaStringList> TyaCustomResultParser::CreateResultList()
{
    return std::make_unique<TyaUrlList>();
}

std::unique_ptr<TyaRuleItemInfo> TyaCustomResultParser::CreateItemInfo()
{
    return std::make_unique<TyaRuleItemInfo>();
}

QString TyaCustomResultParser::RuleName() const { return FRuleMaster->RuleName(); }
QString TyaCustomResultParser::RuleFile() const { return FRuleMaster->RuleFile(); }
QString TyaCustomResultParser::TopRule() const { return FRuleMaster->TopRule(); }
void TyaCustomResultParser::SetRuleName(const QString &name) { FRuleMaster->SetRuleName(name); }
void TyaCustomResultParser::SetTopRule(const QString &path) { FRuleMaster->SetTopRule(path); }
void TyaCustomResultParser::SetRuleFile(const QString &path) { FRuleMaster->SetRuleFile(path); }

// ------------------------------------------------------------ defaults

bool TyaCustomResultParser::KeepResults() { return false; }
QString TyaCustomResultParser::DefaultTextSepStr() { return QString(); }
QChar TyaCustomResultParser::DefaultSuppersSepStr() { return u';'; }
bool TyaCustomResultParser::DefaultTextDequoted() { return true; }
bool TyaCustomResultParser::DefaultSupperMode() { return false; }
int TyaCustomResultParser::DefaultReserved() { return -1; }
void TyaCustomResultParser::AfterContentStartHook(TyaRuleItemInfo *) {}
void TyaCustomResultParser::AfterTokenHook(TyaRuleItemInfo *) {}
void TyaCustomResultParser::BeforeTokenHook(TyaRuleItemInfo *) {}
void TyaCustomResultParser::PostProcessHook() {}
void TyaCustomResultParser::AddSupperText(const QString &) {}

// ------------------------------------------------------------ one page

void TyaCustomResultParser::PrepareHook()
{
    FRuleMaster->Init();
    LoadVerifyList();
}

bool TyaCustomResultParser::CanFetch()
{
    // FetchAndParse asks this as well before reading render options, so a disabled step or one
    // without an input URL never reaches the renderer.
    return !FParentUrl.isEmpty() && !FRuleMaster->GetDisabled();
}

QString TyaCustomResultParser::NormaliseUrl(const QString &url)
{
    // Percent escapes are undone before the base class normalises, so an escaped delimiter becomes
    // a real one: "a%2Fb" goes on as "a/b".
    if (FRuleMaster->UseDecode())
        return TyaCustomHtmlParser::NormaliseUrl(QUrl::fromPercentEncoding(url.toUtf8()));
    return TyaCustomHtmlParser::NormaliseUrl(url);
}

QString TyaCustomResultParser::FetchPage(const QString &url)
{
    return yGetHtml(url, FRuleMaster->UseCookie(), FRuleMaster->UseReferer(), FRuleMaster->RetryCount(),
                    FRuleMaster->UseHead(), FRuleMaster->UseRedirects());
}

void TyaCustomResultParser::FetchAndParse()
{
    TyaRenderOptions options;
    // The renderer, the hand-over and a fetchable page are all required before the render options
    // are read; otherwise options keeps its default values.
    if (FRender.Renderer && FRender.HandOver && CanFetch()) {
        options = TyaRenderOptions::Read(TopRule(), RuleName(), FRender.RenderAll);
    }
    if (options.Mode == TyaRenderMode::Off) {
        TyaCustomHtmlParser::FetchAndParse();
        return;
    }
    const QString url = NormaliseUrl(FParentUrl);
    // Captures by reference are fine because the lambda is only called inside this method, while
    // url and options are alive.
    const auto parseRendered = [&] {
        const TyaRenderedPage page = yFetchRendered(url, options, FRuleMaster->UseCookie(),
                                                    FRuleMaster->UseReferer(), FRuleMaster->RetryCount(), FRender);
        // Links resolve against where the engine ended up.
        SetCurUrl(page.FinalUrl);
        ParseString(page.Html, page.FinalUrl);
    };
    // In auto mode an earlier verdict of Rendered skips the static attempt altogether. Neither way
    // through this branch records anything, so the verdict is not changed by it.
    if (options.Mode == TyaRenderMode::On || (FRender.Auto && FRender.Auto->Current() == TyaRenderAuto::Rendered)) {
        parseRendered();
        return;
    }
    SetCurUrl(url);
    // The static attempt goes through the virtual FetchPage, so a page kind that overrides it is
    // honoured here too, whereas the rendered path bypasses it.
    ParseString(FetchPage(url), url);
    const bool staticFound = FResultList->Count() > 0;
    bool renderedFound = false;
    if (!staticFound) {
        yDebugLog(QStringLiteral("Render=auto: nothing found in the static page, rendering it. Url: ") + url, 0, true);
        parseRendered();
        renderedFound = FResultList->Count() > 0;
    }
    // Record gets (true, false) when the static page was enough, (false, true) when only rendering
    // produced results, and (false, false) when neither did. Rendering is not tried after a static
    // success, so (true, true) cannot occur.
    if (FRender.Auto)
        FRender.Auto->Record(staticFound, renderedFound);
}

void TyaCustomResultParser::NoPageHook()
{
    // A disabled step passes its input URL on as its result.
    AddItemText(FParentUrl, nullptr);
}

// Clearing the list invalidates the item FCurItem points at, so the pointer must be reset along
// with it. It is reset even when KeepResults holds the list, which makes the next page start its
// own item instead of extending the last kept one. The separator set here also matters later:
// BeginParse leaves it in place in one case.
void TyaCustomResultParser::Reset()
{
    TyaCustomHtmlParser::Reset();
    if (!KeepResults())
        FResultList->Clear();
    FItemInfo->Init();
    FCurItem = nullptr;
    FSupperItem.reset();
    FPrevText.clear();
    FCurText.clear();
    FTextSepStr.clear();
    FSuppersSepStr = u';';
    FTextDequoted = false;
    FSupperMode = false;
}

void TyaCustomResultParser::BeginParse(const QString &html, const QString &url)
{
    TyaCustomHtmlParser::BeginParse(html, url);
    // An option present in the rule wins, even when its value is an empty string or false; the
    // virtual Default methods are consulted only when the option is absent. Page kinds change
    // defaults by overriding those methods.
    const TyaParserOptions o = FRuleMaster->ReadParserOptions();
    FTextSepStr = o.TextSepStr ? *o.TextSepStr : DefaultTextSepStr();
    FTextDequoted = o.TextDequoted ? *o.TextDequoted : DefaultTextDequoted();
    // There are three cases: option absent takes the page kind's default, option present with a
    // value takes that value, and option present without a value assigns nothing, so the ';' from
    // Reset remains even if the page kind has another default.
    if (!o.SuppersSepStrFound)
        FSuppersSepStr = DefaultSuppersSepStr();
    else if (o.SuppersSepStr)
        FSuppersSepStr = *o.SuppersSepStr;
    FSupperMode = o.SupperMode ? *o.SupperMode : DefaultSupperMode();
    FSuppersStr = o.Suppers.value_or(QString());
    FBannedStr = o.BannedStr.value_or(QString());
    FEmptyElement = o.EmptyElement.value_or(false);
    FLimitedCount = o.LimitedCount.value_or(-1);
}

void TyaCustomResultParser::EndParse()
{
    PostProcess();
    TyaCustomHtmlParser::EndParse();
}

std::unique_ptr<TyaCustomWriter> TyaCustomResultParser::CreateWriter()
{
    return std::make_unique<TyaResultWriter>(WriterSource());
}

TyaWriterSource TyaCustomResultParser::WriterSource() const
{
    // The base fills in its own fields first and the result fields are added on top. ResultList is
    // a borrowed pointer, so the source must not be used after the parser is gone or its list
    // replaced.
    TyaWriterSource source = TyaCustomHtmlParser::WriterSource();
    source.ResultList = FResultList.get();
    source.RuleName = FRuleMaster->RuleName();
    source.TopRule = FRuleMaster->TopRule();
    return source;
}

void TyaCustomResultParser::Write()
{
    if (FRuleMaster->WriteToFile())
        TyaCustomHtmlParser::Write();
}

// ------------------------------------------------------------ tokens

void TyaCustomResultParser::ProcessToken(QStringView text)
{
    ProcessText(text, FItemInfo.get());
}

// A closing tag can switch a region flag between two text tokens. The rule for the element gives
// the flag's name and ElementEndValue its new state, which the next ProcessText call then sees.
// Elements without a rule, or whose rule has no name, change nothing.
void TyaCustomResultParser::EndTagHook()
{
    const TyaElementEndRule *rule = FRuleMaster->FindElementEndRule(FElementName.view());
    if (!rule || rule->name.isEmpty())
        return;
    SetFlagByName(rule->name, FRuleMaster->ElementEndValue(*rule, FItemInfo.get()), FItemInfo.get());
}

// With prefix "P", the name " pitemend " is trimmed, matches the prefix regardless of case, and
// leaves "itemend", which sets ItemEnd. A name with another prefix or an unlisted remainder is
// ignored silently. The prefix comes from info, so the same method serves any machine passed in.
void TyaCustomResultParser::SetFlagByName(const QString &name, bool value, TyaRuleItemInfo *info)
{
    const QString prefix = info->GetPrefix();
    const QStringView n = yTrimBlanks(name);
    if (!n.startsWith(prefix, Qt::CaseInsensitive))
        return;
    // Slicing by the prefix length is in range only because startsWith has just succeeded.
    const QStringView flag = n.sliced(prefix.size());
    const auto is = [&](const char16_t *s) { return flag.compare(QStringView(s), Qt::CaseInsensitive) == 0; };
    if (is(u"Start"))
        info->SetContentStart(value);
    else if (is(u"End"))
        info->SetContentEnd(value);
    else if (is(u"ItemStart"))
        info->SetItemStart(value);
    else if (is(u"ItemEnd"))
        info->SetItemEnd(value);
    else if (is(u"ItemTextStart"))
        info->SetItemTextStart(value);
    else if (is(u"ItemTextEnd"))
        info->SetItemTextEnd(value);
    else if (is(u"ItemTitleStart"))
        info->SetItemTitleStart(value);
    else if (is(u"ItemTitleEnd"))
        info->SetItemTitleEnd(value);
}

// One token can open the content region, start an item and supply its text in the same call,
// because each flag is read again after the handler that may change it. Ends are tested before
// starts at the text level, so a closing token is not first taken as content. The order of the
// handler calls is the behaviour rules depend on and should not be rearranged.
void TyaCustomResultParser::ProcessText(QStringView text, TyaRuleItemInfo *info)
{
    TyaRuleMaster &rm = *FRuleMaster;
    // The current text is stored before any hook or handler runs, because the parameters CurText,
    // IsEmpty, InternalUrl and ExternalUrl are answered from it.
    Keep(FCurText, text);
    BeforeTokenHook(info);
    // Once the content region has ended, the remaining tokens are dropped here and PrevText stays
    // as it was. Before the region starts, by contrast, PrevText keeps moving, so a start rule can
    // look at the token just before.
    if (info->ContentEnd())
        return;
    rm.HandleContentStart(info);
    if (!info->ContentStart()) {
        SetPrevText(text);
        return;
    }
    // Despite its name, this hook runs for every token inside the region, not just for the one
    // that opened it.
    AfterContentStartHook(info);
    // The token that ends the content is not used as text or title, since the method returns
    // before the item handling.
    rm.HandleContentEnd(info);
    if (info->ContentEnd())
        return;
    // Just one of the two handlers is called per token: an open item is only tested for its end,
    // and a closed one only for its start.
    if (info->ItemStart())
        rm.HandleItemEnd(info);
    else
        rm.HandleItemStart(info);
    // ItemStart is read afresh because the handler above may have changed it. A token that has
    // just started an item therefore falls through and can already deliver its text.
    if (info->ItemStart()) {
        bool gotText = false;
        if (info->ItemTextStart())
            rm.HandleItemTextEnd(info);
        if (!info->ItemTextEnd()) {
            // This is asked again on each token until the text ends. While ItemTextStart holds,
            // every such token is taken, and AddItemText joins them into one text.
            rm.HandleItemTextStart(info);
            if (info->ItemTextStart()) {
                gotText = true;
                const QString t = rm.HandleItemGetText(info);
                // Index and type must be worked out before AddItemText, which copies them from
                // info into the item.
                rm.HandleOutputIndex(info);
                rm.HandleOutputType(info);
                AddItemText(t, info);
                rm.HandleTextGetEnd(info);
                // A rule can end the item as soon as one text is taken; the flag is passed on as
                // ItemEnd for the handlers of later tokens.
                if (info->TextGetEnd())
                    info->SetItemEnd(true);
            }
        }
        // A token taken as text is never considered as a title too.
        if (!gotText) {
            if (info->ItemTitleStart())
                rm.HandleItemTitleEnd(info);
            // ItemTitleEx and ItemTitleCheck are evaluated only until they become true.
            if (!info->ItemTitleEx())
                rm.HandleItemTitleEx(info);
            if (!info->ItemTitleCheck())
                rm.HandleItemTitleCheck(info);
            // ItemTitleEx keeps titles coming after the title region has ended: with ItemTitleEnd
            // set, a title is still looked for if Ex is set and skipped if it is not.
            if (!info->ItemTitleEnd() || info->ItemTitleEx()) {
                rm.HandleItemTitleStart(info);
                if (info->ItemTitleStart())
                    AddItemTitle(rm.HandleItemGetText(info), info, info->ItemTitleCheck());
            }
        }
    }
    AfterTokenHook(info);
    // This comes last so that everything run for this token, the after-hook included, still sees
    // the previous token as PrevText.
    SetPrevText(text);
}

void TyaCustomResultParser::SetCurText(const QString &text)
{
    FCurText.assign(text);
}

void TyaCustomResultParser::SetPrevText(QStringView text)
{
    Keep(FPrevText, text);
}

// ------------------------------------------------------------ items

QString TyaCustomResultParser::JoinText(const QString &a, const QString &b) const
{
    // With the separator ", " an empty a and "x" give "x", and "x" with "y" gives "x, y". Only a
    // is tested, so an empty b would leave a trailing separator; the callers here return early or
    // skip the join when the new piece is empty.
    return a.isEmpty() ? b : a + FTextSepStr + b;
}

bool TyaCustomResultParser::VerifyText(const QString &, TyaRuleItemInfo *)
{
    // The verification list is never found (no rule names one).
    return true;
}

void TyaCustomResultParser::LoadVerifyList()
{
    FVerifyList.clear();
    FNeedVerify = false;
    FVerifyLeftSign.clear();
}

// The list owns the new item and the caller gets a borrowed pointer. FCurItem is left alone, which
// lets AddCustomItems add entries without disturbing the item being built.
TyaStringItem *TyaCustomResultParser::AddResultItem()
{
    TyaStringItem *item = FResultList->Add();
    item->ParentIndex = FItemIndex;
    item->Suppers = FSupperItem && !FSupperItem->Text.isEmpty() ? FSupperItem->Text : FSuppers;
    item->Source = FParentUrl;
    return item;
}

void TyaCustomResultParser::AddItemText(const QString &text, TyaRuleItemInfo *info)
{
    // Quotes are removed before the emptiness test, so a text with nothing left after dequoting
    // neither opens an item nor adds a separator.
    const QString t = FTextDequoted ? Dequote(text, u'"') : text;
    if (VerifyText(text, info) && !t.isEmpty()) {
        if (FDebugLines)
            yDebugLog(QStringLiteral("[ItemText Geted: ") + t + QLatin1Char(']'), -1, true);
        // With a space as separator, the texts "A" and "B" give one item "A B"; after ItemChanged
        // has cleared FCurItem, "C" starts a second item.
        if (FCurItem) {
            FCurItem->Text = JoinText(FCurItem->Text, t);
        } else {
            FCurItem = AddResultItem();
            FCurItem->Text = t;
        }
    }
    // The signs are refreshed even when this text was empty, as long as an item is open, so the
    // last token's values win. NoPageHook passes a null info, and its item keeps the signs it was
    // created with.
    if (FCurItem && info) {
        FCurItem->SignIndex = info->OutputIndex();
        FCurItem->SignType = info->OutputType();
    }
}

void TyaCustomResultParser::AddItemTitle(const QString &text, TyaRuleItemInfo *, bool titleCheck)
{
    // With titleCheck set, a title counts only for an item that is already open and is otherwise
    // discarded. Without it, a title may open the item itself, and this happens before the title
    // is tested for being empty.
    if (!FCurItem && !titleCheck)
        FCurItem = AddResultItem();
    if (!FCurItem)
        return;
    const QString t = FTextDequoted ? Dequote(text, u'"') : text;
    if (t.isEmpty())
        return;
    if (FDebugLines)
        yDebugLog(QStringLiteral("[ItemTitle Geted: ") + t + QLatin1Char(']'), -1, true);
    FCurItem->Title = JoinText(FCurItem->Title, t);
}

void TyaCustomResultParser::DeleteResult(int index)
{
    // The comparison has to precede the deletion, because afterwards the entry at this index is a
    // different one and FCurItem would point at a destroyed item.
    if (FResultList->Items(index) == FCurItem)
        FCurItem = nullptr;
    FResultList->Delete(index);
}

// ------------------------------------------------------------ after the page

QString TyaCustomResultParser::GetTextValue(const QString &text, const QString &itemName)
{
    return FRuleMaster->HandleGetTextValue(text, itemName);
}

QString TyaCustomResultParser::GetTextProcValue(const QString &text, const QString &itemName)
{
    return FRuleMaster->HandleGetTextProcValue(text, itemName);
}

void TyaCustomResultParser::ApplyTextValue(TyaStringItem &item, const QString &name)
{
    // The two operations are chained: the result of GetTextValue is the input of GetTextProcValue,
    // and name selects the rule item for both. Swapping them would change what the second one
    // sees.
    item.Text = GetTextProcValue(GetTextValue(item.Text, name), name);
}

void TyaCustomResultParser::ApplyTitleValue(TyaStringItem &item, const QString &name)
{
    item.Title = GetTextProcValue(GetTextValue(item.Title, name), name);
}

QString TyaCustomResultParser::MakeAbsoluteUrl(const QString &text)
{
    // FCurUrl is where the page was finally loaded from, so it is preferred as the base; the
    // parent URL serves while no page has been set. Only standard mode uses it, as the traditional
    // way below resolves against FParentUrl and FHost.
    const QString &page = FCurUrl.isEmpty() ? FParentUrl : FCurUrl;
    if (FRuleMaster->StandardLinks()) {
        // As a browser: the attribute's character references decoded, the
        // result percent-encoded as it is sent.
        return yResolveUrlStandard(yDecodeCharRefs(text, true), page, yDecodeCharRefs(FBaseHref, true));
    }
    // Only "&amp;" is turned back into "&" in this mode, so "x=1&amp;y=2" becomes "x=1&y=2", while
    // a reference such as "&#38;" stays. The standard result is computed for comparison only and
    // never alters the URL returned.
    QString url = yResolveUrl(text, FParentUrl, FHost);
    url.replace(QLatin1String("&amp;"), QLatin1String("&"));
    NoteLinkDifference(text, url);
    return url;
}

void TyaCustomResultParser::NoteLinkDifference(const QString &link, const QString &traditional)
{
    if (yIsBlank(link))
        return;
    // Compared as written: only where the two land counts, not how the
    // browser would encode or decode the link on its way.
    QString raw = link;
    // The link gets the same "&amp;" replacement as the traditional one, so that this step alone
    // never counts as a difference.
    raw.replace(QLatin1String("&amp;"), QLatin1String("&"));
    const QString &page = FCurUrl.isEmpty() ? FParentUrl : FCurUrl;
    const QString standard = yResolveUrlStandard(raw, page, FBaseHref);
    // A resolved URL resolves to itself: when the traditional link already
    // is the standard one it needs no second resolution (the usual case).
    const QStringView sentAs = yTrimBlanks(traditional);
    if (sentAs == standard)
        return;
    // The traditional link is put through the standard resolver too, which brings both to the same
    // encoding. If they are equal then, they differed only in spelling and nothing is noted.
    if (yResolveUrlStandard(sentAs.toString(), QString()) == standard)
        return;
    // The post-increment makes the test true just for the first difference, whose link, page and
    // standard URL are kept as the example. Later ones raise the count and are added to
    // LinkDiffUrls, repeats included.
    if (FNotices.LinkDiffCount++ == 0) {
        FNotices.LinkDiffLink = yTrimBlanks(link).toString();
        FNotices.LinkDiffPage = page;
        FNotices.LinkDiffStandard = standard;
    }
    FNotices.LinkDiffUrls << yTrimBlanks(traditional).toString();
}

bool TyaCustomResultParser::DecodeEntities() const
{
    // The null test allows this to be asked before Create has built the rule master.
    return FDecodeEntitiesForced || (FRuleMaster && FRuleMaster->DecodeEntities());
}

QString TyaCustomResultParser::TakeValue(const QString &value)
{
    // Every character reference begins with '&', so a value without one can skip the option lookup
    // and the scan.
    if (value.indexOf(u'&') < 0)
        return value;
    if (DecodeEntities())
        return yDecodeCharRefs(value);
    const QString ref = yFirstCharRef(value);
    // The counter counts values, not references: one value holding three references adds one. The
    // example is taken from the first such value only.
    if (!ref.isEmpty() && FNotices.CharRefValues++ == 0)
        FNotices.CharRefExample = ref;
    return value;
}

bool TyaCustomResultParser::CheckResultList(const QStringList &lines, const QString &text, bool sizeUnknown,
                                            double size, const QString &title)
{
    return yCheckResultList(lines, text, sizeUnknown, size, title);
}

void TyaCustomResultParser::AddCustomItems()
{
    QStringList lines;
    if (!FRuleMaster->ReadCustomItems(lines))
        return;
    for (int i = 0; i < lines.size(); ++i) {
        // The value part is expanded by the rule master and becomes the text, while the name part
        // becomes the title as written. Neither passes through dequoting or VerifyText, and a line
        // with an empty value still yields an item.
        const QString value = FRuleMaster->Expand(yListValueAt(lines, i));
        TyaStringItem *item = AddResultItem();
        item->Text = value;
        item->Title = yListNameAt(lines, i);
    }
}

void TyaCustomResultParser::PostProcess()
{
    TyaResultPostProcessor(*this).Run();
}

// ------------------------------------------------------------ parameters

bool TyaCustomResultParser::ParamById(int id, QStringView, QStringView &out, QString &scratch,
                                      TyaRuleItemInfo *info)
{
    // Without an info the question is about the main machine; a page kind with further machines
    // passes its own.
    if (!info)
        info = FItemInfo.get();
    // A field of the parser is answered by a view straight onto it. A value computed on the spot
    // must be stored in scratch first, since out owns nothing and would otherwise refer to a
    // destroyed temporary.
    switch (id) {
    case ypStart: out = boolText(info->ContentStart()); return true;
    case ypEnd: out = boolText(info->ContentEnd()); return true;
    case ypItemStart: out = boolText(info->ItemStart()); return true;
    case ypItemEnd: out = boolText(info->ItemEnd()); return true;
    case ypItemTextStart: out = boolText(info->ItemTextStart()); return true;
    case ypItemTextEnd: out = boolText(info->ItemTextEnd()); return true;
    case ypItemTitleStart: out = boolText(info->ItemTitleStart()); return true;
    case ypItemTitleEnd: out = boolText(info->ItemTitleEnd()); return true;
    case ypOutputIndex: scratch = QString::number(info->OutputIndex()); out = scratch; return true;
    case ypOutputType: scratch = QString::number(info->OutputType()); out = scratch; return true;
    case ypItemTitleEx: out = boolText(info->ItemTitleEx()); return true;
    case ypItemTitleCheck: out = boolText(info->ItemTitleCheck()); return true;
    case ypTextGetEnd: out = boolText(info->TextGetEnd()); return true;
    case ypPrevText: out = FPrevText.view(); return true;
    case ypPrevAttriName: out = FPrevAttriName.view(); return true;
    case ypPrevElementName: out = FPrevElementName.view(); return true;
    case ypCurText: out = FCurText.view(); return true;
    case ypUrl: out = FUrl; return true;
    case ypCurUrl: out = FCurUrl; return true;
    case ypParentUrl: out = FParentUrl; return true;
    case ypParentTitle: out = FParentTitle; return true;
    case ypSuppers: scratch = GetSuppersStr(); out = scratch; return true;
    case ypHost: out = FHost; return true;
    case ypURLHost: scratch = yGetUrlDomain(FHost, false, false); out = scratch; return true;
    case ypParent: out = FParent; return true;
    case ypAttriName: out = FAttriName.view(); return true;
    case ypElementName: out = FElementName.view(); return true;
    // With no current item the parameter counts as unknown rather than empty, so LookupParam
    // leaves a "%...%" form of it unexpanded. ypCurItem lets a rule test for the item beforehand.
    case ypCurItemText:
        if (!FCurItem)
            return false;
        out = FCurItem->Text;
        return true;
    case ypSupperText:
        if (!FSupperItem)
            return false;
        out = FSupperItem->Text;
        return true;
    case ypCurItemTitle:
        if (!FCurItem)
            return false;
        out = FCurItem->Title;
        return true;
    case ypCurItem: out = boolText(FCurItem != nullptr); return true;
    case ypSupperItem: out = boolText(FSupperItem != nullptr); return true;
    // The current token itself is taken as the URL and checked against the page's host.
    case ypInternalUrl: out = oneZero(CheckDomainLimit(FCurText.toString(), FHost, false)); return true;
    case ypExternalUrl: out = oneZero(CheckDomainLimit(FCurText.toString(), FHost, true)); return true;
    case ypIsEmpty: out = oneZero(yIsBlank(FCurText.view())); return true;
    case ypNow:
        // Date and time follow the system locale's short format, so the text differs between
        // machines and should not be parsed back with a fixed pattern.
        scratch = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        out = scratch;
        return true;
    case ypDate:
        scratch = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        out = scratch;
        return true;
    default:
        return false;
    }
}

QStringView TyaCustomResultParser::LookupParam(const TyaParamRef &ref, bool withDefault, QString &scratch,
                                               TyaRuleItemInfo *info)
{
    // A known "%Host%" gives the host, whereas an unknown percent name gives its own text back
    // unchanged. A plain "Host" gives the host only with withDefault, where an unknown name yields
    // an empty view; without it the text stands for itself. The view may point into ref, scratch
    // or the parser, so it must be used while all of them are unchanged.
    QStringView out;
    if (ref.percent)
        return ParamById(ref.id, ref.name, out, scratch, info) ? out : QStringView(ref.text);
    if (withDefault)
        return ParamById(ref.id, ref.name, out, scratch, info) ? out : QStringView();
    return ref.text;
}

void TyaCustomResultParser::GetParamValue(const QString &name, bool &handled, QString &value, TyaRuleItemInfo *info)
{
    QString scratch;
    QStringView out;
    const QStringView n = yTrimBlanks(name);
    handled = ParamById(yResultParamId(n), n, out, scratch, info);
    // The view is copied into a string here because scratch ends with this method. An unanswered
    // name also clears value, so no earlier content survives.
    value = handled ? out.toString() : QString();
}

void TyaCustomResultParser::GetParamValueEx(const QString &text, bool withDefault, QString &value,
                                            TyaRuleItemInfo *info)
{
    QString scratch;
    // The temporary TyaParamRef lives until the end of this statement, and toString copies the
    // text before then. Keeping the view for a later line would leave it dangling whenever the
    // text itself is returned.
    value = LookupParam(TyaParamRef::make(text), withDefault, scratch, info).toString();
}

QString TyaCustomResultParser::GetSuppersStr()
{
    return yTrimBlanks(FSuppers).toString();
}

// The element, attribute and flag lines are rebuilt only when their name differs from the last
// dump. For the flag, lengths are compared first: "[End]" is 5 characters for a name of 3, and
// only then is the slice between the brackets certain to be in range.
void TyaCustomResultParser::DebugDump(const QString &flagName)
{
    if (!FDebugLines)
        return;
    // Names change far less often than flags are set: keep their lines.
    static const QString elementKey = QStringLiteral("ElementName=");
    static const QString attriKey = QStringLiteral("AttriName=");
    // A cached line that is not empty always starts with its key, so the slice is in range once
    // isEmpty has been ruled out.
    if (FDumpElementLine.isEmpty() || QStringView(FDumpElementLine).sliced(elementKey.size()) != FElementName.view())
        FDumpElementLine = elementKey + FElementName.toString();
    if (FDumpAttriLine.isEmpty() || QStringView(FDumpAttriLine).sliced(attriKey.size()) != FAttriName.view())
        FDumpAttriLine = attriKey + FAttriName.toString();
    static const QString lineEnd = QStringLiteral("\r\n");
    // The flag line as yDebugLog would bracket it, kept for the next dump.
    if (FDumpFlagLine.size() != flagName.size() + 2 ||
        QStringView(FDumpFlagLine).sliced(1, flagName.size()) != flagName)
        FDumpFlagLine = QLatin1Char('[') + flagName + QLatin1Char(']');
    yDebugLog(FDumpFlagLine, -1, true);
    yDebugLog(FDumpElementLine, -1, true);
    yDebugLog(FDumpAttriLine, -1, true);
    yDebugLog(QStringLiteral("CurText=") + FCurText.toString(), -1, true);
    // The position is read from the live reader, so with debug lines on a dump needs FReader to be
    // set.
    yDebugLog(QStringLiteral("Pos=") + QString::number(FReader->position()), -1, true);
    yDebugLog(lineEnd, -1, true);
}

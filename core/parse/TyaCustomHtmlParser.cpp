/*
 * Takes one page from its URL to a stream of text tokens, with the steps open to page kinds as
 * virtual methods. Parse prepares and fetches, then ParseString runs BeginParse, Tokenise and
 * EndParse in that order. While Tokenise reads, the reader calls back through free functions into
 * the Do handlers, which keep the current element and attribute names and pass texts to
 * ProcessToken. Writing is a separate call that does nothing when CreateWriter gives no writer.
 */
#include "core/parse/TyaCustomHtmlParser.h"

#include "core/html/THtmlReader.h"
#include "core/output/TyaCustomWriter.h"
#include "core/parse/TyaEvalRecorder.h"
#include "core/items/TyaStringItem.h"
#include "core/base/yDebugLog.h"
#include "core/net/yPageFetch.h"
#include "core/text/yRuleText.h"
#include "core/text/yUrl.h"

#include <stdexcept>

namespace {

// The context is the pointer HookReader registered, already of this base type, so the cast back is
// exact; page kinds are reached through the virtual handlers.
TyaCustomHtmlParser *owner(void *context) { return static_cast<TyaCustomHtmlParser *>(context); }

void onAttributeEnd(void *context, THtmlReader &) { owner(context)->DoAttributeEnd(); }
void onAttributeStart(void *context, THtmlReader &r) { owner(context)->DoAttributeStart(r.nodeNameView()); }
void onElementEnd(void *context, THtmlReader &) { owner(context)->DoElementEnd(); }
void onElementStart(void *context, THtmlReader &r) { owner(context)->DoElementStart(r.nodeNameView()); }
void onEndElement(void *context, THtmlReader &r) { owner(context)->DoEndElement(r.nodeNameView()); }
void onTextNode(void *context, THtmlReader &r) { owner(context)->DoTextNode(r.nodeValueView()); }

} // namespace

TyaCustomHtmlParser::TyaCustomHtmlParser(const TyaStringItem *item)
    : FReader(std::make_unique<THtmlReader>())
{
    // Without an item the parent URL stays empty, so the default CanFetch refuses and Parse ends
    // in NoPageHook.
    if (item) {
        FParent = item->Title;
        FParentUrl = item->Text;
        FParentTitle = item->Title;
        // The host is taken from the URL as the item gives it, before NormaliseUrl trims it or
        // adds a scheme.
        FHost = yGetUrlHost(FParentUrl, true);
        FSuppers = item->Suppers;
        FItemIndex = item->OriIndex;
    }
    HookReader();
}

// Defined here because the header only forward-declares THtmlReader, and unique_ptr needs the
// complete type to delete it.
TyaCustomHtmlParser::~TyaCustomHtmlParser() = default;

void TyaCustomHtmlParser::Create()
{
    FCreated = true;
}

void TyaCustomHtmlParser::HookReader()
{
    FReader->OnAttributeEnd.set(onAttributeEnd, this);
    FReader->OnAttributeStart.set(onAttributeStart, this);
    FReader->OnElementEnd.set(onElementEnd, this);
    FReader->OnElementStart.set(onElementStart, this);
    FReader->OnEndElement.set(onEndElement, this);
    FReader->OnTextNode.set(onTextNode, this);
}

void TyaCustomHtmlParser::SetOnParseEnd(TyaParseEndEvent callback, void *context)
{
    FOnParseEnd = callback;
    FOnParseEndContext = context;
}

void TyaCustomHtmlParser::Keep(TyaTokenText &target, QStringView text)
{
    target.assign(text, FReader->htmlStr());
}

// ------------------------------------------------------------ token handlers

void TyaCustomHtmlParser::DoAttributeEnd()
{
    // The swap hands the finished name over as the previous one; what comes back is the older
    // name, which the clear drops.
    FPrevAttriName.swap(FAttriName);
    FAttriName.clear();
}

void TyaCustomHtmlParser::DoAttributeStart(QStringView name)
{
    Keep(FAttriName, name);
}

void TyaCustomHtmlParser::DoElementEnd()
{
    FAttriName.clear();
}

void TyaCustomHtmlParser::DoElementStart(QStringView name)
{
    // After "a" then "b" start, the previous name is "a"; the stale name the swap leaves in
    // FElementName is overwritten at once.
    FPrevElementName.swap(FElementName);
    Keep(FElementName, name);
}

void TyaCustomHtmlParser::DoEndElement(QStringView name)
{
    // The end tag's name becomes the current element while FPrevElementName stays as it was. Text
    // after a closing "b" is therefore seen under "b", not under the enclosing element.
    Keep(FElementName, name);
    EndTagHook();
    FAttriName.clear();
    FTitle.resize(0);
    FUrl.resize(0);
    FText.resize(0);
}

void TyaCustomHtmlParser::DoTextNode(QStringView text)
{
    // Blank texts are dropped before the recorder as well, so it sees the same tokens as
    // ProcessToken.
    if (!FEmptyElement && yIsBlank(text))
        return;
    // Attribute values arrive here too, while the attribute's name is still set. The cheap length
    // tests spare most tokens the case-insensitive compares, and the isEmpty test makes the first
    // non-blank href win.
    if (FElementName.view().size() == 4 && FAttriName.view().size() == 4 && FBaseHref.isEmpty() &&
        FElementName.view().compare(u"base", Qt::CaseInsensitive) == 0 &&
        FAttriName.view().compare(u"href", Qt::CaseInsensitive) == 0)
        FBaseHref = yTrimBlanks(text).toString();
    if (FEvalRecorder) {
        FEvalRecorder->TokenBegin(*this, text, MainMachine());
        ProcessToken(text);
        // MainMachine is asked again so that the recorder gets the machine as it stands after the
        // token.
        FEvalRecorder->TokenEnd(*this, MainMachine());
        return;
    }
    ProcessToken(text);
}

const TyaRuleItemInfo *TyaCustomHtmlParser::MainMachine() const
{
    return nullptr;
}

void TyaCustomHtmlParser::EndTagHook()
{
}

void TyaCustomHtmlParser::ProcessToken(QStringView)
{
}

// ------------------------------------------------------------ one page

void TyaCustomHtmlParser::Parse()
{
    PrepareHook();
    FetchAndParse();
}

void TyaCustomHtmlParser::PrepareHook()
{
}

void TyaCustomHtmlParser::NoPageHook()
{
}

bool TyaCustomHtmlParser::CanFetch()
{
    return !FParentUrl.isEmpty();
}

QString TyaCustomHtmlParser::NormaliseUrl(const QString &url)
{
    QString u = yTrimBlanks(url).toString();
    // Text recognised as a bare www host gets a scheme in front; anything else is only trimmed.
    if (yStartsWithWwwHost(u))
        u.prepend(QLatin1String("http://"));
    return u;
}

QString TyaCustomHtmlParser::FetchPage(const QString &url)
{
    return yGetHtml(url, true, true, 3, true, true);
}

void TyaCustomHtmlParser::FetchAndParse()
{
    if (!CanFetch()) {
        NoPageHook();
        return;
    }
    const QString url = NormaliseUrl(FParentUrl);
    // Set before the fetch, so CurUrl names the page even when FetchPage throws. ParseString does
    // not set it, so a direct call leaves the earlier value in place.
    FCurUrl = url;
    const QString html = FetchPage(url);
    ParseString(html, url);
}

void TyaCustomHtmlParser::ParseString(const QString &html, const QString &url)
{
    if (FEvalRecorder)
        FEvalRecorder->PageBegin();
    BeginParse(html, url);
    Tokenise(html);
    EndParse();
    if (FEvalRecorder)
        FEvalRecorder->PageEnd();
}

void TyaCustomHtmlParser::Reset()
{
    // Must be emptied for each page: DoTextNode fills it only while empty, so a base address left
    // over would hide the next page's own.
    FBaseHref.clear();
    FElementName.clear();
    FAttriName.clear();
    FPrevAttriName.clear();
    FPrevElementName.clear();
    FTitle.resize(0);
    FUrl.resize(0);
    FText.resize(0);
}

void TyaCustomHtmlParser::BeginParse(const QString &html, const QString &url)
{
    // An override of BeginParse that leaves out this base version also loses the reset of the
    // token state.
    Reset();
    yDebugLog(QStringLiteral("Begin Parse. ") + url, -1);
    // A blank page is only logged; tokenising and EndParse still follow.
    if (yIsBlank(html))
        yDebugLog(QStringLiteral("HtmlText is Empty!!"), 0);
}

void TyaCustomHtmlParser::Tokenise(const QString &html)
{
    // The isEmpty test matters because every string contains the empty one, which would ban every
    // page. For a banned page no token handler runs, but ParseString still calls EndParse, so the
    // end callback can look at Banned.
    if (!FBannedStr.isEmpty() && html.contains(FBannedStr, Qt::CaseInsensitive)) {
        FBanned = true;
        return;
    }
    FBanned = false;
    FReader->setHtmlStr(html);
    // The body is empty because the work happens in the callbacks that read() triggers.
    while (FReader->read()) {
    }
}

void TyaCustomHtmlParser::EndParse()
{
    yDebugLog(QStringLiteral("End Parse. ") + FCurUrl, -1);
    // Called after the last token, with the parser's state still in place for the callback to
    // read.
    if (FOnParseEnd)
        FOnParseEnd(FOnParseEndContext, *this);
}

// ------------------------------------------------------------ writing

std::unique_ptr<TyaCustomWriter> TyaCustomHtmlParser::CreateWriter()
{
    return nullptr;
}

TyaWriterSource TyaCustomHtmlParser::WriterSource() const
{
    TyaWriterSource source;
    source.OutputPath = FOutputPath;
    source.Output = FOutput;
    // With no page fetched, as after NoPageHook, the item's own URL stands in.
    source.PageUrl = FCurUrl.isEmpty() ? FParentUrl : FCurUrl;
    source.ResultSink = FResultSink;
    return source;
}

void TyaCustomHtmlParser::WriterHook(TyaCustomWriter &writer)
{
    // Write returns nothing, so a writer's failure travels as an exception carrying its last error
    // text.
    if (!writer.Write())
        throw std::runtime_error(writer.LastError().toStdString());
}

void TyaCustomHtmlParser::Write()
{
    if (std::unique_ptr<TyaCustomWriter> writer = CreateWriter())
        WriterHook(*writer);
}

QString TyaCustomHtmlParser::ParentTextOf(const TyaStringItem &item)
{
    return item.Title;
}

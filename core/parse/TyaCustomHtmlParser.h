#pragma once
// The base of every page parser: it takes one source item (a URL and its
// title), fetches the page, feeds it to the tokenizer and keeps the state of
// the token being read (element, attribute, texts). Page kinds hang their
// work on the token handlers and the hooks below.
//
// Parsers are made with Make<T>(item): the object is constructed, then the
// parts its page kind chooses (result list, item machine, rule master) are
// created through the virtual "class of" operations.

#include "core/html/TyaTokenText.h"

#include <QString>
#include <QStringView>

#include <memory>

struct TyaOutputState;

class TyaResultSink;
class THtmlReader;
class TyaCustomWriter;
class TyaEvalRecorder;
class TyaRuleItemInfo;
class TyaCustomHtmlParser;
struct TyaWriterSource;
class TyaStringItem;

using TyaParseEndEvent = void (*)(void *context, TyaCustomHtmlParser &parser);

class TyaCustomHtmlParser
{
public:
    explicit TyaCustomHtmlParser(const TyaStringItem *item = nullptr);
    virtual ~TyaCustomHtmlParser();
    TyaCustomHtmlParser(const TyaCustomHtmlParser &) = delete;
    TyaCustomHtmlParser &operator=(const TyaCustomHtmlParser &) = delete;

    template <class T>
    static std::unique_ptr<T> Make(const TyaStringItem *item = nullptr)
    {
        std::unique_ptr<T> parser(new T(item));
        parser->Create();
        return parser;
    }

    // -- overridable operations, in the order page kinds rely on
    // Token handlers.
    virtual void DoAttributeEnd();
    virtual void DoAttributeStart(QStringView name);
    virtual void DoElementEnd();   // the ">" of a start tag
    virtual void DoElementStart(QStringView name);
    virtual void DoEndElement(QStringView name);
    virtual void DoTextNode(QStringView text);
    // Runs at every end tag, before the token state is cleared.
    virtual void EndTagHook();
    // One text token (non-blank unless EmptyElement).
    virtual void ProcessToken(QStringView text);
    virtual void BeginParse(const QString &html, const QString &url);
    virtual void EndParse();
    virtual void Tokenise(const QString &html);
    // Lets the writer write; throws std::runtime_error when it fails.
    virtual void WriterHook(TyaCustomWriter &writer);
    // The page kind's writer; none writes nothing.
    virtual std::unique_ptr<TyaCustomWriter> CreateWriter();
    virtual void Reset();
    // Writes the results (CSV); throws std::runtime_error when a file
    // cannot be written.
    virtual void Write();
    virtual QString NormaliseUrl(const QString &url);
    virtual void FetchAndParse();
    // Before FetchAndParse (result parsers load their rule here).
    virtual void PrepareHook();
    // When there is no page to fetch.
    virtual void NoPageHook();
    virtual QString FetchPage(const QString &url);
    virtual bool CanFetch();
    // The text an item gives its children as their parent.
    virtual QString ParentTextOf(const TyaStringItem &item);
    virtual void ParseString(const QString &html, const QString &url);

    // Prepare, then fetch and parse the page. Throws TyaHttpError when the
    // page cannot be fetched.
    void Parse();

    // -- state
    THtmlReader *Reader() const { return FReader.get(); }
    const QString &Url() const { return FUrl; }
    const QString &CurUrl() const { return FCurUrl; }
    const QString &Host() const { return FHost; }
    const QString &ParentUrl() const { return FParentUrl; }
    const QString &Text() const { return FText; }
    QString AttriName() const { return FAttriName.toString(); }
    const QString &Title() const { return FTitle; }
    QString ElementName() const { return FElementName.toString(); }
    QString PrevAttriName() const { return FPrevAttriName.toString(); }
    QString PrevElementName() const { return FPrevElementName.toString(); }
    const QString &Parent() const { return FParent; }
    const QString &ParentTitle() const { return FParentTitle; }
    const QString &Suppers() const { return FSuppers; }
    int ItemIndex() const { return FItemIndex; }
    bool EmptyElement() const { return FEmptyElement; }
    void SetEmptyElement(bool value) { FEmptyElement = value; }
    bool OutputResults() const { return FOutputResults; }
    void SetOutputResults(bool value) { FOutputResults = value; }
    bool MultiMode() const { return FMultiMode; }
    void SetMultiMode(bool value) { FMultiMode = value; }
    bool OutputLog() const { return FOutputLog; }
    void SetOutputLog(bool value) { FOutputLog = value; }
    bool Banned() const { return FBanned; }
    const QString &BannedStr() const { return FBannedStr; }
    void SetBannedStr(const QString &value) { FBannedStr = value; }
    const QString &OutputPath() const { return FOutputPath; }
    // The page's <base href>, "" when it has none (the first one counts).
    const QString &BaseHref() const { return FBaseHref; }
    void SetOutputPath(const QString &value) { FOutputPath = value; }
    // The run's output state, handed to the writers (null: each makes its own).
    void SetOutput(std::shared_ptr<TyaOutputState> output) { FOutput = std::move(output); }
    // Gets the rows the writers write (not owned; null: none).
    void SetResultSink(TyaResultSink *sink) { FResultSink = sink; }
    void SetOnParseEnd(TyaParseEndEvent callback, void *context);
    // Receives the evaluation of every text token and rule item of the
    // pages parsed while it is set (not owned; null: none).
    void SetEvalRecorder(TyaEvalRecorder *recorder) { FEvalRecorder = recorder; }
    TyaEvalRecorder *EvalRecorder() const { return FEvalRecorder; }
    // The item machine a recorder reports the state of; none here.
    virtual const TyaRuleItemInfo *MainMachine() const;

    // Builds the parts of the page kind; Make calls it once.
    virtual void Create();
    // What a writer reads of this parser.
    virtual TyaWriterSource WriterSource() const;

protected:
    void SetCurUrl(const QString &url) { FCurUrl = url; }
    void SetBanned(bool value) { FBanned = value; }
    // Keeps a token text of the page being read.
    void Keep(TyaTokenText &target, QStringView text);

    std::unique_ptr<THtmlReader> FReader;
    QString FUrl;
    QString FCurUrl;
    QString FHost;
    QString FParentUrl;
    QString FText;
    TyaTokenText FAttriName;
    QString FTitle;
    TyaTokenText FElementName;
    TyaTokenText FPrevAttriName;
    TyaTokenText FPrevElementName;
    QString FParent;
    QString FParentTitle;
    QString FSuppers;
    int FItemIndex = 0;
    bool FEmptyElement = false;
    bool FOutputResults = false;
    bool FMultiMode = false;
    TyaParseEndEvent FOnParseEnd = nullptr;
    void *FOnParseEndContext = nullptr;
    bool FOutputLog = false;
    bool FBanned = false;
    QString FBannedStr;
    QString FOutputPath;
    std::shared_ptr<TyaOutputState> FOutput;
    TyaResultSink *FResultSink = nullptr;
    QString FBaseHref;

private:
    void HookReader();
    bool FCreated = false;
    TyaEvalRecorder *FEvalRecorder = nullptr;
};

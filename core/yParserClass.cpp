/*
 * Maps a rule's page kind number to a factory function for the matching parser, and back from the
 * factory to its name. Both directions read one table, whose entries depend on which parser
 * headers the build finds. A kind without an entry still yields a usable factory, the plain result
 * parser. The two list functions then pick, from the parser's run-time type, which of its lists to
 * hand out.
 */
#include "core/yParserClass.h"

#include "core/TyaCustomResultParser.h"
#include "core/TyaListParser.h"
#include "core/TyaUrlParser.h"
#include "shared/yDebugOutput.h"

// Page kinds are picked up here as they become part of the build.
#if __has_include("core/TyaSubParser.h")
#include "core/TyaSubParser.h"
#define TRAWLEX_HAS_SUB_PARSER 1
#endif
#if __has_include("core/TyaHtmlParser.h")
#include "core/TyaHtmlParser.h"
#define TRAWLEX_HAS_HTML_PARSER 1
#endif
#if __has_include("core/TyaHtmlListParser.h")
#include "core/TyaHtmlItemList.h"
#include "core/TyaHtmlListParser.h"
#define TRAWLEX_HAS_HTML_LIST_PARSER 1
#endif
#if __has_include("core/TyaContentParser.h")
#include "core/TyaContentParser.h"
#define TRAWLEX_HAS_CONTENT_PARSER 1
#endif

#include <atomic>

namespace {

template <class T>
std::unique_ptr<TyaCustomResultParser> make(const TyaStringItem *item)
{
    // The address of each instantiation also identifies the class: yParserClassName compares these
    // pointers.
    return TyaCustomHtmlParser::Make<T>(item);
}

struct KindEntry {
    int kind;
    TyaParserClass parserClass;
    const char *name;
};

// The plain parser must stay first, because yDefaultParserClass takes entry 0 without searching.
const KindEntry kKinds[] = {
    {-1, &make<TyaCustomResultParser>, "TyaCustomResultParser"},
    {1, &make<TyaListParser>, "TyaListParser"},
#ifdef TRAWLEX_HAS_SUB_PARSER
    {2, &make<TyaSubParser>, "TyaSubParser"},
#endif
    {3, &make<TyaUrlParser>, "TyaUrlParser"},
#ifdef TRAWLEX_HAS_HTML_PARSER
    {4, &make<TyaHtmlParser>, "TyaHtmlParser"},
#endif
#ifdef TRAWLEX_HAS_CONTENT_PARSER
    {5, &make<TyaContentParser>, "TyaContentParser"},
#endif
#ifdef TRAWLEX_HAS_HTML_LIST_PARSER
    {6, &make<TyaHtmlListParser>, "TyaHtmlListParser"},
#endif
};

} // namespace

TyaParserClass yDefaultParserClass()
{
    return kKinds[0].parserClass;
}

TyaParserClass yParserClassOfKind(int kind)
{
    for (const KindEntry &entry : kKinds)
        if (entry.kind == kind)
            return entry.parserClass;
    // Only the known kinds 1 to 6 are reported when absent from the table; other numbers, such as
    // 0 or 9, fall back silently.
    if (kind >= 1 && kind <= 6) {
        static std::atomic<unsigned> reported{0};
        // One bit per kind, so each is reported once per run even from several threads: kind 4
        // sets bit value 16, and a later call finds it already set in the value fetch_or returns.
        if (!(reported.fetch_or(1u << kind) & (1u << kind)))
            yOutputDebugString(QStringLiteral("RuleType %1 is not available; using the plain result parser").arg(kind));
    }
    return yDefaultParserClass();
}

QString yParserClassName(TyaParserClass parserClass)
{
    for (const KindEntry &entry : kKinds)
        if (entry.parserClass == parserClass)
            return QString::fromLatin1(entry.name);
    return QString();
}

TyaStringList *yParserOutputList(TyaCustomResultParser &parser)
{
#ifdef TRAWLEX_HAS_HTML_PARSER
    if (auto *html = dynamic_cast<TyaHtmlParser *>(&parser))
        return html->OutputList();
#endif
    // Kinds other than the HTML parser have their plain results as output.
    return parser.ResultList();
}

TyaStringList *yParserPassOnList(TyaCustomResultParser &parser)
{
#ifdef TRAWLEX_HAS_HTML_PARSER
    if (auto *html = dynamic_cast<TyaHtmlParser *>(&parser))
        return html->UrlList();
#endif
#ifdef TRAWLEX_HAS_CONTENT_PARSER
    if (auto *content = dynamic_cast<TyaContentParser *>(&parser))
        return content->UrlList();
#endif
    // Parsers without a separate URL list pass on their results.
    return parser.ResultList();
}

/*
 * Maps a step's RuleType to a function that makes the matching parser, and picks the lists handed
 * on from a finished one. One table serves both the choice by number and the way back from
 * function to class name.
 */
#include "core/pagekinds/yParserClass.h"

#include "core/pagekinds/TyaContentParser.h"
#include "core/parse/TyaCustomResultParser.h"
#include "core/items/TyaHtmlItemList.h"
#include "core/pagekinds/TyaHtmlListParser.h"
#include "core/pagekinds/TyaHtmlParser.h"
#include "core/pagekinds/TyaListParser.h"
#include "core/pagekinds/TyaSubParser.h"
#include "core/pagekinds/TyaUrlParser.h"

namespace {

// Gives every class a function of the same signature, whose address can stand in the table and
// identify the class.
template <class T>
std::unique_ptr<TyaCustomResultParser> make(const TyaStringItem *item)
{
    return TyaCustomHtmlParser::Make<T>(item);
}

struct KindEntry {
    int kind;
    TyaParserClass parserClass;
    const char *name;
};

// The plain parser must stay first, because yDefaultParserClass takes entry 0.
const KindEntry kKinds[] = {
    {-1, &make<TyaCustomResultParser>, "TyaCustomResultParser"},
    {1, &make<TyaListParser>, "TyaListParser"},
    {2, &make<TyaSubParser>, "TyaSubParser"},
    {3, &make<TyaUrlParser>, "TyaUrlParser"},
    {4, &make<TyaHtmlParser>, "TyaHtmlParser"},
    {5, &make<TyaContentParser>, "TyaContentParser"},
    {6, &make<TyaHtmlListParser>, "TyaHtmlListParser"},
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
    // An unlisted kind, such as 9, ends up here.
    return yDefaultParserClass();
}

QString yParserClassName(TyaParserClass parserClass)
{
    // Compares function addresses; a null pointer or a function not in the table gives an empty
    // name.
    for (const KindEntry &entry : kKinds)
        if (entry.parserClass == parserClass)
            return QString::fromLatin1(entry.name);
    return QString();
}

TyaStringList *yParserOutputList(TyaCustomResultParser &parser)
{
    // The list belongs to the parser and lives no longer than it does.
    if (auto *html = dynamic_cast<TyaHtmlParser *>(&parser))
        return html->OutputList();
    return parser.ResultList();
}

TyaStringList *yParserPassOnList(TyaCustomResultParser &parser)
{
    if (auto *html = dynamic_cast<TyaHtmlParser *>(&parser))
        return html->UrlList();
    if (auto *content = dynamic_cast<TyaContentParser *>(&parser))
        return content->UrlList();
    return parser.ResultList();
}

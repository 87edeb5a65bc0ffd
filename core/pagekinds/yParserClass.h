#pragma once
// The page parser class of a step, chosen by the step's RuleType, and the
// lists a finished parser hands out. This is the one place that knows the
// page kinds; controllers and the controls helper only hold a TyaParserClass.

#include <QString>

#include <memory>

class TyaCustomResultParser;
class TyaStringItem;
class TyaStringList;

// Makes a parser of one class for the page an item points to.
using TyaParserClass = std::unique_ptr<TyaCustomResultParser> (*)(const TyaStringItem *item);

// RuleType -> class: 1 list pages, 2 paging, 3 URL pages, 4 item pages,
// 5 content pages, 6 item lists; anything else the plain result parser.
TyaParserClass yParserClassOfKind(int kind);

// The plain result parser.
TyaParserClass yDefaultParserClass();

// Name of the class a TyaParserClass makes ("TyaUrlParser", ...).
QString yParserClassName(TyaParserClass parserClass);

// What the main window receives from a finished page: the output list of
// item pages, the result list of every other kind.
TyaStringList *yParserOutputList(TyaCustomResultParser &parser);

// What the next step receives: the URL list of item and content pages, the
// result list of every other kind.
TyaStringList *yParserPassOnList(TyaCustomResultParser &parser);

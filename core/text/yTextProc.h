#pragma once
// The built-in text procedures that rules call by name on a value
// (GetTextProc / CheckTextProc), and the small tests the result parser uses.
// Every procedure takes (text, param) and answers one text; check
// procedures answer "1" or "0". All are pure and safe from any thread.

#include <QChar>
#include <QString>
#include <QStringList>

#include "core/text/yMailText.h"
#include "core/text/yWordLists.h"

// Runs the built-in procedure called name (ignoring case). Answers whether
// such a procedure exists; result is its output then (possibly empty), and
// is set empty otherwise.
bool RunTextProc(const QString &name, const QString &text, const QString &param, QString &result);

// Rule-value quoting: when text begins with quote, the part up to the next
// single quote (doubled quotes read as one), anything after it dropped; the
// text unchanged when it does not begin with quote or is never closed.
QString Dequote(const QString &text, QChar quote = u'"');

// Splits at separator, CR and LF outside single/double-quoted runs (the
// quotes stay in the piece); empty pieces are dropped.
QStringList SplitList(const QString &text, QChar separator = u',');

// Result-parser tests ("IsEmpty", "UrlLimited"/"InternalURL"/"IURL",
// "ExternalURL"/"EURL"); callers turn the answer into "1" / "0".
bool CheckEmptyText(const QString &text);
bool CheckDomainLimit(const QString &url, const QString &host, bool external);
QString ExtractDomainText(const QString &url);

// The nine registered procedures, callable directly too.
QString GetTbDescText(const QString &text, const QString &param = QString());
QString GetMxPageText(const QString &text, const QString &param = QString());
QString GetDmImageText(const QString &text, const QString &param = QString());
QString GetMail(const QString &text, const QString &param = QString());
QString GetMailEx(const QString &text, const QString &param = QString());
QString CheckMail(const QString &text, const QString &param = QString());
QString CheckUrl(const QString &text, const QString &param = QString());
QString GetRefUrl(const QString &text, const QString &param = QString());
QString GetListText(const QString &text, const QString &param = QString());
// "DecodeEntities": the value's HTML character references decoded (the
// whole named set, decimal and hexadecimal), as [Options] DecodeEntities
// does for every value of a step.
QString DecodeEntitiesText(const QString &text, const QString &param = QString());

/*
 * Answers each text procedure with a fixed value or with its input unchanged; only the empty-text
 * check looks at the content.
 */
#include "core/yTextProc.h"

// The result is cleared before false is returned, so a caller never reads a value left from an
// earlier call.
bool RunTextProc(const QString &, const QString &, const QString &, QString &result) { result.clear(); return false; }
QString Dequote(const QString &text, QChar) { return text; }
// Empty text gives a list with one empty entry, not an empty list.
QStringList SplitList(const QString &text, QChar) { return {text}; }
bool CheckEmptyText(const QString &text) { return text.trimmed().isEmpty(); }
// Depends on the external flag alone.
bool CheckDomainLimit(const QString &, const QString &, bool external) { return !external; }
QString ExtractDomainText(const QString &url) { return url; }
QString GetTbDescText(const QString &text, const QString &) { return text; }
QString GetMxPageText(const QString &text, const QString &) { return text; }
QString GetDmImageText(const QString &text, const QString &) { return text; }
QString GetMail(const QString &, const QString &) { return QString(); }
QString GetMailEx(const QString &, const QString &) { return QString(); }
QString CheckMail(const QString &, const QString &) { return QStringLiteral("0"); }
QString CheckUrl(const QString &, const QString &) { return QStringLiteral("1"); }
QString GetRefUrl(const QString &text, const QString &) { return text; }
QString GetListText(const QString &text, const QString &) { return text; }

#pragma once
// A text procedure as a rule names it, "[@plugin,]proc[,param]": a
// built-in procedure with its parameter, or an export of a plug-in library
// (which never gets the parameter).

#include <QString>

struct TyaProcText
{
    QString text;      // as written
    QString plugin;    // without the "@"
    QString proc;
    QString param;
    bool withPlugin = false;

    static TyaProcText parse(const QString &text);

    bool isEmpty() const { return text.isEmpty() || proc.isEmpty(); }
    // A value procedure on text; answers whether it ran (result is its output).
    bool runValue(const QString &text, QString &result) const;
    // A check procedure on value; handled tells whether it ran. True when not.
    bool runCheck(const QString &value, bool &handled) const;
};

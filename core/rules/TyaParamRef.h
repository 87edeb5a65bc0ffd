#pragma once
// A rule text that may name a parser parameter, taken apart once: the text
// as written, whether it has the "%Name%" form, the name to ask for and that
// name resolved to a result-parser parameter id.
//  - expanded: a "%Name%" text becomes the parameter's value, or stays as it
//    is when no parameter has that name; any other text stays as it is;
//  - looked up: as expanded, and a plain text is itself taken as a
//    parameter name (empty when there is no such parameter).

#include <QString>

struct TyaParamRef
{
    QString text;      // as written
    QString name;      // the name to ask for ("%" quotes removed, trimmed text otherwise)
    int id = 0;        // yResultParamId(name)
    bool percent = false;

    static TyaParamRef make(const QString &text);
};

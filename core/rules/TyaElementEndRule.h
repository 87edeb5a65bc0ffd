#pragma once
// An "ElementEnd-<tag>" section of a rule file, read once per file: at every
// end tag </tag> it switches the flag named by its key "Name" to the value
// of its keys "Check" and "Value".

#include "core/rules/TyaParamRef.h"

#include <QString>

struct TyaElementEndRule
{
    QString section;   // the section name as written
    QString tag;       // the part after "ElementEnd-"
    QString name;      // key "Name", trimmed
    TyaParamRef check; // key "Check" (expanded when it has the "%Name%" form)
    QString value;     // key "Value"
};

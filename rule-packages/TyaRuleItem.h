#pragma once
// One package offered by the vendor's package list. The engine has a class
// of the same name for rule-file items, hence the namespace.

#include <QString>

namespace rulefetch {

class TyaRuleItem
{
public:
    // An empty title answers (and keeps) the name.
    QString Title();
    void SetTitle(const QString &title) { FTitle = title; }

    int FVer = 1;
    QString FName;      // folder name under "Rules"
    QString FURL;
    QString FDesc;
    QString FFileName;  // the part of FURL after its last "/" or ":"
    bool FUpdated = false;

private:
    QString FTitle;
};

} // namespace rulefetch

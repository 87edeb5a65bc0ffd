#pragma once
// The rule menu's list of rule packages: every "Rules.ini" in a subfolder
// of the rules folder, without those whose [Options] Visible is "0",
// sorted by [Options] RuleIndex (packages without one last, equal indexes
// in folder order). The main window builds its rule menu from it, and
// trawlex-run --list-rules prints it.

#include <QList>
#include <QString>
#include <QStringList>

struct TyaRuleEntry {
    QString RuleFile;    // full path of the package's Rules.ini
    QString Caption;     // trimmed DisplayName, else the package folder's name
    QString Predefined;  // text that picks the package from a start URL; "" none
    QString RuleIndex;   // as written in the file; "" none
};

class TyaRuleCatalog
{
public:
    // Reads the packages of rulesFolder; "" means "Rules" beside the
    // executable.
    void Refresh(const QString &rulesFolder = QString());

    const QList<TyaRuleEntry> &Entries() const { return FEntries; }
    int Count() const { return int(FEntries.size()); }
    bool IsEmpty() const { return FEntries.isEmpty(); }
    const TyaRuleEntry &Entry(int index) const { return FEntries[index]; }
    QStringList RuleFiles() const;

    // Index of the entry whose file equals ruleFile ignoring case; -1 none.
    int IndexOf(const QString &ruleFile) const;
    // The package for a set of start URLs: the first entry, in menu order,
    // whose Predefined is not empty and occurs (ignoring case) in the first
    // line that is not blank; -1 when none does.
    int ChooseForStartUrls(const QStringList &startLines) const;

    // The rules folder beside the executable.
    static QString DefaultFolder();

private:
    QList<TyaRuleEntry> FEntries;
};

#pragma once
// The check of a rule package that a run makes before its first request and
// that `trawlex-run --check-rules` prints: what will certainly (errors) or
// very likely (warnings) go wrong, found without fetching anything.
//  - errors: a step's rule file is missing, no steps;
//  - warnings: a list file that is named but missing, an unknown section or
//    key close to a known name ("TextStrat - did you mean TextStart?"), a key
//    repeated where only its first value is used, an end-tag section that
//    ends the content before it starts, options out of range;
//  - notes (information, no effect on the status): a package that does not
//    say how its links are joined (StandardLinks).

#include <QString>
#include <QStringList>

#include <vector>

struct TyaRuleProblem
{
    enum Severity { Warning, Error, Info };
    Severity Level = Warning;
    QString File;    // the file, relative to the package's folder where it lies there
    QString Section; // may be empty
    QString Text;

    // "error: Lists.ini [ItemStart]: ..." / "warning: Rules.ini: ..." /
    // "note: Rules.ini [Options]: ...".
    QString Line() const;
};

std::vector<TyaRuleProblem> yCheckRuleSet(const QString &ruleSetFile);

// 0 when there are no problems (notes do not count), 1 with warnings only,
// 2 with errors.
int yRuleCheckStatus(const std::vector<TyaRuleProblem> &problems);

// The known name nearest to name (ignoring case) within two edits; "" when
// none is that near or name is itself known.
QString yNearestName(const QString &name, const QStringList &known);

// For marking names while a step rule file is typed: the known name nearest
// to a section name or a key name the engine does not know; "" when the name
// is known or nothing known is near.
QString yNearestRuleSection(const QString &name);
QString yNearestRuleKey(const QString &name);

#pragma once
// "Problems": what Check rules found in the package of the active file (the
// check a run makes before its first request), one line per problem; a
// click opens the file at the line of the section or key it names.

#include "core/pagekinds/yRuleCheck.h"

#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;

class TyaProblemsView : public QWidget
{
    Q_OBJECT
public:
    explicit TyaProblemsView(QWidget *parent = nullptr);

    QListWidget *List() const { return FList; }
    QString Summary() const;

    // Checks the rule set and lists what the check found.
    void Check(const QString &ruleSetFile);
    // The 0-based line of text a problem points at: the key it names inside
    // its section, else the section's header; -1 when neither is found.
    static int LineOf(const QString &text, const TyaRuleProblem &problem);

Q_SIGNALS:
    // Show line (0-based) of file.
    void GotoLine(const QString &file, int line);

private:
    QLabel *FSummary;
    QListWidget *FList;
    QString FFolder;
    std::vector<TyaRuleProblem> FProblems;
};

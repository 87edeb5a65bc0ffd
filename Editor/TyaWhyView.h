#pragma once
// "Why did this rule not fire?": for the token at the caret of the page (or
// the next place of a text looked for, or the token before or after), how
// each rule item of the rule being edited evaluated there, by the engine's
// own evaluation: each condition line with its actual and expected value,
// the comparison and its result, and the item-machine state each item left.

#include "Editor/TyaExplainRunner.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;
class TyaWhyModel;

class TyaWhyView : public QWidget
{
    Q_OBJECT
public:
    explicit TyaWhyView(QWidget *parent = nullptr);

    // Explains the rule (its text as the editor holds it, its file and the
    // rule kind as Test Rule hands them over) at the token at offset of html.
    void Explain(const QString &ruleText, const QString &rulePath, const QString &kind, const QString &html,
                 qsizetype offset);
    // The same at the text token of that 1-based index.
    void ExplainToken(const QString &ruleText, const QString &rulePath, const QString &kind, const QString &html,
                      int tokenIndex);

    TyaWhyModel *Model() const { return FModel; }
    QTreeView *Tree() const { return FTree; }
    QLineEdit *FindBox() const { return FFind; }
    QString Summary() const;
    bool Busy() const { return FRunner->Busy(); }

Q_SIGNALS:
    // Show this place of the page.
    void GotoOffset(qsizetype offset);
    // An explanation is shown (or its failure).
    void Explained();

private:
    void Run(int tokenIndex, qsizetype offset);
    void OnExplained(const TyaPageExplain &page, bool ok, const QString &message);
    void FindText();
    void Step(int delta);

    TyaExplainRunner *FRunner;
    TyaWhyModel *FModel;
    QLineEdit *FFind;
    QToolButton *FPrevious;
    QToolButton *FNext;
    QToolButton *FShow;
    QLabel *FSummary;
    QTreeView *FTree;
    TyaRuleTestInput FInput;
    int FTokenCount = 0;
    int FTokenIndex = 0;
    qsizetype FTokenPosition = -1;
};

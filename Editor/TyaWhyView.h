#pragma once
// "Why did this rule not fire?": for the token at the caret of the page,
// how each rule item of the rule being edited evaluated there.

#include <QWidget>

class QLabel;

class TyaWhyView : public QWidget
{
    Q_OBJECT
public:
    explicit TyaWhyView(QWidget *parent = nullptr);

    // Explains the rule (its text as the editor holds it, its file and the
    // rule kind as Test Rule hands them over) at the token at offset of html.
    void Explain(const QString &ruleText, const QString &rulePath, const QString &kind, const QString &html,
                 qsizetype offset);

Q_SIGNALS:
    void GotoOffset(qsizetype offset);

private:
    QLabel *FMessage;
};

#pragma once
// One named field of an item page (a title, a price, an image URL, ...):
// declared in the rule's section Items, filled by its own small machine
// (<name>Start, <name>TextStart, ...) and routed at the end of the page to
// the next step, the main window and the field's output file. The field's
// OutputIndex and OutputType are kept in SignIndex and SignType.

#include "core/items/TyaUrlItemEx.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class TyaHtmlItem : public TyaUrlItemEx
{
public:
    void Assign(const TyaStringItem &source) override;

    // The field's GetTags as a list; true when element is in it (ignoring case).
    void SetGetTags(const QString &tags);
    bool WantsTag(QStringView element) const;

    // Highest column a field may ask for; beyond it a rule is mistaken.
    static constexpr int kMaxSaveIndex = 9999;

    QString ItemName;
    qint32 FileIndex = -1;  // line of section Files; -1 none
    qint32 SaveIndex = 0;   // column in that file
    bool NextUrl = false;   // passed to the next step
    QString ReGet;          // section of the fetch-again rule
    bool IsLink = false;
    bool NumStart = false;
    bool Quoted = false;
    QString ExactText;      // the text before Quoted wrapped it for the CSV file
    QString ItemValue;      // Value: replaces the text at the end of the page
    bool AddTags = false;
    QString GetTags;
    bool OnlyOnce = false;
    bool Share = false;
    bool TextGeted = false;
    QString ItemLabel;
    QString ValueList;
    bool IsList = false;    // may start again after it ended
    bool Ended = false;     // takes no more text

protected:
    void ItemEnded() override;

private:
    QStringList FTagNames;
};

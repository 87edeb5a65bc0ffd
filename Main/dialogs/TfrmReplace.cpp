/*
 * Collects the input for a replace but changes no download itself. The caller fills the field list
 * with AddItem, picks an entry with SetItemIndex, runs the dialog and then reads the answers
 * through the getters.
 */
#include "TfrmReplace.h"

#include "gui/yDialogButtons.h"
#include "gui/yLang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The field list starts empty, so ItemIndex() gives -1 until the first AddItem.
TfrmReplace::TfrmReplace(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(yLang("rsReplaceCaption", "Replace"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(yLang("rsOptions", "Options"), this);
    auto *form = new QFormLayout(group);
    FFind = new QLineEdit(group);
    FFind->setObjectName(QStringLiteral("edtFind"));
    FReplace = new QLineEdit(group);
    FReplace->setObjectName(QStringLiteral("edtReplace"));
    FIgnoreCase = new QCheckBox(yLang("rsIgnoreCase", "IgnoreCase"), group);
    FIgnoreCase->setObjectName(QStringLiteral("chkIgnoreCase"));
    FItem = new QComboBox(group);
    FItem->setObjectName(QStringLiteral("cbReplaceItem"));
    form->addRow(yLang("rsFindText", "Find"), FFind);
    form->addRow(yLang("rsReplaceWith", "Replace with"), FReplace);
    form->addRow(QString(), FIgnoreCase);
    form->addRow(yLang("rsReplaceItem", "Replace Item"), FItem);
    FFind->setAccessibleName(yLang("rsFindText", "Find"));
    FReplace->setAccessibleName(yLang("rsReplaceWith", "Replace with"));
    FItem->setAccessibleName(yLang("rsReplaceItem", "Replace Item"));
    layout->addWidget(group);

    // "Replace" closes with the OK result; "Close" without.
    QDialogButtonBox *buttons = yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Close);
    // Only the caption changes; the button keeps its Ok role and so its accepting behaviour.
    buttons->button(QDialogButtonBox::Ok)->setText(yLang("rsReplace", "Replace"));
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

// Entries are numbered from 0 in the order they are added, and ItemIndex() reports that number.
// The first one added becomes the current one by itself.
void TfrmReplace::AddItem(const QString &caption)
{
    FItem->addItem(caption);
}

// Call this after the entries are added: an index with no entry behind it selects nothing.
void TfrmReplace::SetItemIndex(int index)
{
    FItem->setCurrentIndex(index);
}

// Returned as typed, without trimming, and possibly empty.
QString TfrmReplace::FindText() const
{
    return FFind->text();
}

QString TfrmReplace::ReplaceText() const
{
    return FReplace->text();
}

bool TfrmReplace::IgnoreCase() const
{
    return FIgnoreCase->isChecked();
}

int TfrmReplace::ItemIndex() const
{
    return FItem->currentIndex();
}

/*
 * Edits one download item through a set of fields on two pages. The constructor copies the item's
 * values into the fields, and StoreTo copies them back into whatever item it is given. OK stores
 * into the item the dialog was opened for, while Add Download stores into a temporary item and
 * passes that to the OnAddDownload callback.
 */
#include "TfrmItemProperties.h"

#include "core/download/TyaDownloadItem.h"
#include "gui/yDialogButtons.h"
#include "gui/yLang.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The accessible name repeats the caption for screen readers; the object name lets code and style
// sheets find the field.
QLineEdit *makeEdit(const char *name, const QString &caption, const QString &value, QWidget *parent)
{
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(caption);
    return edit;
}

} // namespace

// The item is kept by reference and written in accept, so it must outlive the dialog. The fields
// are filled only here: a change made to the item elsewhere while the dialog is open is not shown,
// and OK overwrites it in the fields listed in StoreTo.
TfrmItemProperties::TfrmItemProperties(TyaDownloadItem &item, QWidget *parent) : QDialog(parent), FItem(item)
{
    setObjectName(QStringLiteral("frmItemProperties"));
    setWindowTitle(yLangPlain("rsSetItemProperties", "Properties"));
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);

    auto *general = new QWidget(FPages);
    auto *generalForm = new QFormLayout(general);
    const QString urlCaption = yLang("rsDisplayURLCaption", "URL");
    const QString userCaption = yLang("rsDisplayUserName", "User Name");
    const QString passwordCaption = yLang("rsDisplayPassword", "Password");
    FUrl = makeEdit("edtUrl", urlCaption, item.Url(), general);
    FUseAuthentication = new QCheckBox(yLang("rsUseAuthentication", "Use Authentication"), general);
    FUseAuthentication->setObjectName(QStringLiteral("chkUseAuthentication"));
    FUseAuthentication->setChecked(item.FUseAuthentication);
    FUserName = makeEdit("edtUserName", userCaption, item.FUserName, general);
    FPassword = makeEdit("edtPassword", passwordCaption, item.FPassword, general);
    // This masks the display only; text() still returns the real password for StoreTo.
    FPassword->setEchoMode(QLineEdit::Password);
    generalForm->addRow(urlCaption, FUrl);
    generalForm->addRow(QString(), FUseAuthentication);
    generalForm->addRow(userCaption, FUserName);
    generalForm->addRow(passwordCaption, FPassword);
    FPages->addTab(general, yLang("rsGeneral", "General"));

    auto *more = new QWidget(FPages);
    auto *moreForm = new QFormLayout(more);
    const QString saveToCaption = yLang("rsDisplaySaveToCaption", "Save To");
    const QString fileCaption = yLang("rsDisplayFileNameCaption", "File Name");
    const QString refererCaption = yLang("rsReferer", "Referer");
    FSaveTo = makeEdit("edtSaveTo", saveToCaption, item.FSaveTo, more);
    FFileName = makeEdit("edtFileName", fileCaption, item.FFileName, more);
    FReferer = makeEdit("edtReferer", refererCaption, item.FReferer, more);
    moreForm->addRow(saveToCaption, FSaveTo);
    moreForm->addRow(fileCaption, FFileName);
    moreForm->addRow(refererCaption, FReferer);
    FPages->addTab(more, yLang("rsMore", "More"));
    layout->addWidget(FPages);

    QDialogButtonBox *buttons = yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The action role keeps the dialog open after a click, so several downloads can be added with
    // changed fields in between.
    QPushButton *add = buttons->addButton(yLang("rsCopyAndAddURL", "Add Download"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("btnAddDownload"));
    connect(add, &QPushButton::clicked, this, &TfrmItemProperties::AddDownload);
    layout->addWidget(buttons);
    setMinimumWidth(560);
}

// Values go over as typed, without trimming or checks, and an empty field overwrites the item's
// value too. A new field needs a line here as well as in the constructor, or its edits are lost.
void TfrmItemProperties::StoreTo(TyaDownloadItem &item) const
{
    item.SetUrl(FUrl->text());
    item.FUseAuthentication = FUseAuthentication->isChecked();
    item.FUserName = FUserName->text();
    item.FPassword = FPassword->text();
    item.FSaveTo = FSaveTo->text();
    item.FFileName = FFileName->text();
    item.FReferer = FReferer->text();
}

// The fields are stored before the base class closes the dialog. Cancel does not come through
// here, so it leaves the item unchanged.
void TfrmItemProperties::accept()
{
    StoreTo(FItem);
    QDialog::accept();
}

void TfrmItemProperties::AddDownload()
{
    // Only the values StoreTo sets come from the dialog; the rest keep a new item's defaults. The
    // item is destroyed when this method returns, so the callback must not keep a reference to it.
    TyaDownloadItem temporary;
    StoreTo(temporary);
    // Calling an empty std::function throws, hence the test; without a callback the button does
    // nothing.
    if (OnAddDownload)
        OnAddDownload(temporary);
}

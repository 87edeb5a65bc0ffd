#include "TfrmSiteItem.h"

#include "core/download/TyaSiteManager.h"
#include "gui/yDialogButtons.h"
#include "gui/yLang.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmSiteItem::TfrmSiteItem(const TyaSiteItem &item, QWidget *parent) : QDialog(parent), FItem(item)
{
    setObjectName(QStringLiteral("frmSiteItem"));
    setWindowTitle(yLang("rsSiteItem", "Site Item"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(yLang("rsOptions", "Options"), this);
    auto *form = new QFormLayout(group);
    const QString urlCaption = yLang("rsDisplayURLCaption", "URL");
    const QString userCaption = yLang("rsDisplayUserName", "User Name");
    const QString passwordCaption = yLang("rsDisplayPassword", "Password");
    FUrl = new QLineEdit(item.URL, group);
    FUrl->setObjectName(QStringLiteral("edtUrl"));
    FUrl->setAccessibleName(urlCaption);
    FUseAuthentication = new QCheckBox(yLang("rsUseAuthentication", "Use Authentication"), group);
    FUseAuthentication->setObjectName(QStringLiteral("chkUseAuthentication"));
    FUseAuthentication->setChecked(item.UseAuthentication);
    FUserName = new QLineEdit(item.UserName, group);
    FUserName->setObjectName(QStringLiteral("edtUserName"));
    FUserName->setAccessibleName(userCaption);
    FPassword = new QLineEdit(item.Password, group);
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setAccessibleName(passwordCaption);
    FPassword->setEchoMode(QLineEdit::Password);
    FEnabled = new QCheckBox(yLang("rsItemEnabled", "Enabled"), group);
    FEnabled->setObjectName(QStringLiteral("chkEnabled"));
    FEnabled->setChecked(!item.Disabled);
    form->addRow(urlCaption, FUrl);
    // Entries are per scheme, host and port: say which downloads this one gets.
    FMatches = new QLabel(group);
    FMatches->setObjectName(QStringLiteral("lblMatches"));
    FMatches->setWordWrap(true);
    const auto showMatches = [this] { FMatches->setText(TyaSiteManager::DescribeScope(FUrl->text())); };
    connect(FUrl, &QLineEdit::textChanged, this, showMatches);
    showMatches();
    form->addRow(QString(), FMatches);
    form->addRow(QString(), FUseAuthentication);
    form->addRow(userCaption, FUserName);
    form->addRow(passwordCaption, FPassword);
    form->addRow(QString(), FEnabled);
    layout->addWidget(group);
    layout->addWidget(yMakeDialogButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    setMinimumWidth(420);
}

void TfrmSiteItem::accept()
{
    // The controls are read before QDialog::accept(), because that ends exec() and the caller
    // takes Item() next. Cancel does not come through here and leaves FItem with the values the
    // dialog was opened with.
    FItem.URL = FUrl->text();
    FItem.UseAuthentication = FUseAuthentication->isChecked();
    FItem.UserName = FUserName->text();
    FItem.Password = FPassword->text();
    FItem.Disabled = !FEnabled->isChecked();
    QDialog::accept();
}

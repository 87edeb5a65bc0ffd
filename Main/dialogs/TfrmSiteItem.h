#pragma once
// One site login: the site, whether to authenticate, user name, password
// (shown as dots) and whether the entry is enabled. It edits a copy; OK
// copies the controls into it.

#include "core/download/TyaSiteItem.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmSiteItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSiteItem(const TyaSiteItem &item, QWidget *parent = nullptr);
    void accept() override;

    const TyaSiteItem &Item() const { return FItem; }

    QLineEdit *UrlEdit() const { return FUrl; }
    QCheckBox *UseAuthenticationBox() const { return FUseAuthentication; }
    QLineEdit *UserNameEdit() const { return FUserName; }
    QLineEdit *PasswordEdit() const { return FPassword; }
    QCheckBox *EnabledBox() const { return FEnabled; }
    QLabel *MatchesLabel() const { return FMatches; }

private:
    TyaSiteItem FItem;
    QLineEdit *FUrl;
    QCheckBox *FUseAuthentication;
    QLineEdit *FUserName;
    QLineEdit *FPassword;
    QCheckBox *FEnabled;
    QLabel *FMatches = nullptr;
};

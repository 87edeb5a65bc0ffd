#pragma once
// One site login: the site (usually a host name) and its credentials.

#include <QString>

struct TyaSiteItem {
    QString URL;
    bool UseAuthentication = true;
    QString Password;
    bool Disabled = false;
    QString UserName;
    // The keyring reference the file holds for Password ("" when the file
    // holds the password itself).
    QString PasswordReference;
};

#pragma once
// One site login: the site (usually a host name) and its credentials.

#include <QString>

struct TyaSiteItem {
    QString URL;
    bool UseAuthentication = true;
    QString Password;
    bool Disabled = false;
    QString UserName;
};

#pragma once
// One proxy for one request: what an entry of the proxy list gives.

#include <QString>

struct TyaProxySettings {
    QString Server;
    int Port = 0;
    QString UserName;
    QString Password;
    bool BasicAuthentication = false;  // send the credentials without waiting for a challenge
};

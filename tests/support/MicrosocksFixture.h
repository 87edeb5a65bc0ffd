#pragma once
// A private SOCKS5 proxy (microsocks) on 127.0.0.1 with a free port,
// optionally with a user name and password. Stopped by the destructor.

#include "ServerProcess.h"

#include <QString>

class MicrosocksFixture
{
public:
    MicrosocksFixture() = default;
    ~MicrosocksFixture();
    MicrosocksFixture(const MicrosocksFixture &) = delete;
    MicrosocksFixture &operator=(const MicrosocksFixture &) = delete;

    // Empty user: no authentication.
    bool start(const QString &user = QString(), const QString &password = QString());
    void stop();

    int port() const { return m_port; }
    QString error() const { return m_error; }

    static bool available();

private:
    ServerProcess m_server;
    int m_port = 0;
    QString m_error;
};

#pragma once
// A private tinyproxy on 127.0.0.1: its own config, log and pid file in a
// temporary folder, a free port, optionally basic authentication. It adds
// "Via: ... <viaName()>" to every request it forwards, so a server can tell
// that a request came through it. Stopped by the destructor.

#include "TempDir.h"

#include "ServerProcess.h"

#include <QString>

class TinyproxyFixture
{
public:
    TinyproxyFixture() = default;
    ~TinyproxyFixture();
    TinyproxyFixture(const TinyproxyFixture &) = delete;
    TinyproxyFixture &operator=(const TinyproxyFixture &) = delete;

    // Empty user: no authentication.
    bool start(const QString &user = QString(), const QString &password = QString());
    void stop();

    int port() const { return m_port; }
    QString viaName() const { return QStringLiteral("trawlex-test-proxy"); }
    QString log() const;   // tinyproxy's own log so far
    QString error() const { return m_error; }

    static bool available(); // tinyproxy is installed

private:
    TempDir m_dir;
    ServerProcess m_server;
    int m_port = 0;
    QString m_error;
};

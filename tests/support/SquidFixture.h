#pragma once
// A private squid on 127.0.0.1: its own config, logs and pid file in a
// temporary folder, a free port, no cache, optionally Basic authentication
// through basic_ncsa_auth with an htpasswd file made here. Started as root
// it drops to the "proxy" user (or "nobody"). Stopped by the destructor.

#include "TempDir.h"

#include "ServerProcess.h"

#include <QString>
#include <QStringList>

class SquidFixture
{
public:
    SquidFixture() = default;
    ~SquidFixture();
    SquidFixture(const SquidFixture &) = delete;
    SquidFixture &operator=(const SquidFixture &) = delete;

    // Empty user: no authentication.
    bool start(const QString &user = QString(), const QString &password = QString());
    void stop();

    int port() const { return m_port; }
    // "http://[user:password@]127.0.0.1:port", as a proxy variable holds it.
    QString proxyUrl(const QString &user = QString(), const QString &password = QString()) const;
    // access.log lines: "... TCP_MISS/206 ... GET http://... user ... port=<client port>"
    QStringList accessLog() const;
    QString error() const { return m_error; }

    static bool available();

private:
    TempDir m_dir;
    ServerProcess m_server;
    int m_port = 0;
    QString m_error;
};

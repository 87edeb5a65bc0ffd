#pragma once
// A private FTP server (pyftpdlib) on 127.0.0.1 serving a folder read-only,
// anonymous or with one user and password. Stopped by the destructor.

#include "ServerProcess.h"

#include <QString>

class FtpFixture
{
public:
    FtpFixture() = default;
    ~FtpFixture();
    FtpFixture(const FtpFixture &) = delete;
    FtpFixture &operator=(const FtpFixture &) = delete;

    // Empty user: anonymous login only.
    bool start(const QString &root, const QString &user = QString(), const QString &password = QString());
    // The scripted liar of FtpFaultServer.py (anonymous): fault is one of
    // its modes, cutBytes where its first RETR is cut.
    bool startFaulty(const QString &root, const QString &fault, qint64 cutBytes = 150000);
    void stop();

    int port() const { return m_port; }
    // "ftp://127.0.0.1:port" + path (no login in it).
    QString url(const QString &path) const;
    QString error() const { return m_error; }

    static bool available();

private:
    ServerProcess m_server;
    int m_port = 0;
    QString m_error;
};

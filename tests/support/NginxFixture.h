#pragma once
// A private nginx on 127.0.0.1: its own config, logs and temp folders in a
// temporary folder, a free port, static files from a given root with byte
// ranges, and a "/private/" location that needs basic authentication
// (user()/password()). With TLS it serves the same root over HTTPS too,
// with a certificate from a fresh private CA (caFile()). Stopped by the destructor.

#include "TempDir.h"

#include "ServerProcess.h"

#include <QString>
#include <QStringList>

#include <memory>

class TestCertificate;

class NginxFixture
{
public:
    NginxFixture();
    ~NginxFixture();
    NginxFixture(const NginxFixture &) = delete;
    NginxFixture &operator=(const NginxFixture &) = delete;

    bool start(const QString &root, bool tls = false);
    // Before start: log every request with its status and body bytes sent.
    void setAccessLog(bool on) { m_accessLog = on; }
    QStringList accessLog() const;  // "<request line> <status> <bytes>"
    qint64 bodyBytesSent() const;   // of every GET in the access log so far
    // Before start: the HTTPS server offers HTTP/2 too, and each access log
    // line ends with the number of the connection it came on.
    void setHttp2(bool on) { m_http2 = on; }
    // Before start: at most this many bytes per second on each connection.
    void setRateLimit(qint64 bytesPerSecond) { m_rateLimit = bytesPerSecond; }
    void stop();

    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    QString url(const QString &path) const;     // "http://127.0.0.1:port" + path
    QString tlsUrl(const QString &path) const;  // "https://127.0.0.1:port" + path
    QString caFile() const;
    QString error() const { return m_error; }
    static QString user() { return QStringLiteral("trawl"); }
    static QString password() { return QStringLiteral("s3cret"); }

    static bool available();

private:
    TempDir m_dir;
    std::unique_ptr<TestCertificate> m_certificate;
    ServerProcess m_server;
    int m_port = 0;
    int m_tlsPort = 0;
    bool m_accessLog = false;
    bool m_http2 = false;
    qint64 m_rateLimit = 0;
    QString m_error;
};

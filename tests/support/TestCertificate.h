#pragma once
// A private certificate authority and a server certificate it signed for
// 127.0.0.1 and localhost, made with the openssl command into a temporary
// folder. Clients trust caFile() (a PEM file) or caDir() (a folder of
// hashed certificate names, as SSL_CERT_DIR wants).

#include "TempDir.h"

#include <QString>

class TestCertificate
{
public:
    TestCertificate();
    bool ok() const { return m_ok; }
    QString certFile() const { return m_dir.file(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.file(QStringLiteral("key.pem")); }
    QString caFile() const { return m_dir.file(QStringLiteral("ca.pem")); }
    QString caDir() const { return m_dir.file(QStringLiteral("cadir")); }
    QString error() const { return m_error; }

private:
    bool run(const QStringList &arguments, QByteArray *output = nullptr);

    TempDir m_dir;
    bool m_ok = false;
    QString m_error;
};

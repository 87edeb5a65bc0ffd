#pragma once
// A self-signed certificate for 127.0.0.1 and localhost, made with the
// openssl command into a temporary folder. The certificate file doubles as
// the CA file a client trusts.

#include "TempDir.h"

#include <QString>

class TestCertificate
{
public:
    TestCertificate();
    bool ok() const { return m_ok; }
    QString certFile() const { return m_dir.file(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.file(QStringLiteral("key.pem")); }
    QString error() const { return m_error; }

private:
    TempDir m_dir;
    bool m_ok = false;
    QString m_error;
};

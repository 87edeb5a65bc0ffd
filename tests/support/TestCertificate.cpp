/*
 * Runs the openssl command to completion inside the constructor, so ok() and error() are settled
 * before a test can use the object.
 */
#include "TestCertificate.h"

#include <QProcess>

TestCertificate::TestCertificate()
{
    QProcess openssl;
    // Merging the channels lets readAll() below collect openssl's diagnostics, which go to stderr,
    // for error().
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), keyFile(), QStringLiteral("-out"), certFile()});
    // This is also false when openssl could not be started at all, so a missing program gives the
    // same message.
    if (!openssl.waitForFinished(30000)) {
        openssl.kill();
        openssl.waitForFinished(5000);
        m_error = QStringLiteral("openssl did not finish");
        return;
    }
    m_ok = openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    if (!m_ok)
        m_error = QString::fromLocal8Bit(openssl.readAll());
}

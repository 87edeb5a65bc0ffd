/*
 * Builds a throwaway certificate chain by running openssl step by step in the constructor: a
 * self-signed CA, a server key and request, the server certificate signed by that CA, then the
 * CA's subject hash, which names its copy in the certificate folder. Later steps read files left
 * by earlier ones, so the first failure ends the chain, with ok() false and the reason in error().
 */
#include "TestCertificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>

TestCertificate::TestCertificate()
{
    const QString caKey = m_dir.file(QStringLiteral("ca.key"));
    const QString request = m_dir.file(QStringLiteral("server.csr"));
    const QString extensions = m_dir.writeText(
        QStringLiteral("server.ext"),
        QStringLiteral("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n"));
    QByteArray hash;
    m_ok = run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=Trawlex Test CA"), QStringLiteral("-addext"),
                QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"), caKey,
                QStringLiteral("-out"), caFile()})
           && run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), keyFile(),
                   QStringLiteral("-out"), request})
           && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
                   caFile(), QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), certFile()})
           && run({QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"), QStringLiteral("-in"),
                   caFile()},
                  &hash);
    if (!m_ok)
        return;
    // The name OpenSSL looks for in a certificate folder.
    QDir().mkpath(caDir());
    // openssl ends the hash with a newline, hence trimmed(): "1a2b3c4d\n" gives cadir/1a2b3c4d.0.
    // The suffix numbers certificates that share a hash.
    m_ok = QFile::copy(caFile(), caDir() + u'/' + QString::fromLatin1(hash.trimmed()) + QStringLiteral(".0"));
    if (!m_ok)
        m_error = QStringLiteral("cannot fill the certificate folder");
}

bool TestCertificate::run(const QStringList &arguments, QByteArray *output)
{
    QProcess openssl;
    // With output wanted, stdout stays separate so that a warning cannot end up in the hash;
    // otherwise both streams are merged for the error text.
    openssl.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // Also false when openssl could not be started, so a missing program reports this same
    // message.
    if (!openssl.waitForFinished(30000)) {
        openssl.kill();
        openssl.waitForFinished(5000);
        m_error = QStringLiteral("openssl did not finish");
        return false;
    }
    const QByteArray text = openssl.readAllStandardOutput();
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(text + openssl.readAllStandardError());
        return false;
    }
    if (output)
        *output = text;
    return true;
}

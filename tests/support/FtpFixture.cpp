/*
 * Runs a Python FTP server as a child process for tests, either plain pyftpdlib or the fault
 * script. Both start methods pick a free loopback port, hand it to the server process and keep it
 * for url(), so url() is meaningful only after a successful start.
 */
#include "FtpFixture.h"

#include "TestPorts.h"

#include <QFileInfo>

namespace {

// The distribution's interpreter: pyftpdlib is a Debian package.
const char kPython[] = "/usr/bin/python3";

} // namespace

FtpFixture::~FtpFixture()
{
    stop();
}

// Really imports the module, since an interpreter may lack it. A failed start, a timeout, a crash
// or a non-zero exit all count as unavailable.
bool FtpFixture::available()
{
    if (!QFileInfo::exists(QString::fromLatin1(kPython)))
        return false;
    QProcess probe;
    probe.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

QString FtpFixture::url(const QString &path) const
{
    return QStringLiteral("ftp://127.0.0.1:%1%2").arg(m_port).arg(path);
}

bool FtpFixture::start(const QString &root, const QString &user, const QString &password)
{
    // Another process can take the port between the pick and the server's bind, so each attempt
    // picks a new one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port <= 0)
            continue;
        // Without pyftpdlib's -w option the folder is served read-only.
        QStringList args = {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                            QStringLiteral("-d"), root};
        if (!user.isEmpty())
            args << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
        if (m_server.start(QString::fromLatin1(kPython), args, {m_port}, 10000))
            return true;
        m_error = m_server.error();
    }
    return false;
}

bool FtpFixture::startFaulty(const QString &root, const QString &fault, qint64 cutBytes)
{
    const QString script = QStringLiteral(TRAWLEX_SOURCE_DIR "/tests/support/FtpFaultServer.py");
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port <= 0)
            continue;
        if (m_server.start(QString::fromLatin1(kPython),
                           {script, QString::number(m_port), root, fault, QString::number(cutBytes)}, {m_port}, 10000))
            return true;
        // Overwritten by each failed attempt, so the last failure is reported.
        m_error = m_server.error();
    }
    return false;
}

void FtpFixture::stop()
{
    m_server.stop();
}

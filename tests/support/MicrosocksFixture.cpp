/*
 * Runs microsocks as a child process through ServerProcess, so tests can connect through a real
 * SOCKS5 proxy. start() finds the program, takes a free port and retries with another if the proxy
 * does not come up; port() then tells the test where to connect.
 */
#include "MicrosocksFixture.h"

#include "TestPorts.h"

#include <QStandardPaths>

namespace {

QString microsocksProgram()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("microsocks"));
    // The first search looks in PATH only; this one still finds the program when PATH lacks the
    // system folders.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("microsocks"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    return path;
}

} // namespace

MicrosocksFixture::~MicrosocksFixture()
{
    stop();
}

bool MicrosocksFixture::available()
{
    return !microsocksProgram().isEmpty();
}

bool MicrosocksFixture::start(const QString &user, const QString &password)
{
    const QString program = microsocksProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("microsocks is not installed");
        return false;
    }
    // The port is free when asked for but may be taken before microsocks binds it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port <= 0)
            continue;
        QStringList args{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port)};
        if (!user.isEmpty())
            args << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
        if (m_server.start(program, args, {m_port}, 5000))
            return true;
        // Holds the latest failure, so after five failed starts error() describes the last one.
        m_error = m_server.error();
    }
    return false;
}

void MicrosocksFixture::stop()
{
    m_server.stop();
}

/*
 * Writes a tinyproxy configuration into the fixture's folder and runs the program on it through
 * ServerProcess. start() finds the program, then makes up to five attempts, each with a newly
 * chosen port and a rewritten configuration, so port() belongs to the last attempt.
 */
#include "TinyproxyFixture.h"

#include "TestPorts.h"

#include <QFile>
#include <QStandardPaths>

namespace {

QString tinyproxyProgram()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    // An ordinary user's PATH may leave out /usr/sbin, so the usual folders are searched by name
    // as a second step.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    return path;
}

} // namespace

TinyproxyFixture::~TinyproxyFixture()
{
    stop();
}

bool TinyproxyFixture::available()
{
    return !tinyproxyProgram().isEmpty();
}

bool TinyproxyFixture::start(const QString &user, const QString &password)
{
    const QString program = tinyproxyProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("tinyproxy is not installed");
        return false;
    }
    // The port is free when asked for but may be taken before tinyproxy
    // binds it; a few tries settle that.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port <= 0)
            continue;
        // The three strings go into a single arg() call, which replaces their markers together, so
        // a "%" followed by a digit in a path is not taken for a marker.
        QString config = QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                                        "LogFile \"%2\"\nLogLevel Info\nPidFile \"%3\"\n"
                                        "Allow 127.0.0.1\nViaProxyName \"%4\"\n")
                             .arg(m_port)
                             .arg(m_dir.file(QStringLiteral("tinyproxy.log")), m_dir.file(QStringLiteral("tinyproxy.pid")),
                                  viaName());
        if (!user.isEmpty())
            config += QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
        const QString configFile = m_dir.writeText(QStringLiteral("tinyproxy.conf"), config);
        // With -d tinyproxy stays in the foreground, so the process started here remains the
        // server itself.
        if (m_server.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), configFile}, {m_port}, 5000))
            return true;
        m_error = m_server.error();
    }
    return false;
}

void TinyproxyFixture::stop()
{
    m_server.stop();
}

QString TinyproxyFixture::log() const
{
    QFile f(m_dir.file(QStringLiteral("tinyproxy.log")));
    // An empty result can mean an empty log or one that cannot be opened, for example before the
    // first start().
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

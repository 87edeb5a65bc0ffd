/*
 * Runs one child process at a time and treats it as ready once its ports accept connections.
 */
#include "ServerProcess.h"

#include "TestPorts.h"

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start(const QString &program, const QStringList &arguments, const QList<int> &ports,
                          int readyTimeoutMs)
{
    // A restart ends the previous process first, since one QProcess cannot run two.
    stop();
    m_error.clear();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // The timeout applies to each port in turn, so two ports at 5000 ms may take 10 s.
    for (int port : ports) {
        if (!waitForLoopbackPort(port, readyTimeoutMs)) {
            // Read before stop(), while the output, with stderr merged in, explains the failure.
            m_error = QString::fromLocal8Bit(m_process.readAll());
            stop();
            return false;
        }
    }
    return true;
}

void ServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Up to 5 s for a clean exit, then up to 5 s more after the kill.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

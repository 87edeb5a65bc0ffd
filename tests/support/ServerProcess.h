#pragma once
// A server program a test fixture runs on loopback ports: started, waited
// for until its ports accept connections, and stopped (terminate, then kill)
// by stop() or the destructor.

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class ServerProcess
{
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // False with error() set when the program does not start or a port
    // does not accept connections within readyTimeoutMs (then it is stopped).
    bool start(const QString &program, const QStringList &arguments, const QList<int> &ports, int readyTimeoutMs);
    void stop();
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QString m_error;
};

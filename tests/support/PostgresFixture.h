#pragma once
// A private PostgreSQL server for one test: Debian's server programs, a new
// data folder in a temporary folder, a free 127.0.0.1 port, trust for the
// user "trawlex". The server refuses to run as root, so as root it runs as
// the "postgres" system user. Stopped and removed by the destructor.

#include <QString>

class PostgresFixture
{
public:
    PostgresFixture() = default;
    ~PostgresFixture();
    PostgresFixture(const PostgresFixture &) = delete;
    PostgresFixture &operator=(const PostgresFixture &) = delete;

    // False with error() when the server programs are missing or it does
    // not start (the caller skips). With a password, connections over TCP
    // must give it (SCRAM); without, they are trusted.
    bool start(const QString &password = QString());
    // Stops at once, as a crash or a pulled cable would look to a client.
    void kill();
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // "postgresql://trawlex@127.0.0.1:<port>/postgres"
    QString url() const;

private:
    bool runAsServerUser(const QStringList &command, QString *output = nullptr);

    QString m_dir;
    QString m_error;
    int m_port = 0;
    bool m_running = false;
};

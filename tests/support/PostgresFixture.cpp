/*
 * Creates a throwaway database cluster with initdb and runs it through pg_ctl, both as short-lived
 * commands. The server itself stays in the background after pg_ctl returns, so no QProcess stands
 * for it; m_running records that there is something to stop. The data, the socket, the log and the
 * short-lived password file share one temporary folder. Destruction stops the server first and
 * then deletes that folder.
 */
#include "PostgresFixture.h"

#include "TestPorts.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

} // namespace

PostgresFixture::~PostgresFixture()
{
    kill();
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

// Runs one command to its end, through runuser when the test is root. The list must not be empty,
// since its first entry is the program. True means a normal exit with code 0 within 60 seconds;
// output gets stdout and stderr together, on failure too.
bool PostgresFixture::runAsServerUser(const QStringList &command, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                            QStringLiteral("--")} + command);
    else
        process.start(command.first(), command.mid(1));
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

bool PostgresFixture::start(const QString &password)
{
    if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
        m_error = QStringLiteral("PostgreSQL 15 is not installed (package postgresql)");
        return false;
    }
    // This also guarantees the account entry that the chown step below reads without a check of
    // its own.
    if (::geteuid() == 0 && !::getpwnam("postgres")) {
        m_error = QStringLiteral("no postgres system user to run the server as");
        return false;
    }
    // mkdtemp replaces the six X in this buffer, so the real name is read back from it afterwards.
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/trawlex-pg-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    m_dir = QString::fromLocal8Bit(pattern);
    // Mode 0711: other users can pass through to a name they know but cannot list the folder.
    QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    const QString data = m_dir + QStringLiteral("/data");
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("postgres");
        // The folder was made by root; without this the server user could not create the data
        // folder in it.
        if (::chown(QFile::encodeName(m_dir).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand the folder to the postgres user");
            return false;
        }
    }
    QString output;
    QStringList initdb = {kBin + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
                          QStringLiteral("trawlex"), QStringLiteral("-E"), QStringLiteral("UTF8")};
    if (password.isEmpty()) {
        initdb << QStringLiteral("-A") << QStringLiteral("trust");
    } else {
        const QString pwfile = m_dir + QStringLiteral("/pwfile");
        QFile file(pwfile);
        if (!file.open(QIODevice::WriteOnly) || file.write(password.toUtf8() + '\n') < 0) {
            m_error = QStringLiteral("cannot write the password file");
            return false;
        }
        // Closing writes out the buffered password before initdb, another process, reads the file.
        file.close();
        // Read by the server user once, removed right after.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // Connections over the Unix socket stay trusted; the password is asked for over TCP.
        initdb << QStringLiteral("--auth-local=trust") << QStringLiteral("--auth-host=scram-sha-256")
               << QStringLiteral("--pwfile=") + pwfile;
    }
    const bool made = runAsServerUser(initdb, &output);
    // Done before the result is checked, so the password file goes after a failed initdb too.
    // Without a password there is no file and this does nothing.
    QFile::remove(m_dir + QStringLiteral("/pwfile"));
    if (!made) {
        m_error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    // Another process may take the port first: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        // The socket goes into the fixture's folder because the default one may not be writable.
        // Data that is thrown away can do without fsync.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_port).arg(m_dir);
        // With -w, pg_ctl returns success once the server is ready, so callers can connect right
        // after start().
        if (runAsServerUser({kBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"), options,
                             QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"), QStringLiteral("-w"),
                             QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                            &output)) {
            m_running = true;
            return true;
        }
    }
    QFile log(m_dir + QStringLiteral("/server.log"));
    // Only the last 2000 bytes of the log are added, where the reason for the last try stands.
    m_error = QStringLiteral("the server did not start: ") + output
              + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString());
    return false;
}

void PostgresFixture::kill()
{
    if (!m_running)
        return;
    // Cleared first, so a second call, such as the destructor's after a test's own kill(), does
    // nothing. Immediate mode ends the server without a clean shutdown.
    m_running = false;
    runAsServerUser({kBin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

QString PostgresFixture::url() const
{
    // The URL carries no password; after a start with one, the client must supply it separately.
    // The postgres database is one that initdb creates.
    return QStringLiteral("postgresql://trawlex@127.0.0.1:%1/postgres").arg(m_port);
}

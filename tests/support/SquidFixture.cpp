/*
 * Runs Squid as a private proxy on a loopback port, open to local clients or closed to those
 * without a login. start() collects the settings that stay the same in one text, then tries ports,
 * writing the file anew with its port line in front. With a user name, a password file made by
 * openssl is checked by Squid's own helper program. Configuration, logs and password file share
 * one temporary folder, from which accessLog() and the error text are read.
 */
#include "SquidFixture.h"

#include "TestPorts.h"

#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kSquid = QStringLiteral("/usr/sbin/squid");
const QString kBasicAuth = QStringLiteral("/usr/lib/squid/basic_ncsa_auth");

// An htpasswd line ("user:$apr1$...") by openssl.
QString passwordLine(const QString &user, const QString &password, QString &error)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin")});
    // The password goes through stdin, which keeps it out of the process list. Closing the channel
    // then marks the end of input for openssl.
    openssl.write(password.toUtf8() + '\n');
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl passwd failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        return QString();
    }
    // The result always holds at least the colon and the line end, so an empty string can stand
    // for failure.
    return user + u':' + QString::fromLatin1(openssl.readAllStandardOutput().trimmed()) + u'\n';
}

} // namespace

SquidFixture::~SquidFixture()
{
    stop();
}

bool SquidFixture::available()
{
    return QFile::exists(kSquid) && QFile::exists(kBasicAuth);
}

bool SquidFixture::start(const QString &user, const QString &password)
{
    if (!available()) {
        m_error = QStringLiteral("squid is not installed (Debian package squid)");
        return false;
    }
    const QString dir = m_dir.path();
    // File names follow %1 directly, so the path has to end with a slash for them to land in the
    // folder. With caching denied, a repeated request goes to the origin server again, and the
    // zero shutdown lifetime keeps a stop from waiting for open clients.
    QString config = QStringLiteral(
                         "pid_filename %1squid.pid\ncache deny all\ncache_mem 8 MB\n"
                         "access_log stdio:%1access.log trawlex\ncache_log %1cache.log\ncache_store_log none\n"
                         "coredump_dir %1\nnetdb_filename none\npinger_enable off\nlogfile_rotate 0\n"
                         "shutdown_lifetime 0 seconds\nacl local src 127.0.0.1/32\n")
                         .arg(dir);
    // Squid's own line with the client's port after it (kept out of arg()),
    // named before access_log uses it.
    config.prepend(QStringLiteral("logformat trawlex %ts.%03tu %6tr %>a %Ss/%03>Hs %<st %rm %ru %[un %Sh/%<a %mt port=%>p\n"));
    if (geteuid() == 0) {
        // squid will not keep root: its user must reach the folder.
        const char *name = getpwnam("proxy") ? "proxy" : "nobody";
        config += QStringLiteral("cache_effective_user %1\n").arg(QLatin1String(name));
        // Mode 0777, because the account Squid switches to must also create its logs here.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                       | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    }
    if (user.isEmpty()) {
        // Squid takes the first http_access line that matches, so the order matters: deny first
        // would refuse everyone.
        config += QStringLiteral("http_access allow local\nhttp_access deny all\n");
    } else {
        const QString line = passwordLine(user, password, m_error);
        if (line.isEmpty())
            return false;
        const QString passwd = m_dir.writeText(QStringLiteral("passwd"), line);
        // The helper runs under Squid's account, which may not own this file, so others need to
        // read it.
        QFile::setPermissions(passwd, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                          | QFileDevice::ReadGroup);
        // Two names on one http_access line must both match: a local address and a valid login.
        // The auth_param lines come first because Squid rejects a proxy_auth rule while no login
        // scheme is set up.
        config += QStringLiteral("auth_param basic program %1 %2\nauth_param basic realm trawlex-test\n"
                                 "acl authed proxy_auth REQUIRED\nhttp_access allow local authed\n"
                                 "http_access deny all\n")
                      .arg(kBasicAuth, passwd);
    }
    // The port is free when asked for but may be taken before squid binds
    // it; a few tries settle that.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        if (m_port <= 0)
            continue;
        // arg() works on the port line alone, before the rest is joined, so the percent codes of
        // the log format stay untouched.
        const QString file = m_dir.writeText(QStringLiteral("squid.conf"),
                                             QStringLiteral("http_port 127.0.0.1:%1\n").arg(m_port) + config);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                        | QFileDevice::ReadGroup);
        // With -N Squid stays in the foreground as the process m_server started, so stop() reaches
        // it.
        if (m_server.start(kSquid, {QStringLiteral("-N"), QStringLiteral("-f"), file}, {m_port}, 15000))
            return true;
        // Squid's log is added because it holds the reason for a refused start. Each failed try
        // replaces the text, so the last one is reported.
        m_error = m_server.error() + QString::fromLocal8Bit(m_dir.read(QStringLiteral("cache.log")));
    }
    return false;
}

void SquidFixture::stop()
{
    m_server.stop();
}

QString SquidFixture::proxyUrl(const QString &user, const QString &password) const
{
    // The login is independent of the one given to start(), so a test can also pass a wrong one.
    // It goes in as it stands: user "u" with password "p" gives "u:p@", and characters special in
    // a URL must already be encoded.
    const QString login = user.isEmpty() ? QString() : user + u':' + password + u'@';
    return QStringLiteral("http://") + login + QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

QStringList SquidFixture::accessLog() const
{
    return QString::fromLocal8Bit(m_dir.read(QStringLiteral("access.log"))).split(u'\n', Qt::SkipEmptyParts);
}

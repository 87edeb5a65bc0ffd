/*
 * Writes an nginx configuration into a temporary folder and runs nginx on it as a foreground
 * child. start() builds the whole text from the options set so far, so a setter called later has
 * no effect on a running server. Each try takes new ports and writes the file again, until the
 * server process reports that its ports accept connections. The access log that nginx writes is
 * read back from the same folder to list requests and add up the bytes sent.
 */
#include "NginxFixture.h"

#include "TestCertificate.h"
#include "TestPorts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString nginxProgram()
{
    // With folders given, findExecutable searches these and not PATH, which often lacks /usr/sbin
    // for a normal user.
    return QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

} // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// TestCertificate, which the header only declares.
NginxFixture::NginxFixture() = default;

NginxFixture::~NginxFixture()
{
    stop();
}

bool NginxFixture::available()
{
    return !nginxProgram().isEmpty();
}

QString NginxFixture::url(const QString &path) const
{
    // The path goes in last, so a percent sign in it, as in "/a%20b", is not taken for a
    // placeholder by a later arg().
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString NginxFixture::tlsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_tlsPort).arg(path);
}

QString NginxFixture::caFile() const
{
    // Empty until a start with TLS has made the certificate.
    return m_certificate ? m_certificate->caFile() : QString();
}

bool NginxFixture::start(const QString &root, bool tls)
{
    const QString program = nginxProgram();
    if (program.isEmpty()) {
        m_error = QStringLiteral("nginx is not installed");
        return false;
    }
    if (tls && !m_certificate) {
        m_certificate = std::make_unique<TestCertificate>();
        if (!m_certificate->ok()) {
            m_error = m_certificate->error();
            return false;
        }
    }
    QDir().mkpath(m_dir.file(QStringLiteral("tmp")));
    // The {PLAIN} mark tells nginx that the password follows unhashed.
    m_dir.writeText(QStringLiteral("htpasswd"), user() + QStringLiteral(":{PLAIN}") + password() + u'\n');
    // nginx would resolve a relative root against its -p prefix, the temporary folder, not the
    // test's working directory.
    const QString cleanRoot = QDir(root).absolutePath();
    // A port found free can be taken by another process before nginx binds it, so a failed start
    // is tried again with new ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        m_tlsPort = tls ? freeLoopbackPort() : 0;
        // Both servers listen on the same address, so equal ports would clash. Such a draw uses up
        // one of the five tries.
        if (m_port <= 0 || (tls && (m_tlsPort <= 0 || m_tlsPort == m_port)))
            continue;
        const QString tmp = m_dir.file(QStringLiteral("tmp"));
        QString locations = QStringLiteral(
                                "    location /private/ { auth_basic \"trawlex\"; auth_basic_user_file %1; }\n")
                                .arg(m_dir.file(QStringLiteral("htpasswd")));
        // The two texts go in with one arg() call, so a percent sign in the root path is not
        // replaced by the second text.
        QString servers = QStringLiteral("  server {\n    listen 127.0.0.1:%1;\n    root %2;\n%3  }\n")
                              .arg(m_port)
                              .arg(cleanRoot, locations);
        if (tls)
            servers += QStringLiteral("  server {\n    listen 127.0.0.1:%1 ssl%6;\n    root %2;\n"
                                      "    ssl_certificate %3;\n    ssl_certificate_key %4;\n%5  }\n")
                           .arg(m_tlsPort)
                           .arg(cleanRoot, m_certificate->certFile(), m_certificate->keyFile(), locations,
                                m_http2 ? QStringLiteral(" http2") : QString());
        // With daemon and master process off, nginx stays the one process that m_server started
        // and can stop. The temp paths point into the fixture's folder because the built-in ones
        // may not be writable for the user running the test.
        const QString config =
            QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\npid %1;\nerror_log %2 warn;\n"
                           "events { worker_connections 1024; }\n"
                           "http {\n%5  sendfile on;\n  keepalive_requests 1000000;\n"
                           "  client_body_temp_path %3/body;\n  proxy_temp_path %3/proxy;\n"
                           "  fastcgi_temp_path %3/fastcgi;\n  uwsgi_temp_path %3/uwsgi;\n  scgi_temp_path %3/scgi;\n"
                           "  types { text/html html; application/zip zip; image/jpeg jpg; }\n"
                           "  default_type application/octet-stream;\n%4}\n")
                .arg(m_dir.file(QStringLiteral("nginx.pid")), m_dir.file(QStringLiteral("error.log")), tmp, servers,
                     (m_accessLog ? QStringLiteral("  log_format trawlex '$request $status $body_bytes_sent%2';\n"
                                                   "  access_log %1 trawlex;\n")
                                        .arg(m_dir.file(QStringLiteral("access.log")),
                                             m_http2 ? QStringLiteral(" $connection") : QString())
                                  : QStringLiteral("  access_log off;\n"))
                         + (m_rateLimit > 0 ? QStringLiteral("  limit_rate %1;\n").arg(m_rateLimit) : QString()));
        const QString configFile = m_dir.writeText(QStringLiteral("nginx.conf"), config);
        QList<int> ports = {m_port};
        if (tls)
            ports << m_tlsPort;
        // The -e option covers messages nginx logs before it has read error_log from the
        // configuration.
        if (m_server.start(program,
                           {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"), configFile, QStringLiteral("-e"),
                            m_dir.file(QStringLiteral("error.log"))},
                           ports, 5000))
            return true;
        m_error = m_server.error();
    }
    return false;
}

void NginxFixture::stop()
{
    m_server.stop();
}

QStringList NginxFixture::accessLog() const
{
    QFile f(m_dir.file(QStringLiteral("access.log")));
    // No file, as when logging is off, reads as no requests.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

qint64 NginxFixture::bodyBytesSent() const
{
    // Group 2 is the body size: "GET /a.zip HTTP/1.1 206 1000 7" adds 1000, and the connection
    // number 7 is matched but ignored. Lines of other methods do not match and add nothing. nginx
    // logs a request when it ends, so a transfer still under way is not in the sum.
    static const QRegularExpression line(QStringLiteral("^GET \\S+ \\S+ (\\d+) (\\d+)( \\d+)?$"));
    qint64 sum = 0;
    for (const QString &l : accessLog())
        if (const QRegularExpressionMatch m = line.match(l); m.hasMatch())
            sum += m.captured(2).toLongLong();
    return sum;
}

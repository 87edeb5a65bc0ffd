/*
 * Runs a cpp-httplib server on its own thread and records requests before they are routed. The
 * test thread reads the record while handlers add to it, so m_lock guards both the list and the
 * stopped flag that stall() waits on. Handlers are registered first, then start() binds, launches
 * the loop and waits until it accepts connections. stop() wakes stalled handlers and cuts open
 * connections before it joins the thread.
 */
#include "TestHttpServer.h"

#include "TestCertificate.h"
#include "TestPorts.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

TestHttpServer::TestHttpServer(bool tls) : m_tls(tls)
{
    if (tls) {
        // The certificate files must exist before SSLServer is constructed, because it loads them
        // there. A failure is not reported here but makes start() answer false.
        m_certificate = std::make_unique<TestCertificate>();
        const QByteArray cert = QFile::encodeName(m_certificate->certFile());
        const QByteArray key = QFile::encodeName(m_certificate->keyFile());
        m_server = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    // Idle kept-alive connections are shut down by stop(); this is only a
    // bound for a client that lingers while the server runs.
    m_server->set_keep_alive_timeout(1);
    // Headers and body go out at once instead of waiting for delayed ACKs.
    m_server->set_tcp_nodelay(true);
    // Runs before routing, so requests for paths without a handler are recorded too; Unhandled
    // lets the normal routing go on.
    m_server->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        Seen seen;
        seen.method = QString::fromStdString(req.method);
        seen.path = QString::fromStdString(req.path);
        seen.remotePort = req.remote_port;
        for (const auto &[name, value] : req.headers)
            seen.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        std::lock_guard lock(m_lock);
        m_requests.append(seen);
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

bool TestHttpServer::start()
{
    if (m_tls && (!m_certificate || !m_certificate->ok()))
        return false;
    if (!m_server->is_valid())
        return false;
    // Binding before the thread starts makes the port, and so url(), known by the time start()
    // returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    {
        std::lock_guard lock(m_lock);
        m_stopped = false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only works once the loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return m_server->is_running() && waitForLoopbackPort(m_port, 5000);
}

namespace {

// Shuts down this process's accepted connections on port: a connection
// kept alive then ends at once instead of after the keep-alive time-out.
void shutDownConnections(int port)
{
    // Socket descriptors appear here as links without a real target, which QDir lists only with
    // the System flag.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        // Only accepted connections pass these checks. With the server on port 40000, an accepted
        // socket has local port 40000; a client socket in this same process has 40000 as its peer
        // port and is skipped. The listening socket has no peer, so getpeername() fails for it.
        // shutdown() leaves the descriptor open for its owner to close.
        sockaddr_in local {};
        sockaddr_in peer {};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLength) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != port
            || ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        ::shutdown(fd, SHUT_RDWR);
    }
}

} // namespace

void TestHttpServer::stop()
{
    {
        // Set under the lock so that a stall() between checking the flag and going to sleep cannot
        // miss the notification. This comes before the join, which would otherwise wait for the
        // whole stall.
        std::lock_guard lock(m_lock);
        m_stopped = true;
    }
    m_stopping.notify_all();
    if (m_server)
        m_server->stop();
    if (m_port > 0)
        shutDownConnections(m_port);
    if (m_thread.joinable())
        m_thread.join();
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

QString TestHttpServer::url(const QString &pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

QString TestHttpServer::caFile() const
{
    return m_certificate ? m_certificate->caFile() : QString();
}

QList<TestHttpServer::Seen> TestHttpServer::requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

int TestHttpServer::count(const QString &method, const QString &path) const
{
    // Exact, case-sensitive match on a path without its query: "/page?x=1" counts as "/page".
    std::lock_guard lock(m_lock);
    int n = 0;
    for (const Seen &seen : m_requests)
        if (seen.method == method && seen.path == path)
            ++n;
    return n;
}

void TestHttpServer::clearRequests()
{
    std::lock_guard lock(m_lock);
    m_requests.clear();
}

void TestHttpServer::stall(int ms)
{
    std::unique_lock lock(m_lock);
    // The wait releases m_lock, so other handlers can still record requests meanwhile. The
    // predicate also makes a stall that begins after stop() return at once.
    m_stopping.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopped; });
}

/*
 * Accepts connections one at a time on a single thread, reads each request head and hands the
 * socket to the test's script, then closes it. The script runs on that thread, so a slow one holds
 * up the next connection. Waits are cut into short slices that check m_stop, which is how stop()
 * gets the thread to end.
 */
#include "TestRawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

TestRawServer::TestRawServer(Script script) : m_script(std::move(script)) {}

TestRawServer::Script TestRawServer::reply(const QByteArray &bytes)
{
    return [bytes](TestRawServer &server, int socket, const QByteArray &) { server.send(socket, bytes); };
}

TestRawServer::~TestRawServer()
{
    stop();
}

bool TestRawServer::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one at bind(); getsockname() then reads it back
    // into addr.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(addr.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void TestRawServer::stop()
{
    // The thread polls m_listen, so the socket is closed only after the join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
}

bool TestRawServer::send(int socket, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size() && !m_stop) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
        // peer into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return done == bytes.size();
}

void TestRawServer::pause(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

QByteArray TestRawServer::readRequest(int socket, int timeoutMs)
{
    QByteArray request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The size is checked before each read, so the result can pass 65536 by up to 4095 bytes.
    // Bytes received along with the empty line, such as the start of a body, are kept. On a
    // time-out or close, whatever has arrived is returned.
    while (!m_stop && !request.contains("\r\n\r\n") && request.size() < 65536
           && std::chrono::steady_clock::now() < deadline) {
        pollfd c {socket, POLLIN, 0};
        if (::poll(&c, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
    }
    return request;
}

void TestRawServer::run()
{
    while (!m_stop) {
        pollfd p {m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        // Counted before anything is read, so a client that sends nothing counts too; its script
        // call gets an empty request.
        ++m_connections;
        const QByteArray request = readRequest(client, 5000);
        if (!m_stop)
            m_script(*this, client, request);
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }
}

#pragma once
// A TCP server on 127.0.0.1 that answers every connection with bytes the
// test scripts, for answers no HTTP library would send: garbage headers,
// bodies cut short, silence. Connections are served one after another on
// the server's thread; the destructor stops it.

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

class TestRawServer
{
public:
    // Called per connection after the request head was read (up to the empty
    // line, at most 64 KB). Use send() and pause(); returning closes the
    // connection.
    using Script = std::function<void(TestRawServer &server, int socket, const QByteArray &request)>;

    explicit TestRawServer(Script script);
    // Answers each connection with these bytes and closes it.
    static Script reply(const QByteArray &bytes);
    ~TestRawServer();
    TestRawServer(const TestRawServer &) = delete;
    TestRawServer &operator=(const TestRawServer &) = delete;

    bool start();
    void stop();
    int port() const { return m_port; }
    int connections() const { return m_connections.load(); }

    // For scripts: writes all bytes (false when the peer is gone); waits up to
    // ms or until the server stops.
    bool send(int socket, const QByteArray &bytes);
    void pause(int ms);
    // For scripts of kept-alive connections: the next request head on the
    // connection (up to the empty line); empty when the peer closed it or
    // none came within timeoutMs.
    QByteArray readRequest(int socket, int timeoutMs);

private:
    void run();

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
};

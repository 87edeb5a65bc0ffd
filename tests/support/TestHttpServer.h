#pragma once
// An in-process HTTP or HTTPS server on 127.0.0.1 (cpp-httplib) that a test
// scripts with handlers. It records every request it receives, offers a
// stall that ends early when the server stops, and is stopped by its
// destructor.
//
//     TestHttpServer server;
//     server.http().Get("/page", [](const httplib::Request &, httplib::Response &res) {
//         res.set_content("<html></html>", "text/html");
//     });
//     ASSERT_TRUE(server.start());
//     yGetHtml(server.url("/page"), ...);

#include <httplib.h>

#include <QList>
#include <QMultiMap>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TestCertificate;

class TestHttpServer
{
public:
    struct Seen {
        QString method;
        QString path;                      // without the query
        QMultiMap<QString, QString> headers; // names in lower case
        int remotePort = 0;                  // the same port: the same connection
        QString header(const QString &name) const { return headers.value(name.toLower()); }
    };

    // tls: HTTPS with a fresh self-signed certificate (see caFile()).
    explicit TestHttpServer(bool tls = false);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    // Register handlers here before start().
    httplib::Server &http() { return *m_server; }

    // Binds a free port and serves in a thread; false when it could not.
    bool start();
    void stop();

    int port() const { return m_port; }
    QString baseUrl() const;                      // "http://127.0.0.1:port"
    QString url(const QString &pathAndQuery) const; // baseUrl() + path
    QString caFile() const;                       // "" for plain HTTP

    QList<Seen> requests() const;
    int count(const QString &method, const QString &path) const;
    void clearRequests();

    // Sleeps in a handler up to ms, or until the server stops.
    void stall(int ms);

private:
    std::unique_ptr<TestCertificate> m_certificate;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_tls = false;

    mutable std::mutex m_lock;
    std::condition_variable m_stopping;
    bool m_stopped = false;
    QList<Seen> m_requests;
};

#pragma once
// Which hosts get a new connection for every request, and when a failed
// request deserves one more try on a new connection. A connection that is
// reused can start its answer with bytes an earlier answer left behind (a
// body longer than its Content-Length, closed late), so the request fails
// with a protocol error that says nothing about the request itself.
// Process-wide (every transfer and page thread asks it), guarded by a lock.

#include <QSet>
#include <QString>

#include <mutex>

class TyaConnectionReuse
{
public:
    static TyaConnectionReuse &Instance();

    // Whether requests to the URL's host are to use a new connection each.
    bool Forbidden(const QString &url) const;
    // From now on they are; the log names the host the first time.
    void Forbid(const QString &url);

    // "scheme://host:port" of a URL, lower case.
    static QString HostOf(const QString &url);

private:
    mutable std::mutex FLock;
    QSet<QString> FHosts;
};

// A failed request that is tried once more at once on a new connection:
// it went over a reused connection, nothing of its body reached the
// caller, and the failure is one a stale connection gives (an answer that
// is no HTTP, a malformed status line, the connection closed or reset
// before any byte of an answer: headerSeen false). leftovers: the failure
// shows bytes an earlier answer left on the connection (not just a closed
// one).
bool yRetryOnNewConnection(int curlCode, const QString &errorText, bool reused, bool bodySeen, bool headerSeen,
                           bool &leftovers);

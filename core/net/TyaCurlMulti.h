#pragma once
// The process's multiplexed connections: a request to an origin that
// answered over HTTP/2 before runs as one stream of a libcurl multi handle
// shared by every thread, so the transfer threads of one host share one
// connection instead of opening one each. The threads that wait drive the
// multi by turns (one at a time, the others sleep), so no thread of its own
// exists; callbacks of a stream may therefore run on another waiting
// thread, and must not block. Which origins speak HTTP/2 is learnt from the
// answers (a request to one not known yet goes its own way).

#include <QSet>
#include <QString>

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <vector>

class TyaCurlMulti
{
public:
    static TyaCurlMulti &Instance();

    // Performs easy (no share set) as a stream of the shared multi and
    // waits for it to end.
    CURLcode Perform(CURL *easy);

    // "scheme://host:port" (TyaConnectionReuse::HostOf) of an origin.
    bool SpeaksHttp2(const QString &origin) const;
    void Learn(const QString &origin, bool http2);
    // From a header callback: the first status line of an answer of origin
    // tells before its transfer ends, so the threads that start meanwhile
    // already share the connection.
    void LearnFromStatusLine(const QString &origin, const char *line, size_t size);

private:
    TyaCurlMulti();
    struct Job {
        CURL *easy = nullptr;
        bool done = false;
        bool lead = false;  // its thread is to drive the multi
        CURLcode code = CURLE_OK;
        std::condition_variable wake;  // its thread alone waits on it
    };
    // Drives the multi until mine is done; the caller leads.
    void Lead(Job &mine);
    // With the lock held: the thread of a job still running takes over.
    void HandOver();

    CURLM *FMulti = nullptr;
    mutable std::mutex FLock;
    std::vector<Job *> FNew;      // waiting to be added by the leader
    std::vector<Job *> FRunning;  // in the multi
    bool FLeading = false;
    QSet<QString> FHttp2;
};

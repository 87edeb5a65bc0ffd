/*
 * Runs requests of many threads on one curl multi handle without a thread of its own. Perform
 * queues a job; the first caller becomes leader and drives the transfers, while later callers
 * sleep until their job is done or they are told to lead. A leader whose own job has ended passes
 * the role on. FLock guards the queues, the job flags and the set of HTTP/2 origins, but is not
 * held while curl works.
 */
#include "core/net/TyaCurlMulti.h"

#include "core/net/yCurlGlobal.h"

#include <algorithm>

TyaCurlMulti &TyaCurlMulti::Instance()
{
    // Never freed: an idle cached connection is no reason to order exit.
    static TyaCurlMulti *multi = new TyaCurlMulti;
    return *multi;
}

TyaCurlMulti::TyaCurlMulti()
{
    yCurlGlobalInit();
    FMulti = curl_multi_init();
    if (FMulti)
        curl_multi_setopt(FMulti, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
}

bool TyaCurlMulti::SpeaksHttp2(const QString &origin) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FHttp2.contains(origin);
}

void TyaCurlMulti::Learn(const QString &origin, bool http2)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (http2)
        FHttp2.insert(origin);
    else
        FHttp2.remove(origin);
}

void TyaCurlMulti::LearnFromStatusLine(const QString &origin, const char *line, size_t size)
{
    static constexpr char kHttp2[] = "HTTP/2 ";
    // The length is checked first because curl's header data is not null-terminated. "HTTP/2 200"
    // matches on its first 7 characters, "HTTP/1.1 200" does not.
    if (!origin.isEmpty() && size >= sizeof(kHttp2) - 1 && qstrncmp(line, kHttp2, sizeof(kHttp2) - 1) == 0
        && !SpeaksHttp2(origin))
        Learn(origin, true);
}

CURLcode TyaCurlMulti::Perform(CURL *easy)
{
    if (!FMulti)
        return curl_easy_perform(easy);
    // The job lives on this stack while other threads hold pointers to it, so the function may
    // return only once it is done and out of both queues.
    Job job;
    job.easy = easy;
    std::unique_lock<std::mutex> lock(FLock);
    FNew.push_back(&job);
    if (FLeading) {
        curl_multi_wakeup(FMulti);  // the leader adds it
        job.wake.wait(lock, [&job] { return job.done || job.lead; });
        if (job.done)
            return job.code;
    } else {
        FLeading = true;
        job.lead = true;
    }
    // Lead takes the lock itself, and the mutex is not recursive.
    lock.unlock();
    Lead(job);
    lock.lock();
    job.lead = false;
    HandOver();
    return job.code;
}

void TyaCurlMulti::HandOver()
{
    // Only the thread that leads next wakes: the others sleep on.
    for (std::vector<Job *> *jobs : {&FRunning, &FNew})
        if (!jobs->empty()) {
            // FLeading stays true across the hand-over, so a newcomer queues instead of starting
            // to lead beside the chosen thread.
            Job *next = jobs->front();
            next->lead = true;
            next->wake.notify_one();
            return;
        }
    FLeading = false;
}

void TyaCurlMulti::Lead(Job &mine)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(FLock);
            for (Job *job : FNew) {
                curl_easy_setopt(job->easy, CURLOPT_PRIVATE, static_cast<void *>(job));
                if (curl_multi_add_handle(FMulti, job->easy) == CURLM_OK) {
                    FRunning.push_back(job);
                } else {
                    job->code = CURLE_FAILED_INIT;
                    job->done = true;
                    job->wake.notify_one();
                }
            }
            FNew.clear();
            if (mine.done)
                return;
        }
        int running = 0;
        // Runs unlocked because stream callbacks may call LearnFromStatusLine, which takes FLock.
        curl_multi_perform(FMulti, &running);
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(FMulti, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            void *data = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &data);
            // Copied before the handle is removed, since removal invalidates msg. Removal in turn
            // precedes done, after which the owner may free the handle.
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(FMulti, msg->easy_handle);
            auto *job = static_cast<Job *>(data);
            std::lock_guard<std::mutex> lock(FLock);
            FRunning.erase(std::find(FRunning.begin(), FRunning.end(), job));
            job->code = code;
            job->done = true;
            // Notified under the lock: the owner cannot return and destroy the condition variable
            // before this call is over.
            job->wake.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (mine.done)
                return;
        }
        // Sleeps until there is network activity, a wakeup from Perform, or 100 ms have passed.
        curl_multi_poll(FMulti, nullptr, 0, 100, nullptr);
    }
}

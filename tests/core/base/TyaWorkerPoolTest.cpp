// The worker pool: jobs run at once on idle threads, threads are reused
// rather than made per job, and a shutdown ends every thread while later
// jobs still run.

#include "core/base/TyaWorkerPool.h"

#include "RunTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Holds jobs until opened.
class Gate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(FLock);
        FChanged.wait(lock, [this] { return FOpen; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
};

} // namespace

TEST(TyaWorkerPool, RunsJobsAtOnceAndReusesItsThreads)
{
    TyaWorkerPool &pool = TyaWorkerPool::Instance();
    pool.Shutdown(5000);
    ASSERT_EQ(pool.ThreadCount(), 0);

    // Jobs that wait for each other run side by side, each on a thread.
    constexpr int kAtOnce = 8;
    Gate gate;
    std::atomic<int> started{0}, done{0};
    for (int i = 0; i < kAtOnce; ++i)
        pool.Run([&] {
            ++started;
            gate.Wait();
            ++done;
        });
    ASSERT_TRUE(runtest::waitFor([&] { return started == kAtOnce; }, 10000));
    EXPECT_EQ(pool.BusyCount(), kAtOnce);
    gate.Open();
    ASSERT_TRUE(pool.WaitIdle(10000));
    EXPECT_EQ(done, kAtOnce);
    EXPECT_EQ(pool.ThreadCount(), kAtOnce);

    // Many short jobs from several threads at once: every one runs once,
    // on the threads there are as long as they suffice.
    std::atomic<int> ran{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                while (pool.BusyCount() >= kAtOnce)
                    std::this_thread::yield();
                pool.Run([&] { ++ran; });
            }
        });
    for (std::thread &t : callers)
        t.join();
    ASSERT_TRUE(pool.WaitIdle(10000));
    EXPECT_EQ(ran, 2000);
    EXPECT_LE(pool.ThreadCount(), kAtOnce + 4);

    pool.Shutdown(5000);
    EXPECT_EQ(pool.ThreadCount(), 0);
    EXPECT_EQ(pool.BusyCount(), 0);
    std::atomic<bool> after{false};
    pool.Run([&] { after = true; });
    EXPECT_TRUE(runtest::waitFor([&] { return after.load(); }, 10000));
    ASSERT_TRUE(pool.WaitIdle(10000));
    pool.Shutdown(5000);
}

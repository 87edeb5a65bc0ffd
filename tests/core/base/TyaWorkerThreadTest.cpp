// Work off the window's thread with a done handler: it runs on the owner's
// thread after the work's thread has ended, may start the next work, and is
// dropped by Stop.

#include "core/base/TyaWorkerThread.h"

#include "RunTestSupport.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(TyaWorkerThread, DoneRunsOnTheOwnersThreadAndMayStartTheNextWork)
{
    QObject target;
    TyaWorkerThread worker(&target);
    std::vector<int> order;
    std::atomic<bool> workOffThread{true};
    bool runningInDone = true;
    int secondDone = 0;
    ASSERT_TRUE(worker.Run(
        [&] {
            workOffThread = workOffThread && QThread::currentThread() != target.thread();
            order.push_back(1);
        },
        [&] {
            EXPECT_EQ(QThread::currentThread(), target.thread());
            runningInDone = worker.Running();
            order.push_back(2);
            EXPECT_TRUE(worker.Run([&] { order.push_back(3); }, [&] { ++secondDone; }));
        }));
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(worker.Run([] {}, [] {}));  // refused while the first runs
    ASSERT_TRUE(runtest::waitFor([&] { return secondDone == 1; }, 5000));
    EXPECT_TRUE(workOffThread);
    EXPECT_FALSE(runningInDone);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(worker.Running());
}

TEST(TyaWorkerThread, StopDropsTheDoneHandler)
{
    QObject target;
    TyaWorkerThread worker(&target);
    std::atomic<bool> worked{false};
    bool done = false;
    ASSERT_TRUE(worker.Run([&] { worked = true; }, [&] { done = true; }));
    // No events meanwhile: the handler has no chance to run before Stop.
    while (!worked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.Stop();
    runtest::spin(50);
    EXPECT_FALSE(done);
    EXPECT_FALSE(worker.Running());
}

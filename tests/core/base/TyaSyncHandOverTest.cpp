// The hand-over of the parser threads: a call runs on the controlling
// thread while the worker waits, is refused on the controlling thread
// itself, and a worker waiting for a controlling thread that stops is
// released without the call running.

#include "core/base/TyaSyncHandOver.h"

#include "RunTestSupport.h"

#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

TEST(TyaSyncHandOver, RunsOnTheControllingThreadAndRefusesToRunThere)
{
    QObject target;
    auto handOver = TyaSyncHandOver::Create(&target);
    bool ran = false;
    EXPECT_FALSE(handOver->Run([&] { ran = true; }));
    EXPECT_FALSE(ran);

    QThread *ranOn = nullptr;
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = handOver->Run([&] { ranOn = QThread::currentThread(); }) ? 1 : 0; });
    EXPECT_TRUE(runtest::waitFor([&] { return answer >= 0; }, 5000));
    worker.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(ranOn, target.thread());
}

TEST(TyaSyncHandOver, AbandoningReleasesAWaitingWorker)
{
    QObject target;
    auto handOver = TyaSyncHandOver::Create(&target);
    std::atomic<bool> ran{false};
    std::atomic<int> answer{-1};
    // The controlling thread does not run its event loop: the worker waits
    // until the hand-over is abandoned.
    std::thread worker([&] { answer = handOver->Run([&] { ran = true; }) ? 1 : 0; });
    QThread::msleep(50);
    EXPECT_EQ(answer, -1);
    handOver->Abandon();
    worker.join();
    EXPECT_EQ(answer, 0);
    // The posted call finds the hand-over abandoned and does nothing.
    runtest::spin(20);
    EXPECT_FALSE(ran);
    std::thread late([&] { answer = handOver->Run([&] { ran = true; }) ? 1 : 0; });
    late.join();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(ran);
}

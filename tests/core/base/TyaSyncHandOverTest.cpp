// The hand-over of the parser threads: a call runs on the controlling
// thread while the worker waits, is refused on the controlling thread
// itself, and a worker waiting for a controlling thread that stops is
// released without the call running; posted calls do not hold the worker
// and may be gathered into one wake-up.

#include "core/base/TyaSyncHandOver.h"

#include "RunTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>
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

TEST(TyaSyncHandOver, PostedCallsRunInOrderBeforeALaterRunAndNotOnceAbandoned)
{
    // A worker posts its bookkeeping without waiting; a later waiting call
    // of the same worker must find every earlier post done.
    QObject target;
    auto handOver = TyaSyncHandOver::Create(&target);
    EXPECT_FALSE(handOver->Post([] {}));  // not on the controlling thread
    std::vector<int> seen;
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            handOver->Post([&seen, i] { seen.push_back(i); });
        answer = handOver->Run([&] { seen.push_back(100); }) ? 1 : 0;
    });
    EXPECT_TRUE(runtest::waitFor([&] { return answer >= 0; }, 5000));
    worker.join();
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(seen[size_t(i)], i);

    std::atomic<bool> posted{false};
    std::thread late([&] { posted = handOver->Post([&] { seen.push_back(-1); }); });
    late.join();
    EXPECT_TRUE(posted);
    handOver->Abandon();
    runtest::spin(20);
    EXPECT_EQ(seen.size(), 101u);
    std::thread after([&] { posted = handOver->Post([&] { seen.push_back(-2); }); });
    after.join();
    EXPECT_FALSE(posted);
}

// Posted calls: the worker goes on at once; the calls run in order on the
// controlling thread; what a call holds is freed when it has run, or unrun
// when the hand-over is abandoned, and a call posted after that is freed by
// the worker itself.
TEST(TyaSyncHandOver, PostedCallsRunInOrderOrAreFreedUnrun)
{
    QObject target;
    auto handOver = TyaSyncHandOver::Create(&target);
    std::vector<int> order;
    std::promise<void> posted;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(handOver->Post([&order, i] {
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                order.push_back(i);
            }));
        posted.set_value();
    });
    // The event loop has not turned yet: the worker did not wait for it.
    const bool wentOn = posted.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!wentOn)
        handOver->Abandon();
    worker.join();
    ASSERT_TRUE(wentOn);
    EXPECT_TRUE(runtest::waitFor([&] { return order.size() == 3; }, 5000));
    EXPECT_EQ(order, std::vector<int>({0, 1, 2}));

    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> queuedWatch = held;
    bool ran = false;
    std::thread queued([&, held = std::move(held)]() mutable {
        EXPECT_TRUE(handOver->Post([&ran, held] { ran = true; }));
        held.reset();
    });
    queued.join();
    EXPECT_FALSE(queuedWatch.expired()); // waiting in the queue
    handOver->Abandon();
    EXPECT_TRUE(queuedWatch.expired());
    EXPECT_FALSE(ran);

    auto late = std::make_shared<int>(0);
    const std::weak_ptr<int> lateWatch = late;
    std::thread after([&, late = std::move(late)]() mutable {
        EXPECT_FALSE(handOver->Post([late] {}));
        late.reset();
        EXPECT_TRUE(lateWatch.expired());
    });
    after.join();
}

// Gathered posts: a post made while a window is open does not wake the
// controlling thread, yet runs when the window ends; a waiting call in a
// window runs at once, after the posts made before it.
TEST(TyaSyncHandOver, GatheredPostsRunWhenTheWindowEndsOrWithAWaitingCall)
{
    QObject target;
    auto handOver = TyaSyncHandOver::Create(&target);
    handOver->GatherPosted(20);
    std::vector<int> order;
    std::thread first([&] { EXPECT_TRUE(handOver->Post([&order] { order.push_back(0); })); });
    first.join();
    ASSERT_TRUE(runtest::waitFor([&] { return order.size() == 1; }, 5000));
    // The drain that ran it opened a window: this post waits for its end.
    std::thread lone([&] { EXPECT_TRUE(handOver->Post([&order] { order.push_back(1); })); });
    lone.join();
    ASSERT_TRUE(runtest::waitFor([&] { return order.size() == 2; }, 5000));

    std::atomic<int> answer{-1};
    std::thread worker([&] {
        for (int i = 2; i < 50; ++i)
            handOver->Post([&order, i] { order.push_back(i); });
        answer = handOver->Run([&order] { order.push_back(50); }) ? 1 : 0;
    });
    EXPECT_TRUE(runtest::waitFor([&] { return answer >= 0; }, 5000));
    worker.join();
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    handOver->Abandon();
}

// The target goes while workers keep posting and waiting: calls queued
// before run or are dropped, waiting workers are released, later calls are
// refused, and nothing is delivered to the gone target.
TEST(TyaSyncHandOver, ATargetThatGoesWhileWorkersPostReleasesThem)
{
    for (int round = 0; round < 20; ++round) {
        auto target = std::make_unique<QObject>();
        auto handOver = TyaSyncHandOver::Create(target.get());
        std::atomic<bool> stop{false};
        std::atomic<int> ran{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&, w] {
                while (!stop) {
                    const bool taken = (w % 2 == 0) ? handOver->Post([&ran] { ++ran; })
                                                    : handOver->Run([&ran] { ++ran; });
                    if (!taken)
                        break;
                }
            });
        ASSERT_TRUE(runtest::waitFor([&] { return ran > 10 * (round % 3); }, 5000));
        target.reset();
        const int atEnd = ran;
        for (std::thread &t : workers)
            t.join();
        stop = true;
        EXPECT_TRUE(handOver->Abandoned());
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, atEnd);
    }
}

// Finished files are made durable in groups: every file handed over is
// answered exactly once, files added from many threads at once are
// answered too, and a descriptor that cannot be synced answers its error.
#include "core/download/TyaSyncBatch.h"

#include "TempDir.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <chrono>

namespace {

bool waitUntil(const std::function<bool()> &done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

TEST(TyaSyncBatch, AnswersEveryFileOnceWithItsError)
{
    TempDir dir;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25;
    std::mutex lock;
    std::vector<int> answers(kThreads * kPerThread + 1, -1);
    std::atomic<int> calls{0};
    std::vector<std::thread> adders;
    for (int t = 0; t < kThreads; ++t)
        adders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const int n = t * kPerThread + i;
                const QByteArray path = QFile::encodeName(dir.file(QStringLiteral("f%1").arg(n)));
                TyaFileDescriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
                ASSERT_TRUE(fd.WriteAll("data", 4, 0));
                TyaSyncBatch::Instance().Add(std::move(fd), [&, n](int error) {
                    std::lock_guard<std::mutex> guard(lock);
                    answers[size_t(n)] = answers[size_t(n)] == -1 ? error : -2;  // -2: answered twice
                    ++calls;
                });
            }
        });
    for (std::thread &t : adders)
        t.join();
    // A descriptor that is no file cannot be synced.
    const int bad = kThreads * kPerThread;
    TyaSyncBatch::Instance().Add(TyaFileDescriptor(-1), [&](int error) {
        std::lock_guard<std::mutex> guard(lock);
        answers[size_t(bad)] = error;
        ++calls;
    });
    ASSERT_TRUE(waitUntil([&] { return calls.load() == bad + 1; }, 10000));
    waitUntil([] { return false; }, 20);  // no late second answer
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(calls.load(), bad + 1);
    for (int n = 0; n < bad; ++n)
        EXPECT_EQ(answers[size_t(n)], 0) << n;
    EXPECT_EQ(answers[size_t(bad)], EBADF);
}

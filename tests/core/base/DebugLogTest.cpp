// The engine log and the settings getters it depends on.
#include "core/base/yDebugLog.h"
#include "core/base/yHttpSettings.h"

#include "QtPrinters.h"
#include "TempDir.h"
#include "shared/yAppPaths.h"
#include "shared/yDebugOutput.h"

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The lock is needed because the hook runs on whichever thread logs.
struct Collected {
    QMutex lock;
    QStringList lines;
};

// The context is the pointer given to ySetDebugLogHook. The Collected it points to has to outlive
// the hook, so the tests remove the hook before got goes out of scope.
void collect(const QString &line, void *context)
{
    auto *c = static_cast<Collected *>(context);
    QMutexLocker lock(&c->lock);
    c->lines.append(line);
}

} // namespace

TEST(DebugLog, HookReceivesEveryLevelAndBracketsUnlessPlain)
{
    Collected got;
    ySetDebugLogHook(collect, &got);
    yDebugLog("boxed");
    // The third argument asks for plain text without brackets. Level -1 still reaches the hook.
    yDebugLog("debug only", -1, true);
    ySetDebugLogHook(nullptr, nullptr);
    yDebugLog("after removal");
    EXPECT_EQ(got.lines, (QStringList{"[boxed]", "debug only"}));
}

TEST(DebugLog, HookIsCalledFromSeveralThreads)
{
    Collected got;
    ySetDebugLogHook(collect, &got);
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t)
        threads.append(QThread::create([] {
            for (int i = 0; i < 100; ++i)
                yDebugLog(QStringLiteral("line"), 0, true);
        }));
    for (QThread *t : threads)
        t->start();
    // All threads are joined before the hook is removed, so each of the 4 * 100 lines has been
    // delivered when the 400 are counted.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    ySetDebugLogHook(nullptr, nullptr);
    EXPECT_EQ(got.lines.size(), 400);
}

TEST(DebugLog, WithoutHookLevelMinusOneNeedsDebugMode)
{
    TempDir dir;
    const QString trace = dir.file("trace.log");
    ySetDebugLogFile(trace);
    ySetDebugMode(false);
    // Level 0 is written with debug mode off, while level -1 is dropped until the mode is on.
    yDebugLog("always", 0, true);
    yDebugLog("hidden", -1, true);
    ySetDebugMode(true);
    yDebugLog("shown", -1);
    // Mode and file are process-wide and are reset for the tests that follow.
    ySetDebugMode(false);
    ySetDebugLogFile(QString());
    EXPECT_EQ(QString::fromUtf8(dir.read("trace.log")), "always\n[shown]\n");
}

TEST(HttpSettings, DefaultsAndValuesFromSettingsFile)
{
    TempDir app;
    ySetAppDir(app.path());
    // The new folder holds no settings.ini, so these are the built-in defaults.
    EXPECT_EQ(yGetReadTimeOut(), 6000);
    EXPECT_EQ(yGetConnectTimeOut(), 12000);
    EXPECT_EQ(yGetUserAgent(), "Mozilla/5.0 (Windows NT 6.2; WOW64)");
    EXPECT_FALSE(yGetDisableTcpipParams());
    EXPECT_EQ(yGetCAFile(), "");

    app.writeText("settings.ini", "[Default]\nReadTimeOut=1500\nConnectTimeOut=0x100\n"
                                  "UserAgent=\"Agent/1\"\nDisableTcpipParams=1\nCAFile=/tmp/ca.pem\n");
    // Written by another program: read at every request, the file is
    // compared with the disk about once a second.
    const auto writtenAt = std::chrono::steady_clock::now();
    // Polls every 20 ms for at most 3 seconds, until the cached settings are read again.
    while (yGetReadTimeOut() != 1500 && std::chrono::steady_clock::now() - writtenAt < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(yGetReadTimeOut(), 1500);
    // Numbers may be hexadecimal: 0x100 is 256. The quotes around the user agent are dropped.
    EXPECT_EQ(yGetConnectTimeOut(), 256);
    EXPECT_EQ(yGetUserAgent(), "Agent/1");
    EXPECT_TRUE(yGetDisableTcpipParams());
    EXPECT_EQ(yGetCAFile(), "/tmp/ca.pem");
    ySetAppDir(QString());
}

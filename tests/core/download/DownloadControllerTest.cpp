// The download controller: tasks, start modes, the veto, automatic
// restarts after stalls, stopping and resuming, deleting with part files.
#include "core/download/TyaDownloadFileIndexList.h"
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Gives each test its own settings, output folder and controller. The proxy is switched off first,
// so that requests go straight to the local server.
class Controller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->SetEnabled(false);
        setUpController(controller, out.path());
    }
    // The last argument of AddTask is false, so an item is added even if its URL is already in the
    // list.
    TyaDownloadItem *add(const QString &url, TyaPersistentState state = ypsNone)
    {
        return controller.AddTask(url, QString(), state, QString(), QString(), false);
    }

    // Members are built in this order and destroyed in reverse, so the settings and the folder are
    // there for the controller's whole life.
    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir out;
    TyaDownloadController controller;
};

// Serves data at /f (ranges by the server library) and counts GETs.
void serveFile(TestHttpServer &server, const QByteArray &data, std::atomic<int> *gets = nullptr)
{
    // The data is captured by value, so a caller may pass a temporary such as "abc". The counter
    // is captured as a pointer and has to outlive the server's requests. The library sends HEAD
    // requests to this handler too, hence the check of the method.
    server.http().Get("/f", [data, gets](const httplib::Request &req, httplib::Response &res) {
        if (gets && req.method == "GET")
            ++*gets;
        res.set_content(data.toStdString(), "application/octet-stream");
    });
}

} // namespace

// Without a referer the item gets the scheme and host of its URL, in the URL's own spelling.
TEST_F(Controller, AddTaskChecksExistsAndFillsTheReferer)
{
    TyaDownloadItem *a = add(QStringLiteral("http://www.Example.com/a/x.zip"));
    EXPECT_EQ(a->FReferer, QStringLiteral("http://www.Example.com"));
    // With the last argument true, a URL that differs only in case returns the item already there;
    // with false, as below, a second item is made.
    EXPECT_EQ(controller.AddTask(QStringLiteral("HTTP://WWW.EXAMPLE.COM/A/X.ZIP"), QString(), ypsNone, QString(),
                                 QString(), true),
              a);
    EXPECT_NE(controller.AddTask(QStringLiteral("http://www.example.com/a/x.zip"), QString(), ypsNone,
                                 QStringLiteral("http://ref"), QString(), false),
              a);
    EXPECT_EQ(controller.DownloadItemCount(), 2);
    EXPECT_EQ(controller.Item(1)->FReferer, QStringLiteral("http://ref"));
    // A blank URL gives null and adds nothing.
    EXPECT_EQ(controller.AddTask(QStringLiteral("  "), QString(), ypsNone, QString(), QString(), false), nullptr);
    EXPECT_EQ(controller.GetRealDownloadCount(ydmRestart), 2);
}

// With no threads allowed the item waits as pending, no request goes out and the end is not
// reported; Stop then takes the item back to none.
TEST_F(Controller, NoDownloadThreadsStartsNothingAndNeverEnds)
{
    TestHttpServer server;
    serveFile(server, "abc");
    ASSERT_TRUE(server.start());
    controller.DownloadInfo().FDownloadThreadCount = 0;
    TyaDownloadItem *item = add(server.url(QStringLiteral("/f")));
    // The end is not expected here, so the 1.5 seconds are spent in full.
    EXPECT_FALSE(runToEnd(controller, 1500));
    EXPECT_EQ(item->FState, ypsPending);
    EXPECT_TRUE(server.requests().isEmpty());
    controller.Stop();
    EXPECT_EQ(item->FState, ypsNone);
}

// Both items use the same route and differ in the query alone, which the server does not match on.
// The vetoed one ends as finished but gets no file name, and OnAfterDownload is not called for it.
TEST_F(Controller, VetoedItemIsFinishedWithoutATransfer)
{
    TestHttpServer server;
    serveFile(server, "abc");
    ASSERT_TRUE(server.start());
    TyaDownloadItem *vetoed = add(server.url(QStringLiteral("/f?no")));
    TyaDownloadItem *allowed = add(server.url(QStringLiteral("/f?yes")));
    QStringList after;
    controller.OnBeforeDownload = [](const QString &url, bool &allow) { allow = !url.endsWith(QStringLiteral("no")); };
    controller.OnAfterDownload = [&](const QString &url, bool &) { after << url; };
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(vetoed->FState, ypsFinished);
    EXPECT_EQ(allowed->FState, ypsFinished);
    EXPECT_TRUE(vetoed->FFileName.isEmpty());
    EXPECT_EQ(after, QStringList{allowed->FUrl});
}

TEST_F(Controller, StalledDownloadEndsStoppedWhenRestartsRunOut)
{
    TestHttpServer server;
    std::atomic<int> heads{0};
    // A HEAD is answered at once, so just the GETs stall and are counted, in spite of the
    // counter's name.
    server.http().Get("/slow", [&](const httplib::Request &req, httplib::Response &res) {
        if (req.method == "HEAD") {
            res.set_header("Content-Length", "1000");
            return;
        }
        ++heads;  // each run asks with a GET of the first bytes
        server.stall(20000);  // never a byte
        res.set_content(std::string(1000, 'x'), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    // The response limit of 300 ms passes long before the read timeout of 30 seconds, so it is
    // what ends each run.
    controller.DownloadInfo().FResponseTimeOutMs = 300;
    controller.DownloadInfo().FReadTimeOut = 30000;
    controller.DownloadInfo().FAutoRetryCount = 2;
    TyaDownloadItem *item = add(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(runToEnd(controller, 30000));
    // Running out of restarts leaves the item stopped, not failed.
    EXPECT_EQ(item->FState, ypsStopped);
    EXPECT_TRUE(item->FErrorMsg.contains(QStringLiteral("stalled"))) << item->FErrorMsg;
    EXPECT_EQ(heads.load(), 3);  // the first run and two restarts
}

TEST_F(Controller, StopKeepsPartFilesAndANormalStartResumes)
{
    const QByteArray data = randomBytes(2000000, 31);
    TestHttpServer server;
    // The body is 20 chunks of 102400 bytes, the last one shorter. Three GETs are answered at once
    // and later ones wait 60 ms, which leaves time to stop in between.
    std::atomic<int> served{0};
    server.http().Get("/f", [&](const httplib::Request &req, httplib::Response &res) {
        if (req.method == "GET" && ++served > 3)
            server.stall(60);  // slow enough to stop half-way
        res.set_content(data.toStdString(), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    controller.DownloadInfo().FPerThreadCount = 2;
    TyaDownloadItem *item = add(server.url(QStringLiteral("/f")));
    bool allFinished = false;
    // Set before the start, so that an end wrongly reported after Stop would be seen.
    controller.OnAllFinished = [&](TyaDownloadController *) { allFinished = true; };
    controller.Start(ydmNormal);
    ASSERT_TRUE(spinUntil([&] { return item->FPosition > 0; }, 20000));
    controller.Stop();
    EXPECT_EQ(item->FState, ypsNone);
    EXPECT_EQ(controller.State(), yosNone);
    EXPECT_TRUE(QFileInfo::exists(item->FFileName + QStringLiteral(".tdc")));
    spinUntil([] { return false; }, 100);  // the end would be reported at once
    EXPECT_FALSE(allFinished);

    // The index is read before the second run, which goes on to change and remove it.
    TyaDownloadFileIndexList stored;
    ASSERT_TRUE(stored.LoadFromFile(item->FFileName + QStringLiteral(".tdi")));
    ASSERT_GT(stored.Count(), 0);
    server.clearRequests();
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    // No stored range was asked for again.
    for (const TestHttpServer::Seen &seen : server.requests()) {
        const QString range = seen.header(QStringLiteral("Range"));
        if (seen.method != QStringLiteral("GET") || !range.startsWith(QStringLiteral("bytes=")))
            continue;
        // For "bytes=102400-204799" the text after the sixth character splits into 102400 and
        // 204799. Both ends are inclusive, as in the index, so a request is clear of a stored
        // range if it ends before its start or begins after its end.
        const qint64 from = range.mid(6).section(u'-', 0, 0).toLongLong();
        const qint64 to = range.mid(6).section(u'-', 1, 1).toLongLong();
        for (int i = 0; i < stored.Count(); ++i)
            EXPECT_TRUE(to < stored.Item(i).StartPos || from > stored.Item(i).EndPos) << range;
    }
}

// Goes through the start modes on one list, telling from the server's GET count and the item
// states what was fetched again.
TEST_F(Controller, StartModes)
{
    TestHttpServer server;
    std::atomic<int> gets{0};
    serveFile(server, "hello", &gets);
    ASSERT_TRUE(server.start());
    TyaDownloadItem *done = add(server.url(QStringLiteral("/f?1")));
    TyaDownloadItem *failed = add(server.url(QStringLiteral("/f?2")));
    ASSERT_TRUE(runToEnd(controller));
    ASSERT_EQ(done->FState, ypsFinished);
    // The item really finished; its state is set by hand to stand for a failure.
    failed->FState = ypsFailed;

    // A normal start leaves finished items alone, and failed ones too when
    // asked to.
    controller.DownloadInfo().FIgnoreFailed = true;
    gets = 0;
    // A run with nothing to fetch must still report its end.
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(gets.load(), 0);
    EXPECT_EQ(failed->FState, ypsFailed);
    controller.DownloadInfo().FIgnoreFailed = false;
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(failed->FState, ypsFinished);

    // A restart fetches everything again into new files.
    const QString first = done->FFileName;
    // The run is started by hand here, because it needs the restart mode.
    bool finished = false;
    controller.OnAllFinished = [&](TyaDownloadController *) { finished = true; };
    controller.Start(ydmRestart);
    controller.Start(ydmNormal);  // running: nothing more
    ASSERT_TRUE(spinUntil([&] { return finished; }, 20000));
    EXPECT_EQ(done->FState, ypsFinished);
    // The earlier file is kept, so the new one has to take another name.
    EXPECT_NE(done->FFileName, first);
    EXPECT_TRUE(QFileInfo::exists(first));

    // A list whose items are all None ends at the first tick in single mode.
    TyaDownloadController idle;
    setUpController(idle, out.path());
    idle.AddTask(server.url(QStringLiteral("/f?3")), QString(), ypsNone, QString(), QString(), false);
    bool idleEnded = false;
    idle.OnAllFinished = [&](TyaDownloadController *) { idleEnded = true; };
    idle.Start(ydmSingle);
    EXPECT_TRUE(spinUntil([&] { return idleEnded; }, 3000));
}

// The controller is not started, so the address is not contacted. The item and its part files are
// set up by hand.
TEST_F(Controller, DeleteTaskRemovesPartFilesAndRefusesRunningItems)
{
    TyaDownloadItem *item = add(QStringLiteral("http://127.0.0.1:9/x.bin"));
    item->FFileName = out.file(QStringLiteral("x.bin"));
    item->FResume = true;
    out.write(QStringLiteral("x.bin.tdc"), "part");
    // The index lists bytes 0 to 3, the four bytes of "part".
    out.write(QStringLiteral("x.bin.tdi"), "0;3\r\n");
    item->FState = ypsStarting;
    // A starting item is refused unless the second argument forces the deletion. The refusal must
    // leave the list as it was.
    EXPECT_FALSE(controller.DeleteTask(0, false));
    EXPECT_EQ(controller.DownloadItemCount(), 1);
    EXPECT_TRUE(controller.DeleteTask(0, true));
    EXPECT_EQ(controller.DownloadItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("x.bin.tdc"))));
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("x.bin.tdi"))));
    // An index beyond the list counts as deleted.
    EXPECT_TRUE(controller.DeleteTask(5, false));
}

// Each file has its own size and letter: /s/27 is 2027 times 'b', since 27 % 26 is 1. The size
// check below relies on items keeping the order in which they were added.
TEST_F(Controller, ManySmallFilesAllArrive)
{
    TestHttpServer server;
    server.http().Get(R"(/s/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(std::string(2000 + std::stoi(req.matches[1]), 'a' + char(std::stoi(req.matches[1]) % 26)),
                        "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    controller.DownloadInfo().FDownloadThreadCount = 10;
    for (int i = 0; i < 120; ++i)
        add(server.url(QStringLiteral("/s/%1").arg(i)));
    ASSERT_TRUE(runToEnd(controller));
    for (int i = 0; i < controller.DownloadItemCount(); ++i) {
        const TyaDownloadItem *item = controller.Item(i);
        ASSERT_EQ(item->FState, ypsFinished) << item->FUrl;
        EXPECT_EQ(QFileInfo(item->FFileName).size(), 2000 + i);
    }
    // Each item must be counted as ended exactly once, also with ten downloads running side by
    // side.
    EXPECT_EQ(controller.Helper().EndCount(), 120);
}

// Three downloads from one host share a limit of two connections. The server measures how many
// requests it handles at the same time.
TEST_F(Controller, PerHostCapHoldsAcrossDownloads)
{
    const QByteArray data = randomBytes(600000, 33);
    TestHttpServer server;
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};
    server.http().Get(R"(/f\d)", [&](const httplib::Request &, httplib::Response &res) {
        const int now = ++inFlight;
        // Raises the maximum without a lock. If another thread changes it first, the failed
        // exchange loads the new value into seen, and the loop ends once that is at least now.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        server.stall(20);  // long enough for the requests to overlap
        --inFlight;
        res.set_content(data.toStdString(), "application/octet-stream");
    });
    ASSERT_TRUE(server.start());
    controller.DownloadInfo().FPerHostConnections = 2;
    QList<TyaDownloadItem *> items;
    for (int i = 0; i < 3; ++i)
        items << add(server.url(QStringLiteral("/f%1").arg(i)));
    ASSERT_TRUE(runToEnd(controller));
    for (const TyaDownloadItem *item : items) {
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(fileSha256(item->FFileName), sha256(data));
    }
    EXPECT_LE(most.load(), 2);
    // Shows that the handler was reached, as a count of 0 would also satisfy the limit.
    EXPECT_GE(most.load(), 1);
}

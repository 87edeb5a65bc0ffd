// A remote file that changes while it is downloaded or between two runs,
// under the same size (and, with a strong ETag, the same Last-Modified):
// the finished file is always one version, never a mix; an unchanged file
// still resumes without fetching stored bytes again.
#include "core/base/TyaWorkerPool.h"
#include "core/download/TyaDownloadFileIndexList.h"
#include "core/download/yPartFileTag.h"
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

constexpr qsizetype kSize = 1000000;  // ten chunks of 102400 bytes
const char *const kOldDate = "Wed, 01 Jan 2020 00:00:00 GMT";
const char *const kNewDate = "Thu, 02 Jan 2020 00:00:00 GMT";

struct Version {
    QByteArray body;
    std::string etag;
    std::string lastModified;
};

// Serves one file at /f in the version of the moment, with ETag,
// Last-Modified and Date; ranges by the server library. Honouring If-Range,
// a range asked for another version is answered whole (200).
class ChangingFile
{
public:
    ChangingFile(TestHttpServer &server, Version first, bool honourIfRange)
        : m_version(std::move(first)), m_honourIfRange(honourIfRange)
    {
        server.http().Get("/f", [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); });
    }

    // The GETs after the first count ones get this version.
    void changeAfter(int count, Version next)
    {
        std::lock_guard lock(m_mutex);
        m_changeAfter = count;
        m_next = std::move(next);
    }
    void changeNow(Version next)
    {
        std::lock_guard lock(m_mutex);
        m_version = std::move(next);
    }
    // GETs after the first count ones are answered 503 (-1: none).
    void refuseAfter(int count) { m_refuseAfter = count; }
    void resetServed() { m_served = 0; }
    qint64 served() const { return m_served; }

private:
    void serve(const httplib::Request &req, httplib::Response &res)
    {
        std::lock_guard lock(m_mutex);
        if (req.method == "GET") {
            const int n = ++m_gets;
            if (m_next && n > m_changeAfter) {
                m_version = std::move(*m_next);
                m_next.reset();
            }
            if (m_refuseAfter >= 0 && n > m_refuseAfter) {
                res.status = 503;
                res.set_header("Retry-After", "30");
                return;
            }
        }
        res.set_header("Accept-Ranges", "bytes");
        res.set_header("ETag", m_version.etag);
        res.set_header("Last-Modified", m_version.lastModified);
        res.set_header("Date", QLocale::c()
                                   .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                   .toStdString());
        if (m_honourIfRange && req.has_header("If-Range")) {
            // Strong comparison: a weak tag never matches.
            const std::string asked = req.get_header_value("If-Range");
            const bool same = asked == m_version.lastModified || (asked.rfind("W/", 0) != 0 && asked == m_version.etag);
            if (!same)
                const_cast<httplib::Request &>(req).ranges.clear();  // the library would cut the body
        }
        if (req.method == "GET") {
            const qint64 size = m_version.body.size();
            qint64 bytes = size;
            if (!req.ranges.empty()) {
                const auto [from, to] = req.ranges.front();
                bytes = (to < 0 || to >= size ? size - 1 : to) - from + 1;
            }
            m_served += bytes;
        }
        res.set_content(m_version.body.toStdString(), "application/octet-stream");
    }

    std::mutex m_mutex;
    Version m_version;
    std::optional<Version> m_next;
    int m_changeAfter = 0;
    int m_gets = 0;
    bool m_honourIfRange;
    std::atomic<int> m_refuseAfter{-1};
    std::atomic<qint64> m_served{0};
};

class ChangingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->SetEnabled(false);
        setUpController(controller, out.path());
    }

    TyaDownloadItem *add(const TestHttpServer &server)
    {
        return controller.AddTask(server.url(QStringLiteral("/f")), QString(), ypsNone, QString(), QString(), false);
    }
    // Every If-Range the server saw.
    static QStringList ifRanges(const TestHttpServer &server)
    {
        QStringList seen;
        for (const TestHttpServer::Seen &s : server.requests())
            if (s.headers.contains(QStringLiteral("if-range")))
                seen << s.header(QStringLiteral("If-Range"));
        return seen;
    }

    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir out;
    TyaDownloadController controller;
};

const QByteArray kOld = randomBytes(kSize, 41);
const QByteArray kNew = randomBytes(kSize, 42);

struct WithinRunCase {
    const char *name;
    bool weakTags;       // W/ tags: If-Range carries the date, which changes too
    bool honourIfRange;  // else every range is a 206 of the version of the moment
};

class ChangesWithinARun : public ChangingFileTest, public ::testing::WithParamInterface<WithinRunCase>
{
};

} // namespace

TEST_P(ChangesWithinARun, FinishesWithTheNewVersionOnly)
{
    const WithinRunCase &c = GetParam();
    const std::string oldTag = c.weakTags ? "W/\"v1\"" : "\"v1\"";
    const std::string newTag = c.weakTags ? "W/\"v2\"" : "\"v2\"";
    TestHttpServer server;
    ChangingFile file(server, {kOld, oldTag, kOldDate}, c.honourIfRange);
    // Three chunks of the old version are stored before the file changes.
    file.changeAfter(3, {kNew, newTag, c.weakTags ? kNewDate : kOldDate});
    ASSERT_TRUE(server.start());
    TyaDownloadItem *item = add(server);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
    EXPECT_EQ(fileSha256(item->FFileName), sha256(kNew));
    EXPECT_FALSE(QFileInfo::exists(item->FFileName + QStringLiteral(".tdv")));

    const QStringList sent = ifRanges(server);
    ASSERT_FALSE(sent.isEmpty());
    const QString firstValidator = QString::fromStdString(c.weakTags ? kOldDate : oldTag);
    EXPECT_EQ(sent.first(), firstValidator);
    for (const QString &v : sent)
        EXPECT_FALSE(v.startsWith(QLatin1String("W/"))) << v;
    // The old chunks and one restart's worth of requests.
    EXPECT_LE(server.count(QStringLiteral("GET"), QStringLiteral("/f")), 30);
}

INSTANTIATE_TEST_SUITE_P(Servers, ChangesWithinARun,
                         ::testing::Values(WithinRunCase{"StrongTagIfRangeHonoured", false, true},
                                           WithinRunCase{"StrongTagIfRangeIgnored", false, false},
                                           WithinRunCase{"WeakTagDateHonoured", true, true},
                                           WithinRunCase{"WeakTagDateIgnored", true, false}),
                         [](const ::testing::TestParamInfo<WithinRunCase> &p) { return p.param.name; });

TEST_F(ChangingFileTest, ASecondRunResumesOnlyTheSameVersion)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed between the runs" : "unchanged");
        TempDir folder;
        TyaDownloadController c;
        setUpController(c, folder.path());
        TestHttpServer server;
        ChangingFile file(server, {kOld, "\"v1\"", kOldDate}, true);
        file.refuseAfter(3);
        ASSERT_TRUE(server.start());
        TyaDownloadItem *item = c.AddTask(server.url(QStringLiteral("/f")), QString(), ypsNone, QString(), QString(), false);

        // The first run stores three chunks and is stopped.
        c.Start(ydmNormal);
        ASSERT_TRUE(spinUntil([&] { return item->FPosition >= 3 * 102400; }, 20000));
        c.Stop();
        // Requests of the stopped run end by themselves; one still under way
        // would otherwise be answered by the next version and counted below.
        ASSERT_TRUE(spinUntil([] { return TyaWorkerPool::Instance().BusyCount() == 0; }, 10000));
        EXPECT_EQ(yLoadPartFileTag(item->FFileName + QStringLiteral(".tdv")), QStringLiteral("\"v1\""));
        TyaDownloadFileIndexList stored;
        ASSERT_TRUE(stored.LoadFromFile(item->FFileName + QStringLiteral(".tdi")));
        ASSERT_GE(stored.CoveredBytes(), 3 * 102400);

        // Same size, same date; only the ETag tells.
        if (changed)
            file.changeNow({kNew, "\"v2\"", kOldDate});
        file.refuseAfter(-1);
        file.resetServed();
        ASSERT_TRUE(runToEnd(c));
        EXPECT_EQ(item->FState, ypsFinished) << item->FErrorMsg;
        EXPECT_EQ(fileSha256(item->FFileName), sha256(changed ? kNew : kOld));
        EXPECT_EQ(file.served(), changed ? kSize : kSize - stored.CoveredBytes());
        EXPECT_FALSE(QFileInfo::exists(item->FFileName + QStringLiteral(".tdv")));
    }
}

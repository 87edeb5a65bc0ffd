// Servers that lie, fail or stall, scripted on raw sockets: each case ends
// with the exact file or with a failure that says why, within a bounded
// number of requests (a failing server is never stormed).
#include "core/net/TyaProxyManager.h"

#include "DownloadTestSupport.h"
#include "QtPrinters.h"
#include "RawHttpScript.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// How often a request of this method for this range came before.
class RequestLog
{
public:
    // The key is the method and the start of the range; the end is left out. Two GETs from 0 give
    // 0 and then 1 even if their ends differ, while a first GET from 102400 gives 0 again. The
    // post-increment returns the count before this request, and the total rises under the same
    // lock.
    int seen(const RawRequest &r)
    {
        std::lock_guard lock(m_mutex);
        ++m_total;
        return m_seen[r.method + ' ' + QByteArray::number(r.from)]++;
    }
    int total() const
    {
        std::lock_guard lock(m_mutex);
        return m_total;
    }

private:
    // Mutable, so that the const total() can lock it too: the server's handler counts while the
    // test body reads.
    mutable std::mutex m_mutex;
    QHash<QByteArray, int> m_seen;
    int m_total = 0;
};

using Respond = std::function<QByteArray(const RawRequest &, int seen)>;

// The respond function picks its answer from the request and from how often that start was asked
// for before. For a state other than ypsFinished the test does not read expected; it checks that
// no file exists under the final name.
struct HostileCase {
    const char *name;
    Respond respond;
    QByteArray expected;      // the file that must end up on disk (empty: none)
    TyaPersistentState state;
    const char *message;      // part of the item's error message
    // Counts HEAD and GET requests together, retries included.
    int maxRequests;
};

// Test names and failures show the case's name, not its bytes.
[[maybe_unused]] void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

// With chunks of 102400 bytes this makes three: two full ones and a last one of 95200.
const QByteArray kSmall = randomBytes(300000, 31);
const QByteArray kRuns = randomBytes(2000000, 37);  // 20 chunks: runs of several
const QByteArray kLarge = randomBytes(600000, 32);

QByteArray lengthHeader(qint64 n)
{
    return "Content-Length: " + QByteArray::number(n);
}

// A 206 for the asked range whose Content-Range names only its first 1000
// bytes; the rest of the body is garbage.
QByteArray overlongRange(const RawRequest &r, const QByteArray &data, bool withLength)
{
    // A negative end stands for an open range and becomes the last byte; an end past the file is
    // cut to it as well. For kSmall, both give 299999.
    const qint64 to = std::min<qint64>(r.to < 0 ? data.size() - 1 : r.to, data.size() - 1);
    // Asked for 0 to 102399, this sends 1000 true bytes and 101400 of 'G', while the header below
    // claims 0-999. The range asked for must be at least 1000 bytes long for the sum to hold.
    QByteArray body = data.mid(r.from, 1000) + QByteArray(to - r.from + 1 - 1000, 'G');
    QList<QByteArray> headers{"Accept-Ranges: bytes",
                              "Content-Range: bytes " + QByteArray::number(r.from) + '-'
                                  + QByteArray::number(r.from + 999) + '/' + QByteArray::number(data.size())};
    // With a length the contradiction to Content-Range can be seen in the headers already; without
    // one it shows only when bytes arrive past the claimed range.
    if (withLength)
        headers << lengthHeader(body.size());
    return answer("206 Partial Content", headers, body);
}

// HEAD announces kSmall's size (ranges as given); GET answers with body.
QByteArray headSaysSmall(const RawRequest &r, bool ranges, const QByteArray &getAnswer)
{
    // The caller builds getAnswer before this call, so that work is done for a HEAD as well and
    // then dropped.
    if (r.method == "HEAD") {
        QList<QByteArray> headers{lengthHeader(kSmall.size())};
        if (ranges)
            headers << "Accept-Ranges: bytes";
        return answer("200 OK", headers);
    }
    return getAnswer;
}

std::vector<HostileCase> hostileCases()
{
    return {
        {"RangeBodyLongerThanItsContentRange",
         [](const RawRequest &r, int seen) {
             // Since seen counts per start, each new start gets one overlong answer, and asking
             // again from the same start gets the true bytes. A request that continues at 1000
             // would count as a new start.
             return r.method == "GET" && seen == 0 ? overlongRange(r, kSmall, true) : fileAnswer(r, kSmall);
         },
         kSmall, ypsFinished, nullptr, 20},
        {"RunAnsweredShiftedWithoutLength",
         [](const RawRequest &r, int seen) {
             // A request for several chunks gets its claimed range shifted
             // by a byte and no length: it overruns only at its very end.
             if (r.method != "GET" || seen > 0 || r.from < 0 || r.to - r.from + 1 <= 102400)
                 return fileAnswer(r, kRuns);
             // For 0 to 204799 the body is 'X' and 204800 file bytes, so 204801 against the 204800
             // claimed, with each file byte one place too late. Chunks stored before the overrun
             // appears are wrong too, and the final hash matches only if they are fetched again.
             // An open range never gets here: its negative end makes the length test above choose
             // the honest answer.
             const qint64 to = std::min<qint64>(r.to, kRuns.size() - 1);
             return answer("206 Partial Content",
                           {"Accept-Ranges: bytes", "Content-Range: bytes " + QByteArray::number(r.from) + '-'
                                                        + QByteArray::number(to) + '/' + QByteArray::number(kRuns.size())},
                           'X' + kRuns.mid(r.from, to - r.from + 1));
         },
         kRuns, ypsFinished, nullptr, 80},
        {"RangeBodyLongerThanItsContentRangeWithoutLength",
         [](const RawRequest &r, int seen) {
             return r.method == "GET" && seen == 0 ? overlongRange(r, kSmall, false) : fileAnswer(r, kSmall);
         },
         kSmall, ypsFinished, nullptr, 20},
        {"WholeFileLongerThanTheHeadSaid",
         [](const RawRequest &r, int) {
             // HEAD says 300000 and GET delivers 600000 with a matching length. The GET's answer
             // has to win, both in the file's content and in the item's size.
             return headSaysSmall(r, false, answer("200 OK", {lengthHeader(kLarge.size())}, kLarge));
         },
         kLarge, ypsFinished, nullptr, 4},
        {"WholeFileLongerThanTheHeadSaidWithoutLength",
         [](const RawRequest &r, int) { return headSaysSmall(r, false, answer("200 OK", {}, kLarge)); },
         kLarge, ypsFinished, nullptr, 4},
        {"WholeFileShorterThanTheHeadSaidWithoutLength",
         [](const RawRequest &r, int) { return headSaysSmall(r, false, answer("200 OK", {}, kSmall.left(150000))); },
         kSmall.left(150000), ypsFinished, nullptr, 4},
        {"RangesOfALargerFileThanTheHeadSaid",
         [](const RawRequest &r, int) { return headSaysSmall(r, true, fileAnswer(r, kLarge)); },
         kLarge, ypsFinished, nullptr, 16},
        {"EveryGetAnswers500",
         [](const RawRequest &r, int) {
             // A 500 ends as ypsStopped and may take up to 40 requests, whereas the 404 and 416
             // rows end as ypsFailed within 8.
             return r.method == "HEAD" ? fileAnswer(r, kSmall) : answer("500 Internal Server Error", {lengthHeader(0)});
         },
         QByteArray(), ypsStopped, "500", 40},
        {"EveryGetAnswers404",
         [](const RawRequest &r, int) {
             return r.method == "HEAD" ? fileAnswer(r, kSmall) : answer("404 Not Found", {lengthHeader(0)});
         },
         QByteArray(), ypsFailed, "404", 8},
        {"EveryRangeIsOneTheServerCannotGive",
         [](const RawRequest &r, int) {
             return r.method == "HEAD" ? fileAnswer(r, kSmall)
                                       : answer("416 Range Not Satisfiable", {lengthHeader(0)});
         },
         QByteArray(), ypsFailed, "416", 8},
        {"GetRedirectsToARefusedScheme",
         [](const RawRequest &r, int) {
             // No message is demanded here, only that the item fails and leaves no file under its
             // name.
             return r.method == "HEAD" ? fileAnswer(r, kSmall)
                                       : answer("302 Found", {"Location: file:///etc/passwd", lengthHeader(0)});
         },
         QByteArray(), ypsFailed, nullptr, 8},
        {"EveryRangeIsTheWrongOne",
         [](const RawRequest &r, int) {
             // The start moves by ten bytes before fileAnswer sees it: a request from 102400 is
             // answered as if it had asked from 102410. The copy leaves the real request
             // untouched.
             RawRequest shifted = r;
             if (r.method == "GET")
                 shifted.from += 10;
             return fileAnswer(shifted, kSmall);
         },
         QByteArray(), ypsStopped, "Content-Range does not match the request", 40},
        {"EveryAnswerCutAfter30KB",
         [](const RawRequest &r, int) {
             // The headers stay whole, the 4 skipping the blank line that ends them, and at most
             // 30000 body bytes follow. The 300000 bytes thus need at least ten GETs, so progress
             // has to be kept from one cut to the next.
             const QByteArray full = fileAnswer(r, kSmall);
             const qsizetype head = full.indexOf("\r\n\r\n") + 4;
             return r.method == "HEAD" ? full : full.left(head + 30000);
         },
         kSmall, ypsFinished, nullptr, 60},
        {"HeadBusyThenServes",
         [](const RawRequest &r, int seen) {
             // Retry-After: 0 permits the next try at once, which keeps the case short.
             return r.method == "HEAD" && seen == 0
                        ? answer("503 Service Unavailable", {"Retry-After: 0", lengthHeader(0)})
                        : fileAnswer(r, kSmall);
         },
         kSmall, ypsFinished, nullptr, 8},
        {"GetsBusyWithRetryAfterThenServed",
         [](const RawRequest &r, int seen) {
             return r.method == "GET" && seen == 0
                        ? answer("429 Too Many Requests", {"Retry-After: 0", lengthHeader(0)})
                        : fileAnswer(r, kSmall);
         },
         kSmall, ypsFinished, nullptr, 8},
        {"EverySizeDiffers",
         [](const RawRequest &r, int) {
             // The counter rises on HEAD requests too, because the body is built before
             // headSaysSmall looks at the method. A first HEAD uses up 201000 and the GET after it
             // gets 202000 bytes. Being static, it goes on rising if the test is repeated, so
             // sizes still differ.
             static std::atomic<int> n{0};
             const QByteArray body = randomBytes(200000 + 1000 * ++n, 33);
             return headSaysSmall(r, false, answer("200 OK", {lengthHeader(body.size())}, body));
         },
         QByteArray(), ypsFailed, "changing sizes", 6},
    };
}

class HostileServer : public ::testing::TestWithParam<HostileCase>
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->SetEnabled(false);
        setUpController(controller, out.path());
        // A server that gives nothing counts as stalled after a second; one
        // restart.
        controller.DownloadInfo().FResponseTimeOutMs = 1000;
        controller.DownloadInfo().FAutoRetryCount = 1;
    }

    TestAppDir app{QStringLiteral("[Default]\nConnectTimeOut=3000\n")};
    TempDir out;
    TyaDownloadController controller;
};

} // namespace

TEST_P(HostileServer, EndsExactOrSaysWhy)
{
    const HostileCase &c = GetParam();
    RequestLog log;
    // The handler holds log by reference; log is declared before server and so outlives it.
    TestRawServer server([&](TestRawServer &srv, int socket, const QByteArray &request) {
        const RawRequest r = parseRequest(request);
        srv.send(socket, c.respond(r, log.seen(r)));
    });
    ASSERT_TRUE(server.start());
    TyaDownloadItem *item = controller.AddTask(rawUrl(server, "/f.bin"), QString(), ypsNone, QString(), QString(), false);
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(item->FState, c.state) << item->FErrorMsg;
    if (c.state == ypsFinished) {
        EXPECT_EQ(fileSha256(item->FFileName), sha256(c.expected));
        // The size must be that of the delivered file, not the one HEAD announced: 150000 for the
        // shorter file, though HEAD said 300000.
        EXPECT_EQ(item->FFileSize, c.expected.size());
        // A leftover index would mark the finished file as one still to be resumed.
        EXPECT_FALSE(QFileInfo::exists(item->FFileName + QStringLiteral(".tdi")));
    } else {
        EXPECT_FALSE(QFileInfo::exists(item->FFileName)) << item->FFileName;
    }
    // Rows with a null message demand nothing of the error text.
    if (c.message) {
        EXPECT_TRUE(item->FErrorMsg.contains(QLatin1String(c.message))) << item->FErrorMsg;
    }
    EXPECT_LE(log.total(), c.maxRequests);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileServer, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase> &p) { return p.param.name; });

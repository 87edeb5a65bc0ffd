// Web archives: the record format read back by an independent reader (a
// standard-library script, tests/support/warc_check.py), a writer shared by
// threads, a cut-off last record skipped and dropped, a file that is no
// archive left alone, and page fetches recorded and then answered from the
// archive with no server left.
#include "core/net/TyaHttpError.h"
#include "core/net/TyaPageArchive.h"
#include "core/net/TyaPageCookies.h"
#include "core/net/TyaPageTap.h"
#include "core/net/TyaProxyManager.h"
#include "core/net/TyaWarcWriter.h"
#include "core/net/yPageFetch.h"
#include "core/net/yWarcFormat.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestHttpServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the independent reader makes of an archive; "error" set when it
// found a record that is wrong.
QJsonObject independentReading(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("python3"), {QStringLiteral(TRAWLEX_SOURCE_DIR "/tests/support/warc_check.py"), path});
    if (!reader.waitForFinished(30000))
        return QJsonObject{{"error", "the reader did not finish"}};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

TyaHttpMessage message(const QByteArray &startLine, const QStringList &headers, const QByteArray &body)
{
    return TyaHttpMessage{startLine, headers, body};
}

void writeExchange(TyaWarcWriter &writer, const QString &url, const QByteArray &body)
{
    writer.WriteExchange(url, message("GET / HTTP/1.1", {"Host: 127.0.0.1"}, QByteArray()),
                         message("HTTP/1.1 200 OK", {"Content-Type: text/html", QStringLiteral("Content-Length: %1").arg(body.size())}, body));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WarcFormat, Base32IsTheStandardOne)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},           {"f", "MY======"},     {"fo", "MZXQ===="},         {"foo", "MZXW6==="},
        {"foob", "MZXW6YQ="}, {"fooba", "MZXW6YTB"}, {"foobar", "MZXW6YTBOI======"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(yBase32(QByteArray(in)), QByteArray(out)) << in;
    EXPECT_EQ(yWarcSha1Digest("abc"), QByteArray("sha1:VGMT4NSHA2AWVOR6EVYXQUGCNSONBWE5"));
}

TEST(WebArchive, EveryRecordPassesAnIndependentReader)
{
    for (const char *name : {"run.warc.gz", "run.warc"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const QString path = dir.file(name);
        TyaWarcWriter writer;
        QString error;
        ASSERT_TRUE(writer.Open(path, "test", error)) << error.toStdString();
        // Parser threads record at the same time.
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 25; ++i)
                    writeExchange(writer, QStringLiteral("http://127.0.0.1/t%1/p%2.html").arg(t).arg(i),
                                  QByteArray("<html>\r\n\r\nbody ") + QByteArray::number(t * 100 + i) + "</html>");
            });
        for (std::thread &thread : threads)
            thread.join();
        // A body with bytes that are no text, and a downloaded file.
        QByteArray binary;
        for (int i = 0; i < 70000; ++i)
            binary.append(char(i * 7));
        writeExchange(writer, "http://127.0.0.1/blob", binary);
        ASSERT_TRUE(writer.WriteResourceFile("http://127.0.0.1/files/manual.pdf", dir.write("manual.pdf", binary)));

        const QJsonObject reading = independentReading(path);
        ASSERT_FALSE(reading.contains("error")) << reading["error"].toString().toStdString();
        EXPECT_EQ(reading["first"].toString(), "warcinfo");
        EXPECT_EQ(reading["types"].toObject()["response"].toInt(), 101);
        EXPECT_EQ(reading["types"].toObject()["request"].toInt(), 101);
        EXPECT_EQ(reading["types"].toObject()["resource"].toInt(), 1);
        EXPECT_FALSE(reading["cut_off"].toBool());

        TyaPageArchive archive;
        ASSERT_TRUE(archive.Load(path, error)) << error.toStdString();
        EXPECT_EQ(archive.Count(), 101);
        const TyaArchivedPage *page = archive.Find("GET", "http://127.0.0.1/t3/p24.html#part");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Body, QByteArray("<html>\r\n\r\nbody 324</html>"));
        EXPECT_EQ(archive.Find("GET", "http://127.0.0.1/blob")->Body, binary);
        EXPECT_EQ(archive.Find("HEAD", "http://127.0.0.1/blob"), nullptr);
    }
}

// A kill while the last record is written: whatever part of it reached the
// file, the records before it are read and the next run adds after them.
TEST(WebArchive, ACutOffLastRecordIsSkippedAndDroppedWhenAddedTo)
{
    TempDir dir;
    const QString whole = dir.file("whole.warc.gz");
    QByteArray bytes;
    qint64 lastStart = 0;
    {
        TyaWarcWriter writer;
        QString error;
        ASSERT_TRUE(writer.Open(whole, "test", error));
        writeExchange(writer, "http://127.0.0.1/a", "page a");
        lastStart = QFileInfo(whole).size();
        writeExchange(writer, "http://127.0.0.1/b", QByteArray(5000, 'b'));
    }
    bytes = readAll(whole);
    const QList<TyaWarcRecord> all = yReadWarcRecords(bytes);
    ASSERT_EQ(all.size(), 5);
    // The request of b is the last record; its member starts at its offset.
    const qint64 cutFrom = all.last().Offset;
    ASSERT_GT(cutFrom, lastStart);
    for (const qint64 keep : {cutFrom + 1, cutFrom + 10, (cutFrom + qint64(bytes.size())) / 2, qint64(bytes.size()) - 1}) {
        SCOPED_TRACE(keep);
        const QString cut = dir.write(QStringLiteral("cut%1.warc.gz").arg(keep), bytes.left(keep));
        qint64 validEnd = 0;
        QString why;
        EXPECT_EQ(yReadWarcRecords(bytes.left(keep), &validEnd, &why).size(), 4);
        EXPECT_EQ(validEnd, cutFrom);
        EXPECT_FALSE(why.isEmpty());
        const QJsonObject reading = independentReading(cut);
        EXPECT_FALSE(reading.contains("error"));
        EXPECT_TRUE(reading["cut_off"].toBool());

        TyaPageArchive archive;
        QString error;
        ASSERT_TRUE(archive.Load(cut, error));
        EXPECT_FALSE(archive.Warning().isEmpty());
        EXPECT_NE(archive.Find("GET", "http://127.0.0.1/b"), nullptr); // its response came before the cut

        TyaWarcWriter again;
        ASSERT_TRUE(again.Open(cut, "test", error)) << error.toStdString();
        writeExchange(again, "http://127.0.0.1/c", "page c");
        const QJsonObject added = independentReading(cut);
        EXPECT_FALSE(added.contains("error"));
        EXPECT_FALSE(added["cut_off"].toBool());
        EXPECT_EQ(added["types"].toObject()["warcinfo"].toInt(), 2);
        EXPECT_EQ(added["types"].toObject()["response"].toInt(), 3);
    }
}

TEST(WebArchive, AFileThatIsNoArchiveIsNeitherWrittenNorReplayed)
{
    TempDir dir;
    const QString notes = dir.writeText("notes.warc.gz", "my notes\n");
    TyaWarcWriter writer;
    QString error;
    EXPECT_FALSE(writer.Open(notes, "test", error));
    EXPECT_TRUE(error.contains("no web archive")) << error.toStdString();
    EXPECT_EQ(readAll(notes), QByteArray("my notes\n"));
    EXPECT_FALSE(writer.Open(dir.path(), "test", error));
    // Not through a link found in its place, even to nothing yet.
    ASSERT_TRUE(QFile::link(dir.file("elsewhere.warc.gz"), dir.file("link.warc.gz")));
    EXPECT_FALSE(writer.Open(dir.file("link.warc.gz"), "test", error));
    EXPECT_FALSE(QFile::exists(dir.file("elsewhere.warc.gz")));

    TyaPageArchive archive;
    EXPECT_FALSE(archive.Load(notes, error));
    EXPECT_FALSE(archive.Load(dir.file("missing.warc.gz"), error));
    EXPECT_TRUE(error.contains("cannot read")) << error.toStdString();
}

namespace {

class PageReplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        yGetProxyManager()->Clear();
        yGetProxyManager()->SetEnabled(false);
        TyaPageCookies::Instance().Clear();
    }
    TestAppDir app{QStringLiteral("[Default]\nReadTimeOut=1500\nConnectTimeOut=3000\nUserAgent=TrawlexTest/1\n")};
    TempDir dir;
    LogCapture log;
};

int statusOf(const std::function<void()> &call, QString *message = nullptr)
{
    try {
        call();
    } catch (const TyaHttpError &e) {
        if (message)
            *message = e.Message();
        return e.StatusCode();
    }
    return -2;
}

} // namespace

// The fetch's seam: pages recorded as they are fetched (a cookie visit, a
// redirect, an error, content that is not text, a HEAD), then the same
// fetches answered from the archive after the server is gone.
TEST_F(PageReplay, RecordedFetchesAreAnsweredFromTheArchiveAlone)
{
    const QString path = dir.file("pages.warc.gz");
    QString base;
    QHash<QString, QString> texts;
    {
        TestHttpServer server;
        server.http().Get("/", [](const httplib::Request &, httplib::Response &res) {
            res.set_header("Set-Cookie", "s=1");
            res.set_content("root", "text/html");
        });
        server.http().Get("/page", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html>Gr\xC3\xBC\xC3\x9F" "e</html>", "text/html; charset=utf-8");
        });
        server.http().Get("/moved", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/page"); });
        server.http().Get("/gone", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
        // Busy once, then there: the run went on with the second answer.
        server.http().Get("/busy", [calls = std::make_shared<int>(0)](const httplib::Request &, httplib::Response &res) {
            if ((*calls)++ == 0)
                res.status = 503;
            else
                res.set_content("at last", "text/html");
        });
        server.http().Get("/photo", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(300000, 'J'), "image/jpeg");
        });
        server.http().Get("/files/a.zip", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(2048, 'z'), "application/zip");
        });
        ASSERT_TRUE(server.start());
        base = server.baseUrl();
        TyaWarcWriter writer;
        QString error;
        ASSERT_TRUE(writer.Open(path, "test", error));
        TyaPageTapScope tap(&writer, nullptr);
        texts["/page"] = yGetHtml(server.url("/page"), true, true, 0, true, true);
        texts["/moved"] = yGetHtml(server.url("/moved"), false, false, 0, false, true);
        texts["/photo"] = yGetHtml(server.url("/photo"), false, false, 0, true, true);
        EXPECT_EQ(statusOf([&] { yGetHtml(server.url("/gone"), false, false, 2, false, true); }), 404);
        EXPECT_DOUBLE_EQ(yURLGetSize(server.url("/files/a.zip"), false, false), 2.0);
        texts["/busy"] = yGetHtml(server.url("/busy"), false, false, 1, false, true);
    }
    EXPECT_EQ(texts["/busy"], "at last");
    EXPECT_EQ(texts["/page"], QString::fromUtf8("<html>Grüße</html>"));
    EXPECT_EQ(texts["/moved"], texts["/page"]);
    EXPECT_EQ(texts["/photo"], "");

    const QJsonObject reading = independentReading(path);
    ASSERT_FALSE(reading.contains("error")) << reading["error"].toString().toStdString();
    QStringList targets;
    for (const QJsonValue &uri : reading["responses"].toArray())
        targets << uri.toString().mid(base.size());
    // The cookie visit to the root is a request of the run as well.
    EXPECT_EQ(targets, (QStringList{"", "/page", "/moved", "/photo", "/gone", "/files/a.zip", "/busy", "/busy"}));

    TyaPageArchive archive;
    QString error;
    ASSERT_TRUE(archive.Load(path, error)) << error.toStdString();
    TyaPageTapScope tap(nullptr, &archive);
    // No server answers any more: all of it comes from the archive.
    EXPECT_EQ(yGetHtml(base + "/page", true, true, 0, true, true), texts["/page"]);
    EXPECT_EQ(yGetHtml(base + "/moved", false, false, 0, false, true), texts["/page"]);
    EXPECT_EQ(yGetHtml(base + "/photo", false, false, 0, true, true), "");
    EXPECT_EQ(statusOf([&] { yGetHtml(base + "/gone", false, false, 2, false, true); }), 404);
    EXPECT_DOUBLE_EQ(yURLGetSize(base + "/files/a.zip", false, false), 2.0);
    EXPECT_EQ(yGetHtml(base + "/busy", false, false, 0, false, true), "at last");
    QString message;
    EXPECT_EQ(statusOf([&] { yGetHtml(base + "/never", false, false, 3, false, true); }, &message), 0);
    EXPECT_EQ(message, "Not in the archive: GET " + base + "/never");
    EXPECT_LT(yURLGetSize(base + "/page", false, false), 0); // recorded as a GET, not a HEAD
}

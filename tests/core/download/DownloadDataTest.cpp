// File types, content types, download items and their text form, the size
// filter, the part-file index, local file names, the site-login list and
// the clock in day numbers.
#include "core/download/TyaUrlInfo.h"
#include "core/download/TyaDownloadFileIndexList.h"
#include "core/download/TyaDownloadInfo.h"
#include "core/download/TyaDownloadItems.h"
#include "core/download/TyaHttpInfoController.h"
#include "core/download/TyaSiteManager.h"
#include "core/download/TyaThreadList.h"
#include "core/download/yContentDisposition.h"
#include "core/download/yLocalFile.h"
#include "core/base/yOleDate.h"

#include "QtPrinters.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

// Checks the shared table of file types, whose ten groups have a fixed order, then how a group
// looks up extensions and reads a list from text. Lookups ignore case and the leading dot may be
// left out, so "JPG" finds ".jpg". An empty extension belongs to no group here.
TEST(TyaFileTypes, CheckExistsAndText)
{
    TyaUrlInfo *info = yGetUrlInfo();
    // The loop below indexes ten groups, so a different count has to end the test here.
    ASSERT_EQ(info->Count(), 10);
    const QStringList names = {"Mail", "Url", "Image", "Audio", "Video", "HTML", "Archive", "Docs", "Executables", "Graphic"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(info->Items(i)->GetName(), names[i]);
    TyaFileTypes *image = info->FindFileTypes(QStringLiteral("image"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->CheckExists(QStringLiteral("JPG")));
    EXPECT_FALSE(image->CheckExists(QString()));
    EXPECT_FALSE(image->CheckExists(QStringLiteral(".gif")));  // a graphic file
    EXPECT_EQ(image->GetDisplayName(), QStringLiteral("Image Files"));
    TyaFileTypes *mail = info->FindFileTypes(QStringLiteral("Mail"));
    // The mail entry matches in its whole bracketed form, not by the bare word inside it.
    EXPECT_FALSE(mail->CheckExists(QStringLiteral("email")));
    EXPECT_TRUE(mail->CheckExists(QStringLiteral("[.email]")));
    EXPECT_EQ(info->FindFileTypes(QStringLiteral("nothing")), nullptr);

    // Text is split at semicolons, spaces are trimmed, empty parts dropped and missing dots added.
    // A semicolon inside single quotes does not split, and the quotes stay in the entry.
    TyaImageFileTypes custom;
    custom.SetText(QStringLiteral("jpg; .png;;gif;'a;b'"));
    EXPECT_EQ(custom.FileTypes(), QStringList({".jpg", ".png", ".gif", ".'a;b'"}));
    EXPECT_EQ(custom.Text(), QStringLiteral(".jpg;.png;.gif;.'a;b'"));
}

// The archive and the audio file count as final pages; a bare host, an HTML page, a folder and an
// image URL with a query do not.
TEST(TyaUrlInfo, IsFinalPage)
{
    const struct {
        const char *url;
        bool finalPage;
    } cases[] = {
        {"http://example.com", false},        {"http://example.com/a.html", false},
        {"http://example.com/a.jpg?x=1", false}, {"http://example.com/a.zip", true},
        {"http://example.com/b/c.mp3", true}, {"http://example.com/dir/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yGetUrlInfo()->IsFinalPage(QString::fromLatin1(c.url)), c.finalPage) << c.url;
}

// A name without a folder is refused. Otherwise the missing levels a, a/b and a/b/c are created,
// but not the file.
TEST(TyaUrlInfo, CheckForceFileDir)
{
    TempDir dir;
    EXPECT_FALSE(yGetUrlInfo()->CheckForceFileDir(QStringLiteral("bare.zip")));
    EXPECT_TRUE(yGetUrlInfo()->CheckForceFileDir(dir.file(QStringLiteral("a/b/c/file.zip"))));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a/b/c"))).isDir());
}

TEST(TyaHttpInfoController, ContentTypes)
{
    const TyaHttpInfoController &http = *yGetHttpInfo();
    // The counts pin both tables, so adding or removing a row means changing the number here too.
    EXPECT_EQ(http.HttpFileInfo().Count(), 342);
    EXPECT_EQ(http.CommonHttpFileInfo().Count(), 33);
    const struct {
        const char *type;
        const char *ext;
    } cases[] = {
        {"image/jpeg", ".jpg"}, {"IMAGE/PNG", ".png"}, {"text/html", ".html"}, {"text/xml", ".xml"},
        {"application/octet-stream", ""}, {"image/png; charset=x", ""}, {".jpeg", ".jpg"},
        {"application/x-dwg", ".dwg"}, {"java/*", ".class"}, {"video/x-ms-wmv", ".wmv"},
    };
    // Case is ignored, but parameters are not cut off: "image/png; charset=x" finds nothing. An
    // extension may be passed instead of a type, and ".jpeg" becomes ".jpg". The general binary
    // type gives no extension.
    for (const auto &c : cases)
        EXPECT_EQ(http.GetFileExtByContentType(QString::fromLatin1(c.type)), QString::fromLatin1(c.ext)) << c.type;
    // The full table alone answers with its first row in sorted order.
    EXPECT_EQ(http.HttpFileInfo().GetFileExtByContentType(QStringLiteral("image/jpeg")), QStringLiteral(".jfif"));
}

// Writes an item with awkward values to text and reads it back, then reads lines with missing or
// unusable fields.
TEST(TyaDownloadItems, TextFormReadsBackAndToleratesBadFields)
{
    TyaDownloadItems items;
    TyaDownloadItem *a = items.AddItem();
    // The comma here and the line break and quotes in the file name would split the record if they
    // were not escaped; the item must still take a single line.
    a->SetUrl(QStringLiteral("http://example.com/a,b.zip"));
    a->FFileName = QStringLiteral("/out/line\r\nbreak \"q\".zip");
    a->FSaveTo = QStringLiteral("sub");
    // Larger than a signed 32-bit number can hold (2147483647), so a narrowing on the way would
    // show.
    a->FFileSize = 3000000000LL;
    a->FPosition = 1234;
    a->FState = ypsStopped;
    a->FDownloadTime = 45000.5;  // a date with a time
    a->FFileTime = 45000;        // midnight
    a->FReferer = QStringLiteral("http://example.com");
    QStringList lines;
    items.SaveToStrings(lines);
    ASSERT_EQ(lines.size(), 1);

    TyaDownloadItems back;
    back.LoadFromStrings(lines, false, false);
    ASSERT_EQ(back.Count(), 1);
    const TyaDownloadItem *b = back.Item(0);
    EXPECT_EQ(b->FUrl, a->FUrl);
    EXPECT_EQ(b->FFileName, a->FFileName);
    EXPECT_EQ(b->FSaveTo, a->FSaveTo);
    EXPECT_EQ(b->FFileSize, 3000000000LL);
    EXPECT_EQ(b->FPosition, 1234);
    EXPECT_EQ(b->FState, ypsStopped);
    EXPECT_DOUBLE_EQ(b->FDownloadTime, 45000.5);
    EXPECT_DOUBLE_EQ(b->FFileTime, 45000);
    EXPECT_EQ(b->FReferer, a->FReferer);

    // Eight fields only; states out of range; a missing referer made up.
    TyaDownloadItems odd;
    odd.LoadFromStrings({QStringLiteral("\"http://x.org/1\",\"\",\"\",\"10\",\"\",\"\",\"\",\"3\""),
                         QStringLiteral("\"http://www.x.org/2\",\"\",\"\",\"x\",\"\",\"\",\"\",\"7\",\"5\""),
                         QStringLiteral(""), QStringLiteral("\"http://x.org/3\",,,,,,,\"-1\""),
                         QStringLiteral("\"http://x.org/4\",,,,,,,\"x\"")},
                        false, true);
    // Five lines give four items, because the empty one is skipped.
    ASSERT_EQ(odd.Count(), 4);
    // This line has no ninth field, so the position falls back to 0.
    EXPECT_EQ(odd.Item(0)->FPosition, 0);
    EXPECT_EQ(odd.Item(0)->FState, ypsFinished);
    // 7, -1 and "x" are not valid states and are read as none; the size "x" is read as 0.
    EXPECT_EQ(odd.Item(1)->FState, ypsNone);
    EXPECT_EQ(odd.Item(1)->FFileSize, 0);
    EXPECT_EQ(odd.Item(1)->FReferer, QStringLiteral("http://www.x.org"));
    EXPECT_EQ(odd.Item(2)->FState, ypsNone);
    EXPECT_EQ(odd.Item(3)->FState, ypsNone);
}

// Covers lookups by URL and id, the count of ended items, and what a redirect does to the URL.
TEST(TyaDownloadItems, QueriesAndEndCounting)
{
    TyaDownloadItems items;
    TyaDownloadItem *a = items.AddItem();
    a->SetUrl(QStringLiteral("http://Example.com/A.zip"));
    TyaDownloadItem *b = items.AddItem();
    b->SetUrl(QStringLiteral("http://example.com/b.zip"));
    EXPECT_EQ(items.IndexOfUrl(QStringLiteral("http://example.com/a.zip")), 0);
    EXPECT_TRUE(items.CheckAllEnd());  // None counts as ended
    a->SetState(ypsFailed);
    a->SetState(ypsFailed);
    // Setting the same state again is not counted twice.
    EXPECT_EQ(items.GetEndCount(), 1);
    b->SetState(ypsFailed);
    b->SetState(ypsPending);
    EXPECT_FALSE(items.CheckAllEnd());
    b->SetState(ypsFinished);
    // The count goes up each time an item enters an end state and does not fall when it leaves: a
    // failed once, b failed and later finished, which makes 3 for two items.
    EXPECT_EQ(items.GetEndCount(), 3);
    b->FDownloadId = 7;
    EXPECT_EQ(items.FindById(7), b);
    // The item a has been given no id so far, and -1 must not find it.
    EXPECT_EQ(items.FindById(-1), nullptr);
    // Found again after an id changes hands, and never once its item is gone.
    b->FDownloadId = 8;
    a->FDownloadId = 7;
    EXPECT_EQ(items.FindById(7), a);
    EXPECT_EQ(items.FindById(8), b);
    items.Delete(1);
    EXPECT_EQ(items.FindById(8), nullptr);
    // The old pointer belongs to the deleted item, so b is set to a new one before it is used
    // again.
    b = items.AddItem();
    b->SetUrl(QStringLiteral("http://example.com/b.zip"));

    // A redirect keeps the first URL; progress is capped.
    a->FRedirected = true;
    a->SetUrl(QStringLiteral("http://mirror.example.com/A.zip"));
    EXPECT_EQ(a->OriUrl(), QStringLiteral("http://Example.com/A.zip"));
    a->FState = ypsStarting;
    a->FFileSize = 10;
    // 20 of 10 bytes would be 2.0 without the cap.
    a->FPosition = 20;
    EXPECT_DOUBLE_EQ(a->Progress(), 1.0);
}

// The limit is given in units of 1024 bytes, so 100 means 102400, and a file of exactly that size
// passes neither ">" nor "<". A size of 0 passes even with ">", and "Unlimited" or an empty
// operator lets 5 bytes through.
TEST(TyaDownloadInfo, SizeFilter)
{
    const struct {
        qint64 size;
        const char *oper;
        bool inside;
    } cases[] = {
        {102401, ">", true}, {102400, ">", false}, {102399, "<", true}, {102400, "<", false},
        {102399, "whatever", true}, {5, "Unlimited", true}, {5, "", true}, {0, ">", true},
    };
    for (const auto &c : cases) {
        TyaDownloadInfo info;
        info.FFilterFileSize = 100;
        info.FFileSize = c.size;
        info.FFileSizeOper = QString::fromLatin1(c.oper);
        EXPECT_EQ(info.CheckFilterFileSize(), c.inside) << c.size << " " << c.oper;
    }
}

// Names that differ only in case count as the same, which leaves one call for the name. The
// position callback runs for the first SetPosition and again for SetAverageSpeed, which makes two.
TEST(TyaDownloadInfo, SettersNotifyOnChangeOnly)
{
    TyaDownloadInfo info;
    int names = 0, positions = 0;
    info.FOnFileNameChanged = [&](TyaDownloadInfo *) { ++names; };
    info.FOnPositionChanged = [&](TyaDownloadInfo *) { ++positions; };
    info.SetLocalFileName(QStringLiteral("/a/B.zip"));
    info.SetLocalFileName(QStringLiteral("/a/b.zip"));  // same, ignoring case
    info.SetPosition(5);
    info.SetPosition(5);
    info.SetAverageSpeed(9);
    EXPECT_EQ(names, 1);
    EXPECT_EQ(positions, 2);
}

TEST(TyaDownloadFileIndexList, LoadsAndSkipsBadLines)
{
    TempDir dir;
    // Of the six lines, "abc;100" and "5" are not valid ranges and are dropped.
    const QString file =
        dir.write(QStringLiteral("x.tdi"), "0;102399\r\nabc;100\r\n5\r\n204800;249999\r\n0;102399\r\n50;60\r\n");
    TyaDownloadFileIndexList list;
    ASSERT_TRUE(list.LoadFromFile(file));
    ASSERT_EQ(list.Count(), 4);  // overlapping and repeated ranges kept
    list.Sort();
    EXPECT_EQ(list.Item(0).StartPos, 0);
    EXPECT_EQ(list.Item(3).StartPos, 204800);
    // Overlaps count once: the second 0 to 102399 and 50 to 60 add nothing to the first 102400
    // bytes, and 204800 to 249999 adds 45200.
    EXPECT_EQ(list.CoveredBytes(), 102400 + 45200);
    // Both ends are inclusive, so an end one below the start is an empty range: 9 - 10 + 1 = 0.
    EXPECT_EQ((TyaDownloadFileIndex{10, 9}.Total()), 0);
}

// Follows a name from a URL or a header to a local path: forbidden characters are replaced, folder
// parts that would lead elsewhere are dropped, and the rest is joined with one slash.
TEST(yLocalFile, SanitizeAndCombine)
{
    QString bad = QStringLiteral("a\"b*c/d:e<f=g>h?i\\j|k");
    // Control characters are replaced as well, which gives the two marks at the end.
    bad += QChar(1);
    bad += QChar(15);
    EXPECT_EQ(ySanitizeFileName(bad, u'#'), QStringLiteral("a#b#c#d#e#f#g#h#i#j#k##"));
    // Left as it is, this name would mean the parent folder.
    EXPECT_EQ(ySanitizeFileName(QStringLiteral(".."), u'#'), QStringLiteral("##"));
    // Both kinds of slash separate folders, and the parts "..", "." and "C:" are left out.
    EXPECT_EQ(ySanitizeSubFolder(QStringLiteral("../../etc/./x\\C:\\y/")), QStringLiteral("etc/x/y"));
    EXPECT_EQ(ySanitizeSubFolder(QStringLiteral("/abs/path")), QStringLiteral("abs/path"));
    EXPECT_EQ(yCombinePath(QStringLiteral("/out"), QStringLiteral("/a.zip")), QStringLiteral("/out/a.zip"));
    EXPECT_EQ(yCombinePath(QStringLiteral("/out/"), QStringLiteral("a.zip")), QStringLiteral("/out/a.zip"));

    // The joined path would have 60 + 1 + 200 = 261 characters, so the long name gives way to "1".
    const QString folder60 = QStringLiteral("/") + QString(59, u'f');
    EXPECT_EQ(yLocalFileNameFromUrl(QString(), folder60, QString(200, u'n')), folder60 + QStringLiteral("/1"));
    // The query stays in the name, with its "?" and "=" replaced, and %20 becomes a space.
    EXPECT_EQ(yLocalFileNameFromUrl(QStringLiteral("http://h/a/b%20c.zip?x=1"), QStringLiteral("/o"), QString()),
              QStringLiteral("/o/b c.zip#x#1"));
    // Decoding has to come before the replacement, or the encoded dots would get through as "..".
    EXPECT_EQ(yLocalFileNameFromUrl(QStringLiteral("http://h/a/%2e%2e"), QStringLiteral("/o"), QString()),
              QStringLiteral("/o/##"));
    EXPECT_EQ(yLocalFileNameFromUrl(QStringLiteral("http://h/dir/"), QStringLiteral("/o"), QString()),
              QStringLiteral("/o/1"));

    // The header's name comes back as sent, with its path and its quoted semicolon, so a caller
    // still has to sanitize it. If both forms are present, the encoded filename* wins.
    EXPECT_EQ(yContentDispositionFileName(QStringLiteral("attachment; filename=\"../x;y.zip\"")),
              QStringLiteral("../x;y.zip"));
    EXPECT_EQ(yContentDispositionFileName(QStringLiteral("attachment; filename=a.zip; filename*=UTF-8''%C3%A9.zip")),
              QString::fromUtf8("\xC3\xA9.zip"));
}

// A free name is returned unchanged, even if a_1.zip exists. Once a.zip is taken, 1 is skipped and
// 2 is used, placed before the extension. A part file alone also makes a name taken, as for b.
TEST(yLocalFile, UniqueNames)
{
    TempDir dir;
    const QString a = dir.file(QStringLiteral("a.zip"));
    dir.write(QStringLiteral("a_1.zip"), "x");
    EXPECT_EQ(yUniqueFileName(a, QStringLiteral("_%d"), QStringLiteral(".tdc")), a);
    dir.write(QStringLiteral("a.zip"), "x");
    EXPECT_EQ(yUniqueFileName(a, QStringLiteral("_%d"), QStringLiteral(".tdc")), dir.file(QStringLiteral("a_2.zip")));
    dir.write(QStringLiteral("b.tdc"), "x");
    EXPECT_EQ(yUniqueFileName(dir.file(QStringLiteral("b")), QStringLiteral("_%d"), QStringLiteral(".tdc")),
              dir.file(QStringLiteral("b_1")));
}

// Checks which entry answers for a URL, that the saved file is private, and that names with
// separators survive saving.
TEST(TyaSiteManager, MatchingRoundTripAndPrivateFile)
{
    TyaSiteManager sites;
    TyaSiteItem *www = sites.AddItem();
    www->URL = QStringLiteral("www.example.com");
    www->UserName = QStringLiteral("me, myself");
    www->Password = QStringLiteral("p\"w'd");
    TyaSiteItem *path = sites.AddItem();
    path->URL = QStringLiteral("example.org/files");
    TyaSiteItem *off = sites.AddItem();
    off->URL = QStringLiteral("example.net");
    off->Disabled = true;

    EXPECT_EQ(sites.FindItem(QStringLiteral("http://www.example.com/a.zip")), www);
    EXPECT_EQ(sites.FindItem(QStringLiteral("http://EXAMPLE.com/b.zip")), www);
    // An entry with a path does not match, not even for a URL below that path.
    EXPECT_EQ(sites.FindItem(QStringLiteral("http://example.org/files/c.zip")), nullptr);
    EXPECT_EQ(sites.FindItem(QStringLiteral("http://example.net/d.zip")), nullptr);

    TempDir dir;
    const QString file = dir.file(QStringLiteral("SiteList.csv"));
    ASSERT_TRUE(sites.SaveToFile(file));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The file holds passwords, so only its owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    sites.DeleteItem(0);
    // An index outside the list is ignored; after the first deletion the other two entries have
    // moved up to 0 and 1.
    sites.DeleteItem(7);
    ASSERT_TRUE(sites.SaveToFile(file));
    TyaSiteManager back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(0)->URL, QStringLiteral("example.org/files"));
    EXPECT_TRUE(back.Item(0)->UseAuthentication);
    EXPECT_TRUE(back.Item(1)->Disabled);

    TyaSiteManager names;
    TyaSiteItem *comma = names.AddItem();
    comma->URL = QStringLiteral("example.com");
    comma->UserName = QStringLiteral("a,b");
    comma->Password = QStringLiteral("x y");
    // Set against the default, which is true as the entries above show, so that the reading of
    // this field is really tested.
    comma->UseAuthentication = false;
    QStringList lines;
    names.SaveToStrings(lines);
    TyaSiteManager again;
    again.LoadFromStrings(lines, false);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Item(0)->UserName, QStringLiteral("a,b"));
    EXPECT_EQ(again.Item(0)->Password, QStringLiteral("x y"));
    EXPECT_FALSE(again.Item(0)->UseAuthentication);
}

TEST(yOleDate, NowMatchesTheLocalClockAndRoundTrips)
{
    // The cached local offset must give the same day and time as a full
    // conversion of the local clock.
    const double before = yDateTimeToOle(QDateTime::currentDateTime());
    // Taken between two readings of the full conversion, so it must lie between them, give or take
    // one second (1/86400 of a day).
    const double now = yNowOle();
    const double after = yDateTimeToOle(QDateTime::currentDateTime());
    EXPECT_GE(now, before - 1.0 / 86400);
    EXPECT_LE(now, after + 1.0 / 86400);
    EXPECT_GE(yNowOle(), now);
    const QDateTime back = yOleToDateTime(now);
    EXPECT_LE(std::abs(back.secsTo(QDateTime::currentDateTime())), 2);
}

TEST(yOleDate, TextNamesTheStoredWallClockAndReadsBack)
{
    // The list's text form is computed without a local-time conversion; it
    // must still read back to the same value and name the same wall clock.
    struct Case {
        double value;
        const char *text;
    };
    // Day 0 is 1899-12-30, and a time of midnight is left out of the text. A value just below one
    // second is rounded to 00:00:01, not cut to midnight. The dates in the years 100 and 9999 test
    // the far ends.
    const Case cases[] = {
        {0, "1899-12-30"},
        {46000, "2025-12-09"},
        {46000.5, "2025-12-09 12:00:00"},
        {46000.75 + 1.0 / 86400, "2025-12-09 18:00:01"},
        {1.0 / 86400 - 1e-12, "1899-12-30 00:00:01"},
        {-657434, "0100-01-01"},
        {2958465.5, "9999-12-31 12:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(yOleToText(c.value), QString::fromLatin1(c.text));
        // The tolerance of 1e-6 days is about 0.09 seconds.
        EXPECT_NEAR(yTextToOle(yOleToText(c.value)), c.value, 1e-6);
    }
    EXPECT_TRUE(yOleToText(std::nan("")).isEmpty());
}

TEST(TyaThreadList, DeleteKeepsTheFileOrder)
{
    struct Case {
        int index;
        QList<qint64> startsLeft;
    };
    // Of the ten entries, the first, the last, one in the front half and the two on either side of
    // the middle are deleted.
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, {0, 1, 3, 4, 5, 6, 7, 8, 9}},
        {4, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {5, {0, 1, 2, 3, 4, 6, 7, 8, 9}},
        {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        TyaThreadList list;
        for (qint64 i = 0; i < 10; ++i)
            list.AddItem(i * 100, i * 100 + 99, QStringLiteral("http://h/%1").arg(i));
        list.Delete(c.index);
        QList<qint64> starts;
        // Starts are multiples of 100, so dividing gives back the number an entry was added with.
        // The URL carries the same number and must have moved along with its range.
        for (int i = 0; i < list.Count(); ++i) {
            starts << list.Item(i).FStartPos / 100;
            EXPECT_EQ(list.Item(i).FUrl, QStringLiteral("http://h/%1").arg(list.Item(i).FStartPos / 100));
        }
        EXPECT_EQ(starts, c.startsLeft) << "deleting " << c.index;
        // The deleted range must not be found any more: for index 4 that is 400 to 499.
        EXPECT_EQ(list.IndexByPos(c.index * 100, c.index * 100 + 99), -1);
    }
}

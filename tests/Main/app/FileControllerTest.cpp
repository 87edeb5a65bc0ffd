// Project files of both kinds: round trips of every field, the exact binary
// layout, version-1.0 files, step blocks matched by key, truncated and
// foreign files, and how the file is replaced on disk.
#include "ProjectFixture.h"

#include "Main/app/TyaProjectStream.h"
#include "Main/app/TyaProjectXml.h"

#include "core/items/TyaStringList.h"
#include "core/run/TyaCustomParserController.h"
#include "core/schedule/TyaScheduleItem.h"
#include "shared/TyaSecretStore.h"

#include "DamagedProjects.h"
#include "KeyringSession.h"
#include "LogCapture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <pugixml.hpp>
#include <sstream>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int mode(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

struct DownloadCase {
    QString url;
    QString file;
    qint64 size;
    qint64 position;
    qint32 groupId;
    TyaPersistentState state;
    QString password;
};

const QList<DownloadCase> kDownloads = {
    {"http://example.com/big.iso", "/out/big.iso", 5000000000LL, 4294967295LL, 0, ypsFinished, "pa,ss\"w"},
    {"http://example.com/neg", "", 3000000000LL, -5, -7, ypsFailed, ""},
    {QString::fromUtf8("http://bücher.example/straße ä.zip"), QString::fromUtf8("/out/ä ö.zip"), 0, 0, -1,
     ypsStopped, QString::fromUtf8("pässwörd")},
    {"ftp://example.com/a", "a", 2147483647LL, 2147483648LL, 2147483647, ypsPending, "x"},
};

void fill(ProjectFixture &f, const QString &rules)
{
    f.project.RuleFile = rules;
    f.project.OutputPath = QString::fromUtf8("Ausgabe/Größe");
    f.project.Database = QStringLiteral("postgresql://shop@db.example/results");
    f.project.SaveType = 1;
    f.project.PerThreadCount = 7;
    f.project.ReadTimeOut = -1;
    f.project.DownloadThreadCount = 2147483647;
    f.project.RetryCount = 0;
    f.project.CheckFileType = true;
    TyaScheduleItem *s = f.schedule.GetDefaultSchedule();
    s->FScheduleIndex = 2;
    s->FRemindType = yrtWeekly;
    s->FRemindTime = 0.4236111111111111;  // 10:10
    s->FRemindDate = 45362;
    s->FRemindOnStart = true;
    f.starts = {"http://example.com/", QString::fromUtf8("http://例え.jp/?q=ü"), ""};
    f.results = {"one | http://example.com/", "tab\there"};
    TyaDownloadGroups &g = f.project.Groups();
    for (const QString &name : {QStringLiteral("My Files"), QString(), QStringLiteral("3D"),
                                QString::fromUtf8("Bücher"), QString::fromUtf8("a«b»")})
        g.AddGroup()->DisplayName = name;
    g.Item(1)->GroupId = -3;
    g.FocusedGroupState = 2;
    g.FocusedGroupId = 4;
    for (const DownloadCase &c : kDownloads) {
        TyaDownloadItem *item = f.downloads.Helper().Items().AddItem();
        item->SetUrl(c.url);
        item->FFileName = c.file;
        item->FSaveTo = "sub";
        item->FFileSize = c.size;
        item->FPosition = c.position;
        item->FDownloadTime = 45362.123456789;
        item->FFileTime = -1.5;
        item->FReferer = "http://example.com/list";
        item->FState = c.state;
        item->FGroupId = c.groupId;
        item->FUseAuthentication = !c.password.isEmpty();
        item->FUserName = "user";
        item->FPassword = c.password;
        item->FResume = c.size > 0;
    }
    f.helper()->SetRuleFile(rules);  // empties the read list: fill it after
    f.helper()->ReadedList().SetStrings({"http://example.com/a", "http://example.com/b"});
    f.steps(0)->Add("http://example.com/list?page=1", "Page 1");
    TyaStringItem *item = f.steps(1)->Add(QString::fromUtf8("http://example.com/ü"), "Item");
    item->Suppers = "Page 1";
    item->ParentIndex = 0;
    item->ChangeItemState(ypsFinished);
    f.steps(1)->Add("http://example.com/2")->ParentIndex = 5;
}

qint64 low32(qint64 v)
{
    return qint32(quint32(quint64(v)));
}

void expectSame(ProjectFixture &a, ProjectFixture &b, bool xml)
{
    EXPECT_EQ(b.project.RuleFile, a.project.RuleFile);
    EXPECT_EQ(b.project.OutputPath, a.project.OutputPath);
    // The binary form has no place for it.
    EXPECT_EQ(b.project.Database, xml ? a.project.Database : QString());
    EXPECT_EQ(b.project.SaveType, 1);
    EXPECT_EQ(b.project.PerThreadCount, 7);
    EXPECT_EQ(b.project.ReadTimeOut, -1);
    EXPECT_EQ(b.project.DownloadThreadCount, 2147483647);
    EXPECT_EQ(b.project.RetryCount, 0);
    EXPECT_TRUE(b.project.CheckFileType);
    const TyaScheduleItem *s = b.schedule.GetDefaultSchedule();
    EXPECT_EQ(s->FScheduleIndex, 2);
    EXPECT_EQ(s->FRemindType, yrtWeekly);
    EXPECT_EQ(s->FRemindTime, a.schedule.GetDefaultSchedule()->FRemindTime);
    EXPECT_EQ(s->FRemindDate, 45362);
    EXPECT_TRUE(s->FRemindOnStart);
    EXPECT_EQ(b.starts, a.starts);
    EXPECT_EQ(b.results, a.results);
    EXPECT_EQ(b.helper()->ReadedList().Strings(), a.helper()->ReadedList().Strings());

    TyaDownloadGroups &ga = a.project.Groups(), &gb = b.project.Groups();
    EXPECT_EQ(gb.FocusedGroupState, 2);
    EXPECT_EQ(gb.FocusedGroupId, 4);
    ASSERT_EQ(gb.Count(), ga.Count());
    for (int i = 0; i < ga.Count(); ++i) {
        EXPECT_EQ(gb.Item(i)->DisplayName, ga.Item(i)->DisplayName);
        EXPECT_EQ(gb.Item(i)->GroupId, ga.Item(i)->GroupId);
        EXPECT_EQ(gb.Item(i)->GroupType, 0);
    }

    ASSERT_EQ(b.downloads.DownloadItemCount(), int(kDownloads.size()));
    for (int i = 0; i < kDownloads.size(); ++i) {
        SCOPED_TRACE(i);
        const DownloadCase &c = kDownloads[i];
        const TyaDownloadItem *item = b.downloads.Item(i);
        EXPECT_EQ(item->Url(), c.url);
        EXPECT_EQ(item->OriUrl(), c.url);
        EXPECT_EQ(item->FFileName, c.file);
        EXPECT_EQ(item->FSaveTo, "sub");
        EXPECT_EQ(item->FFileSize, xml ? c.size : low32(c.size));
        EXPECT_EQ(item->FPosition, xml ? c.position : low32(c.position));
        EXPECT_EQ(item->FDownloadTime, 45362.123456789);
        EXPECT_EQ(item->FFileTime, -1.5);
        EXPECT_EQ(item->FReferer, "http://example.com/list");
        EXPECT_EQ(item->State(), c.state);
        EXPECT_EQ(item->FGroupId, c.groupId);
        EXPECT_EQ(item->FUseAuthentication, !c.password.isEmpty());
        EXPECT_EQ(item->FUserName, "user");
        EXPECT_EQ(item->FPassword, c.password);
        EXPECT_EQ(item->FResume, c.size > 0);
        EXPECT_TRUE(bool(item->FOnStateChanged)) << "items are wired to the download helper";
    }

    ASSERT_EQ(b.helper()->Count(), 2);
    for (int step = 0; step < 2; ++step) {
        ASSERT_EQ(b.steps(step)->Count(), a.steps(step)->Count());
        for (int i = 0; i < a.steps(step)->Count(); ++i) {
            const TyaStringItem *x = a.steps(step)->Items(i), *y = b.steps(step)->Items(i);
            EXPECT_EQ(y->Text, x->Text);
            EXPECT_EQ(y->Title, x->Title);
            EXPECT_EQ(y->Suppers, x->Suppers);
            EXPECT_EQ(y->ParentIndex, x->ParentIndex);
            EXPECT_EQ(y->ItemState(), x->ItemState());
        }
    }
    EXPECT_EQ(b.steps(1)->Items(0)->ParentItem, b.steps(0)->Items(0)) << "linked to its parent";
    EXPECT_EQ(b.steps(1)->Items(1)->ParentItem, nullptr);
}

} // namespace

TEST(FileController, EveryFieldSurvivesARoundTripOfEitherKind)
{
    for (const char *name : {"job.trw", "job.TRWX"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const QString rules = writeRuleSet(dir);
        ProjectFixture a;
        fill(a, rules);
        a.project.SetFileName(dir.file(name));
        ASSERT_TRUE(a.project.Write()) << qPrintable(a.project.LastError);
        EXPECT_EQ(mode(dir.file(name)), 0600);

        ProjectFixture b;
        b.project.SetFileName(dir.file(name));
        ASSERT_TRUE(b.project.Read()) << qPrintable(b.project.LastError);
        expectSame(a, b, QFileInfo(name).suffix() == "TRWX");
        EXPECT_EQ(b.project.FileName(), dir.file(name));
    }
}

TEST(FileController, ADownloadSavedWhileItRanIsReadAsNotStarted)
{
    // A save as it goes records a running download; after a kill nothing
    // runs it, and a start of it must not be refused as running.
    for (const char *name : {"job.trw", "job.trwx"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        ProjectFixture a;
        const TyaPersistentState states[] = {ypsStarting, ypsPending, ypsStopped, ypsFinished};
        for (TyaPersistentState state : states)
            a.downloads.Helper().Items().AddItem()->FState = state;
        a.project.SetFileName(dir.file(name));
        ASSERT_TRUE(a.project.Write()) << qPrintable(a.project.LastError);

        ProjectFixture b;
        b.project.SetFileName(dir.file(name));
        ASSERT_TRUE(b.project.Read()) << qPrintable(b.project.LastError);
        ASSERT_EQ(b.downloads.DownloadItemCount(), 4);
        const TyaPersistentState read[] = {ypsNone, ypsPending, ypsStopped, ypsFinished};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.downloads.Item(i)->State(), read[i]) << i;
    }
}

TEST(FileController, BinaryRecordsSitAtTheirOffsets)
{
    TempDir dir;
    ProjectFixture f;
    fill(f, writeRuleSet(dir));
    const QByteArray bytes = f.project.WriteToStream(false);

    auto i32 = [&](qsizetype at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
    auto f64 = [&](qsizetype at) { return qFromLittleEndian<double>(bytes.constData() + at); };
    auto text = [&](qsizetype at) { return QString::fromUtf8(bytes.constData() + at); };
    EXPECT_EQ(i32(0), 0x7981);
    EXPECT_EQ(f64(8), 2.0);
    const qsizetype options = 28;
    EXPECT_EQ(text(options), f.project.OutputPath);
    EXPECT_EQ(text(options + 261), f.project.RuleFile);
    EXPECT_EQ(i32(options + 522), 2);
    EXPECT_EQ(i32(options + 526), yrtWeekly);
    EXPECT_EQ(f64(options + 538), 45362.0);
    EXPECT_EQ(i32(options + 546), -1);
    EXPECT_EQ(i32(options + 562), 2147483647);
    EXPECT_EQ(i32(options + 570), -1);
    EXPECT_EQ(i32(options + 578), 4);
    qsizetype at = options + 1389;
    for (const QStringList &list : {f.starts, f.results, f.helper()->ReadedList().Strings()}) {
        EXPECT_EQ(i32(at), list.size());
        EXPECT_EQ(text(at + 4), list.first());
        at += 4 + 513 * list.size();
    }
    EXPECT_EQ(i32(at), 5);
    EXPECT_EQ(i32(at + 4 + 136 + 4), -3);  // second category's id
    EXPECT_EQ(text(at + 4 + 8), "My Files");
    at += 4 + 5 * 136;
    EXPECT_EQ(i32(at), 4);
    const qsizetype first = at + 4;
    EXPECT_EQ(i32(first + 769), 705032704) << "5 000 000 000 keeps its lowest 32 bits";
    EXPECT_EQ(f64(first + 773), 45362.123456789);
    EXPECT_EQ(i32(first + 1045), ypsFinished);
    EXPECT_EQ(i32(first + 1049), -1);
    EXPECT_EQ(text(first + 1189), "pa,ss\"w");
    EXPECT_EQ(i32(first + 1317), -1);
    at = first + 4 * 1321;
    EXPECT_EQ(i32(at), 2);
    EXPECT_EQ(text(at + 4), "List0");
    EXPECT_EQ(i32(at + 4 + 513), 1);
    at += 4 + 513 + 4 + 777;
    EXPECT_EQ(text(at), "My Step1");
    EXPECT_EQ(i32(at + 513), 2);
    EXPECT_EQ(i32(at + 517 + 513 + 256), 0);               // ParentIndex
    EXPECT_EQ(i32(at + 517 + 513 + 260), ypsFinished);     // ItemState
    EXPECT_EQ(bytes.size(), at + 517 + 2 * 777);

    const QByteArray empty = f.project.WriteToStream(true);
    EXPECT_EQ(empty.size(), 28 + 1389 + 6 * 4);
    EXPECT_EQ(empty.left(28 + 1389), bytes.left(28 + 1389));
}

TEST(FileController, LongTextsAreCutToTheirFieldAndWideNumbersAreLoggedWithoutSecrets)
{
    ProjectFixture f;
    TyaDownloadItem *item = f.downloads.Helper().Items().AddItem();
    item->SetUrl("http://user:urlsecret@example.com/x" + QString(600, QChar(0xE4)));  // 2 bytes each
    item->FUserName = QString(200, 'u');
    item->FPassword = "s3cret-password";
    item->FFileSize = 5000000000LL;
    f.project.OutputPath = QString(300, 'o');
    LogCapture log;
    const QByteArray bytes = f.project.WriteToStream(false);
    const QString lines = log.lines().join('\n');
    EXPECT_TRUE(lines.contains("5000000000")) << qPrintable(lines);
    EXPECT_FALSE(lines.contains("s3cret")) << qPrintable(lines);
    EXPECT_FALSE(lines.contains("urlsecret")) << qPrintable(lines);

    ProjectFixture g;
    g.project.ReadFromStream(bytes);
    EXPECT_EQ(g.project.OutputPath, QString(260, 'o'));
    ASSERT_EQ(g.downloads.DownloadItemCount(), 1);
    const TyaDownloadItem *back = g.downloads.Item(0);
    EXPECT_EQ(back->Url().toUtf8().size(), 511) << "cut at a character boundary, the zero still fits";
    EXPECT_TRUE(item->Url().startsWith(back->Url()));
    EXPECT_EQ(back->FUserName, QString(127, 'u'));
    EXPECT_EQ(back->FPassword, "s3cret-password");
}

TEST(FileController, AVersionOneFileReadsWithItsNarrowRecordsAndIsWrittenAsVersionTwo)
{
    TempDir dir;
    const QString rules = writeRuleSet(dir);
    QByteArray b;
    auto i32 = [&](qint32 v) {
        char d[4];
        qToLittleEndian(v, d);
        b.append(d, 4);
    };
    auto f64 = [&](double v) {
        char d[8];
        qToLittleEndian(v, d);
        b.append(d, 8);
    };
    auto text = [&](const QByteArray &t, int width) { b.append(t.leftJustified(width, '\0', true)); };
    i32(0x7981);
    i32(0);
    f64(1.0);
    b.append(12, '\0');
    text("old-out", 261);
    text(rules.toUtf8(), 261);
    i32(1);  // schedule: restart parse, daily at 06:00
    i32(yrtDaily);
    f64(0.25);
    f64(0);
    i32(0);
    for (qint32 v : {0, 3, 9000, 5, 1})
        i32(v);
    i32(0);
    i32(-1);
    i32(-1);
    b.append(807, '\0');
    i32(1);
    text("http://old.example/", 256);
    i32(0);
    i32(0);
    i32(1);  // one category
    i32(0);
    i32(6);
    text("Old", 128);
    i32(1);  // one download record of 808 bytes
    text("http://old.example/f.zip", 128);
    text("/tmp/f.zip", 128);
    text("", 128);
    i32(-1294967296);  // 3 000 000 000 as stored
    f64(40000.5);
    f64(39000.25);
    text("http://old.example/", 128);
    i32(ypsFinished | 0x7700);  // only the lowest byte counts
    i32(77);
    i32(6);
    i32(-1);
    text("bob", 128);
    text("\xE9t\xE9", 128);  // windows-1252, not UTF-8
    i32(-1);
    i32(2);  // step blocks: 256-byte keys, 392-byte items
    text("List0", 256);
    i32(1);
    text("http://old.example/list", 128);
    text("L", 128);
    text("", 128);
    i32(-1);
    i32(ypsFinished);
    text("My Step1", 256);
    i32(0);
    const QString file = dir.write("old.trw", b);

    ProjectFixture f;
    f.project.SetFileName(file);
    ASSERT_TRUE(f.project.Read());
    EXPECT_EQ(f.project.FileVer, 1.0);
    EXPECT_EQ(f.project.OutputPath, "old-out");
    EXPECT_EQ(f.project.DownloadThreadCount, 5);
    EXPECT_EQ(f.schedule.GetDefaultSchedule()->FRemindType, yrtDaily);
    EXPECT_EQ(f.starts, QStringList{"http://old.example/"});
    ASSERT_EQ(f.project.Groups().Count(), 1);
    EXPECT_EQ(f.project.Groups().Item(0)->GroupId, 6);
    ASSERT_EQ(f.downloads.DownloadItemCount(), 1);
    const TyaDownloadItem *item = f.downloads.Item(0);
    EXPECT_EQ(item->Url(), "http://old.example/f.zip");
    EXPECT_EQ(item->FFileSize, -1294967296);
    EXPECT_EQ(item->FDownloadTime, 40000.5);
    EXPECT_EQ(item->State(), ypsFinished);
    EXPECT_EQ(item->FPosition, 77);
    EXPECT_TRUE(item->FUseAuthentication);
    EXPECT_EQ(item->FPassword, QString::fromUtf8("été"));
    EXPECT_TRUE(item->FResume);
    ASSERT_EQ(f.steps(0)->Count(), 1);
    EXPECT_EQ(f.steps(0)->Items(0)->Title, "L");
    EXPECT_EQ(f.steps(0)->Items(0)->ItemState(), ypsFinished);

    ASSERT_TRUE(f.project.Write());
    EXPECT_EQ(f.project.FileVer, 2.0);
    const QByteArray again = dir.read("old.trw");
    EXPECT_EQ(qFromLittleEndian<double>(again.constData() + 8), 2.0);
    EXPECT_EQ(again.size(), 28 + 1389 + (4 + 513) + 4 + 4 + (4 + 136) + (4 + 1321) + 4 + (513 + 4 + 777) + (513 + 4));
    ProjectFixture g;
    g.project.ReadFromStream(again);
    EXPECT_EQ(g.downloads.Item(0)->FPassword, QString::fromUtf8("été"));
}

TEST(FileController, StepBlocksAreMatchedByKeyAndForeignOnesSkippedWhole)
{
    TempDir dir;
    const QString rules = writeRuleSet(dir);
    ProjectFixture a;
    a.project.RuleFile = rules;
    a.helper()->SetRuleFile(rules);
    a.steps(0)->Add("kept-0");
    a.steps(1)->Add("kept-1");
    QByteArray bytes = a.project.WriteToStream(false);
    // Rename block 0 to a step this rule set does not have.
    const qsizetype key = bytes.indexOf("List0");
    ASSERT_GT(key, 0);
    bytes.replace(key, 5, "Nope0");

    ProjectFixture b;
    b.helper()->SetRuleFile(rules);
    b.steps(0)->Add("stale from an earlier project");
    b.project.ReadFromStream(bytes);
    EXPECT_EQ(b.steps(0)->Count(), 0);
    ASSERT_EQ(b.steps(1)->Count(), 1);
    EXPECT_EQ(b.steps(1)->Items(0)->Text, "kept-1");

    // The same for XML: a block under another name is not read.
    QByteArray xml = a.project.WriteToXml(false);
    xml.replace("<List0 ", "<Nope0 ").replace("</List0>", "</Nope0>");
    ProjectFixture c;
    ASSERT_TRUE(c.project.ReadFromXml(xml)) << qPrintable(c.project.LastError);
    EXPECT_EQ(c.steps(0)->Count(), 0);
    ASSERT_EQ(c.steps(1)->Count(), 1);
}

// The copies a Depth adds are made when they get work: a project keeps the
// ones not made as empty steps under their keys and makes on reading only
// those that hold items; writing again gives the same bytes.
TEST(FileController, DeepStepCopiesAreKeptEmptyUntilTheyHoldItems)
{
    TempDir dir;
    const QString rules =
        dir.writeText("Rules.ini", "[Rules]\nPages=p.ini\nItems=i.ini\n[Pages]\nRuleType=2\nDepth=3\n");
    const auto made = [](ProjectFixture &f) {
        QList<int> steps;
        for (int i = 0; i < f.helper()->Count(); ++i)
            if (f.helper()->MadeController(i))
                steps.append(i);
        return steps;
    };
    for (const bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        ProjectFixture a;
        a.project.RuleFile = rules;
        a.helper()->SetRuleFile(rules);
        ASSERT_EQ(made(a), QList<int>({0, 4}));
        a.steps(0)->Add("list");
        a.steps(2)->Add("page 2 of the list")->ParentIndex = 0;
        ASSERT_EQ(made(a), QList<int>({0, 2, 4}));
        const QByteArray saved = xml ? a.project.WriteToXml(false) : a.project.WriteToStream(false);
        for (const char *key : {"Pages1", "Pages3", "Items4"})
            EXPECT_TRUE(saved.contains(key)) << key;
        EXPECT_EQ(made(a), QList<int>({0, 2, 4})) << "saving makes no copy";

        ProjectFixture b;
        if (xml)
            ASSERT_TRUE(b.project.ReadFromXml(saved)) << qPrintable(b.project.LastError);
        else
            b.project.ReadFromStream(saved);
        EXPECT_EQ(made(b), QList<int>({0, 2, 4}));
        ASSERT_EQ(b.steps(2)->Count(), 1);
        EXPECT_EQ(b.steps(2)->Items(0)->Text, "page 2 of the list");
        EXPECT_EQ(xml ? b.project.WriteToXml(false) : b.project.WriteToStream(false), saved);
    }
}

// A binary file that is not a whole project - cut, a count flipped or
// huge, another signature, random bytes - is refused as a whole: nothing of
// the open project changes and the file on disk stays as it was.
TEST(FileController, ADamagedBinaryFileIsRefusedAndLeftAlone)
{
    TempDir dir;
    const QString rules = writeRuleSet(dir);
    ProjectFixture a;
    fill(a, rules);
    const QByteArray full = a.project.WriteToStream(false);
    ASSERT_EQ(damaged::countOffsets(full).size(), 8);

    QList<damaged::DamagedProject> cases = damaged::damagedProjects(full);
    QByteArray foreign = full;
    foreign[0] = 'X';
    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    cases.append({"another signature", foreign});
    cases.append({"random bytes", noise});
    cases.append({"under a header", full.left(27)});
    cases.append({"a byte too many", full + '\0'});
    for (const damaged::DamagedProject &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ProjectFixture b;
        b.project.RuleFile = rules;
        b.helper()->SetRuleFile(rules);
        b.starts = {"mine"};
        b.steps(0)->Add("kept");
        b.downloads.AddTask("http://before/", {}, ypsNone, {}, {}, false);
        b.project.SetFileName(dir.write("damaged.trw", c.bytes));
        EXPECT_FALSE(b.project.Read());
        EXPECT_TRUE(b.project.LastError.startsWith("Invalid file format!")) << qPrintable(b.project.LastError);
        QString error;
        EXPECT_FALSE(TyaFileController::CheckFile(b.project.FileName(), error));
        EXPECT_EQ(b.starts, QStringList{"mine"});
        EXPECT_EQ(b.project.OutputPath, QString());
        EXPECT_EQ(b.steps(0)->Count(), 1);
        EXPECT_EQ(b.downloads.DownloadItemCount(), 1);
        EXPECT_EQ(dir.read("damaged.trw"), c.bytes);
    }

    // The whole file and an empty one still read.
    ProjectFixture c;
    c.starts = {"mine"};
    EXPECT_TRUE(c.project.ReadFromStream(QByteArray()));
    EXPECT_EQ(c.starts, QStringList{"mine"});
    EXPECT_TRUE(c.project.ReadFromStream(full));
    EXPECT_EQ(c.starts.size(), 3);
}

TEST(FileController, XmlIsWrittenInTheDocumentedFormWithEscapedNames)
{
    TempDir dir;
    ProjectFixture f;
    fill(f, writeRuleSet(dir));
    const QString xml = QString::fromUtf8(f.project.WriteToXml(false));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n\t<options>\n\t\t<outputpath text=")) << qPrintable(xml.left(200));
    for (const char *part : {"<SaveType text=\"1\" />", "<CheckFileType text=\"true\" />",
                             "<RemindTime text=\"0.4236111111111111\" />", "<RemindDate text=\"45362\" />",
                             "<starturls count=\"3\">", "<item text=\"\" />", "<groups count=\"5\">",
                             "<My_x0020_Files name=\"My Files\" grouptype=\"0\" groupid=\"0\" />",
                             "<_ name=\"\" grouptype=\"0\" groupid=\"-3\" />", "name=\"3D\"",
                             "<Bücher grouptype=\"0\" groupid=\"3\" />", "name=\"a«b»\"",
                             "filesize=\"5000000000\" position=\"4294967295\" downloadtime=\"45362.123456789\"",
                             "filetime=\"-1.5\"", "state=\"3\" groupid=\"0\" resume=\"true\" useauthentication=\"true\"",
                             "<List0 count=\"1\">", "name=\"My Step1\"", "parentindex=\"0\" itemstate=\"3\""})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part;
    const QString empty = QString::fromUtf8(f.project.WriteToXml(true));
    EXPECT_TRUE(empty.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n\t<options>"));
    EXPECT_TRUE(empty.endsWith("\t</options>\n</root>\n")) << qPrintable(empty);
}

// The project's XML is written as text directly; the XML library, reading
// it and saving what it read in the same form, must give the same bytes
// (every character from 1 to 127 and beyond ASCII in a value, empty and
// nested elements, names made valid).
TEST(FileController, XmlTextIsWhatTheXmlLibrarySavesOfIt)
{
    TempDir dir;
    ProjectFixture f;
    fill(f, writeRuleSet(dir));
    QString every;
    for (char16_t c = 1; c < 128; ++c)
        every += QChar(c);
    f.starts << every + QString::fromUtf8(" äß€𝄞") << QStringLiteral("cut\0after");
    f.starts.last().replace(QStringLiteral("\\0"), QString(QChar(u'\0')));
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "full");
        const QByteArray written = f.project.WriteToXml(empty);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(written.constData(), size_t(written.size()),
                                    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_declaration,
                                    pugi::encoding_auto));
        std::ostringstream saved;
        doc.save(saved, "\t", pugi::format_indent, pugi::encoding_utf8);
        EXPECT_EQ(written.toStdString(), saved.str());
    }
    // And it reads back: the value up to its NUL, as a C string ends.
    const QString file = dir.file(QStringLiteral("p.trwx"));
    ASSERT_TRUE(f.project.SaveToFile(file, false));
    ProjectFixture back;
    ASSERT_TRUE(back.project.LoadFromFile(file));
    ASSERT_GE(back.starts.size(), 2);
    EXPECT_EQ(back.starts.at(back.starts.size() - 2), every + QString::fromUtf8(" äß€𝄞"));
    EXPECT_EQ(back.starts.last(), QStringLiteral("cut"));
}

TEST(FileController, XmlOfTheOriginalFormReadsWithAnyChildNamesAndDefaults)
{
    TempDir dir;
    const QString rules = writeRuleSet(dir);
    const QByteArray xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n"
        "<options><outputpath text=\"Shop\"/><rulefile text=\"%1\"/><PerThreadCount text=\"x\"/>"
        "<RemindType text=\"12\"/><RemindTime text=\"41255.6\"/><RemindOnStart text=\"TRUE\"/>"
        "<CheckFileType text=\"-1\"/></options>\r\n"
        "<starturls count=\"9\"><a text=\"u1\"/><b/><item text=\"u3\"/></starturls>\r\n"
        "<groups count=\"1\"><Images grouptype=\"0\" groupid=\"0\"/><Docs/></groups>\r\n"
        "<downloads count=\"1\"><file url=\"http://h/a\" groupid=\"0\" filesize=\"-1\" state=\"9\"/>"
        "<x url=\"http://h/b\" resume=\"1\"/></downloads>\r\n"
        "<rules><List0><i text=\"p\" itemstate=\"4\"/></List0></rules></root>")
                             .arg(rules)
                             .toUtf8();
    ProjectFixture f;
    f.results = {"old"};
    f.downloads.AddTask("http://old/", {}, ypsNone, {}, {}, false);
    ASSERT_TRUE(f.project.ReadFromXml(xml)) << qPrintable(f.project.LastError);
    EXPECT_EQ(f.project.OutputPath, "Shop");
    EXPECT_EQ(f.project.PerThreadCount, 0) << "present but unreadable: 0";
    EXPECT_EQ(f.project.ReadTimeOut, 12000) << "missing: the default";
    EXPECT_TRUE(f.project.CheckFileType);
    const TyaScheduleItem *s = f.schedule.GetDefaultSchedule();
    EXPECT_EQ(s->FRemindType, yrtNever);
    EXPECT_EQ(s->FRemindTime, 41255.6);
    EXPECT_TRUE(s->FRemindOnStart);
    EXPECT_EQ(f.starts, (QStringList{"u1", "", "u3"}));
    EXPECT_TRUE(f.results.isEmpty());
    ASSERT_EQ(f.project.Groups().Count(), 2);
    EXPECT_EQ(f.project.Groups().Item(1)->DisplayName, "Docs");
    EXPECT_EQ(f.project.Groups().Item(1)->GroupId, 0);
    ASSERT_EQ(f.downloads.DownloadItemCount(), 2);
    EXPECT_EQ(f.downloads.Item(0)->FGroupId, 0);
    EXPECT_EQ(f.downloads.Item(0)->FFileSize, -1);
    EXPECT_EQ(f.downloads.Item(0)->State(), ypsNone);
    EXPECT_EQ(f.downloads.Item(1)->FGroupId, -1) << "no groupid: no category";
    EXPECT_TRUE(f.downloads.Item(1)->FResume);
    ASSERT_EQ(f.steps(0)->Count(), 1);
    EXPECT_EQ(f.steps(0)->Items(0)->ItemState(), ypsFailed);

    for (const char *bad : {"", "<root>", "<project/>", "not xml at all"}) {
        ProjectFixture g;
        g.starts = {"mine"};
        EXPECT_FALSE(g.project.ReadFromXml(bad)) << bad;
        EXPECT_FALSE(g.project.LastError.isEmpty());
        EXPECT_EQ(g.starts, QStringList{"mine"});
    }
}

TEST(FileController, FileNameNewAndReadFollowTheProjectsIdentity)
{
    TempDir dir;
    ProjectFixture f;
    EXPECT_TRUE(f.project.FileName().endsWith("/default.trw"));
    f.project.SetFileName(dir.file("Shop.trw"));
    f.project.OutputPath = "kept";
    f.project.SetFileName(dir.file("Shop.trw"));
    EXPECT_EQ(f.project.OutputPath, "kept");
    f.project.SetFileName(dir.file("shop.trw"));
    EXPECT_EQ(f.project.OutputPath, "") << "a different name (case counts) clears the output folder";

    EXPECT_TRUE(f.project.Read()) << "a missing file is nothing to read";
    f.project.SetFileName(dir.file("Shop.trw"));
    f.starts = {"http://a/"};
    f.downloads.AddTask("http://a/f", {}, ypsNone, {}, {}, false);
    ASSERT_TRUE(f.project.New(true));
    EXPECT_EQ(f.project.OutputPath, "Shop");
    ASSERT_TRUE(f.project.Read());
    EXPECT_TRUE(f.starts.isEmpty());
    EXPECT_EQ(f.downloads.DownloadItemCount(), 0);

    // An empty file leaves the project as it is.
    f.starts = {"http://a/"};
    dir.write("empty.trw", {});
    f.project.SetFileName(dir.file("empty.trw"));
    EXPECT_TRUE(f.project.Read());
    EXPECT_EQ(f.starts, QStringList{"http://a/"});
}

TEST(FileController, SavingReplacesTheFileWholeAndFailuresLeaveItAlone)
{
    TempDir dir;
    ProjectFixture f;
    f.starts = {"http://first/"};
    const QString file = dir.file("job.trwx");
    f.project.SetFileName(file);
    ASSERT_TRUE(f.project.Write());
    const QByteArray first = dir.read("job.trwx");
    // A second name for the old file: an in-place rewrite would change it too.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.file("old-link")).constData()), 0);
    ::chmod(QFile::encodeName(file).constData(), 0644);
    f.starts = {"http://second/"};
    ASSERT_TRUE(f.project.Write());
    EXPECT_EQ(dir.read("old-link"), first);
    EXPECT_TRUE(dir.read("job.trwx").contains("http://second/"));
    EXPECT_EQ(mode(file), 0600);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    // What saves killed before their rename left behind goes at the next
    // save; files of other names stay.
    const QByteArray big(1 << 20, 'x');
    for (const char *name : {".job.trwx.a1B2c3", ".job.trwx.ZZZZZZ", ".job.trwx.0f1e2d3c.new"})
        dir.write(name, big);
    for (const char *name : {".job.trwx.keep", ".other.trwx.a1B2c3", "job.trwx.bak"})
        dir.write(name, "mine");
    ASSERT_TRUE(f.project.Write());
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{".job.trwx.keep", ".other.trwx.a1B2c3", "job.trwx", "job.trwx.bak", "old-link"}));

    f.project.SetFileName(dir.file("missing-folder/job.trw"));
    EXPECT_FALSE(f.project.Write());
    EXPECT_TRUE(f.project.LastError.contains("missing-folder")) << qPrintable(f.project.LastError);
}

// Both project formats keep keyring references for download logins, one
// per distinct password, and read the passwords back.
TEST(FileController, DownloadLoginsGoToTheKeyring)
{
    if (!inKeyringSession()) {
        const KeyringSessionResult run = runInKeyringSession(QStringLiteral("FileController.DownloadLoginsGoToTheKeyring"));
        if (!run.started)
            GTEST_SKIP() << "the keyring could not be started: " << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("pr0ject-secret"))) << run.output.toStdString();
        return;
    }
    if (!yGetSecretStore()->KeyringAvailable()) {
        std::fprintf(stderr, "SKIP: gnome-keyring-daemon did not answer on the private bus\n");
        std::exit(kKeyringSkipCode);
    }
    TestAppDir app(QStringLiteral("[Default]\nSecretStore=keyring\n"));
    for (bool xml : {true, false}) {
        ProjectFixture f;
        for (const char *url : {"http://example.com/a", "http://example.com/b"}) {
            TyaDownloadItem *item = f.downloads.Helper().Items().AddItem();
            item->SetUrl(QString::fromLatin1(url));
            item->FUserName = QStringLiteral("joe");
            item->FPassword = QStringLiteral("pr0ject-secret");
        }
        const QByteArray bytes = xml ? f.project.WriteToXml(false) : f.project.WriteToStream(false);
        EXPECT_FALSE(bytes.contains("pr0ject-secret")) << xml;
        const qsizetype first = bytes.indexOf("@keyring-");
        ASSERT_GE(first, 0) << xml;
        EXPECT_GT(bytes.indexOf(bytes.mid(first, 41), first + 41), first) << "one reference for both";
        ProjectFixture g;
        if (xml)
            g.project.ReadFromXml(bytes);
        else
            g.project.ReadFromStream(bytes);
        ASSERT_EQ(g.downloads.DownloadItemCount(), 2) << xml;
        EXPECT_EQ(g.downloads.Item(1)->FPassword, QStringLiteral("pr0ject-secret")) << xml;
    }
}

// trawlex-run --warc, --replay, --diff and --compare-with as child
// processes on the demo shop: a recorded run replayed with no server gives
// the same records, a killed recording stays readable, a changed rule shows
// as a difference.

#include "QtPrinters.h"
#include "RunTestSupport.h"
#include "RunnerProcess.h"
#include "TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace runtest;

namespace {

// Runs a separate Python script on the archive and parses the JSON object it prints, so the
// archive is judged by code other than the program that wrote it. Failure to finish comes back
// under the key "error", which callers test first. Output that is not a JSON object gives an empty
// one, whose counts read as 0 and so fail the count checks.
QJsonObject independentReading(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("python3"), {QStringLiteral(TRAWLEX_SOURCE_DIR "/tests/support/warc_check.py"), path});
    // Also false when python3 cannot be started, so that case takes the same error path.
    if (!reader.waitForFinished(60000))
        return QJsonObject{{"error", "the reader did not finish"}};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// Bare file names of the folder's top level, in name order, so the lists of two output folders can
// be compared directly.
QStringList csvFiles(const QString &folder)
{
    QStringList files = QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name);
    return files;
}

// Sorting sets the order of the rows aside but keeps duplicates, so a row written twice still
// shows as a difference.
QStringList sortedLines(const QString &file)
{
    QStringList lines = readLines(file);
    lines.sort();
    return lines;
}

// The demo package copied, so that a test may change a rule.
QString copyOfDemoPackage(const TempDir &dir)
{
    // The iterator does not enter subfolders, so the bare file name is enough to rebuild each path
    // under Demo/.
    const QString from = QFileInfo(kDemoRules).absolutePath();
    QDirIterator it(from, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        dir.write(QStringLiteral("Demo/") + it.fileName(), file.readAll());
    }
    return dir.file("Demo/Rules.ini");
}

} // namespace

TEST(RecordReplay, AReplayWithNoServerGivesTheRecordedRecords)
{
    TempDir dir;
    const QString archive = dir.file("shop.warc.gz");
    // Declared outside the block because the replay must ask for the very URL that was recorded,
    // port included, after the server object has been destroyed.
    QString start;
    {
        SiteServer site(kDemoSite);
        ASSERT_TRUE(site.start());
        start = site.url("/index.html");
        const Outcome o = run({"--rules", kDemoRules, "--url", start, "--output", dir.file("recorded"), "--warc",
                               archive, "--warc-downloads"});
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
        ASSERT_TRUE(o.out.contains("225 pages read (0 failed), 8 found, 8 of 8 files downloaded")) << o.out.toStdString();
    }
    const QJsonObject reading = independentReading(archive);
    ASSERT_FALSE(reading.contains("error")) << reading["error"].toString().toStdString();
    // One request and one response for each of the 225 pages in the summary; the 8 downloaded
    // files are counted apart, as resource records.
    EXPECT_EQ(reading["types"].toObject()["response"].toInt(), 225);
    EXPECT_EQ(reading["types"].toObject()["request"].toInt(), 225);
    EXPECT_EQ(reading["types"].toObject()["resource"].toInt(), 8);
    EXPECT_FALSE(reading["cut_off"].toBool());

    // The shop is gone: every page comes from the archive.
    const Outcome replay = run({"--rules", kDemoRules, "--url", start, "--output", dir.file("replayed"), "--replay",
                                archive, "--compare-with", dir.file("recorded")});
    // With --compare-with the exit code carries the verdict as well: 0 here means no differences,
    // while the changed rule further down gives 1.
    ASSERT_EQ(replay.code, 0) << replay.out.toStdString() << replay.err.toStdString();
    EXPECT_TRUE(replay.out.contains("225 pages read (0 failed), 8 found")) << replay.out.toStdString();
    EXPECT_TRUE(replay.out.contains("products.csv: 0 added, 0 removed, 0 changed")) << replay.out.toStdString();
    const QStringList files = csvFiles(dir.file("recorded"));
    // Without this check two empty lists would compare equal and the loop below would have nothing
    // to compare.
    ASSERT_EQ(files.size(), 5);
    EXPECT_EQ(csvFiles(dir.file("replayed")), files);
    for (const QString &name : files)
        EXPECT_EQ(sortedLines(dir.file("replayed/") + name), sortedLines(dir.file("recorded/") + name)) << name.toStdString();

    // A page the archive does not hold fails; nothing is fetched for it.
    const Outcome missing = run({"--rules", kDemoRules, "--url", start + "?other", "--output", dir.file("missing"),
                                 "--replay", archive});
    // The added query makes a URL that was never recorded. As the start page itself fails, there
    // are no links to follow and the run ends at one page.
    EXPECT_TRUE(missing.out.contains("1 pages read (1 failed)")) << missing.out.toStdString();
    EXPECT_TRUE(missing.out.contains("Not in the archive: GET " + start + "?other")) << missing.out.toStdString();
}

TEST(RecordReplay, AKilledRecordingLeavesAReadableArchive)
{
    SiteServer site(kDemoSite);
    // Slows the product pages so that the run is still under way when the kill comes.
    site.slowDown("/item/", 20);
    ASSERT_TRUE(site.start());
    TempDir dir;
    const QString archive = dir.file("killed.warc.gz");
    // Leaves out --output: both runs append to one archive but get a folder each, so the second
    // run starts from nothing and reads all 225 pages.
    const QStringList args = {"--rules", kDemoRules, "--url", site.url("/index.html"), "--no-downloads", "--warc", archive};
    QProcess process;
    process.start(runner(), QStringList(args) << "--output" << dir.file("out"));
    ASSERT_TRUE(process.waitForStarted(5000));
    // The wait also ends if the process exits early, rather than using up the full minute; the
    // next assertion tells the two cases apart.
    ASSERT_TRUE(waitFor([&] { return site.paths().filter("/item/").size() >= 40 || process.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));

    const QJsonObject reading = independentReading(archive);
    ASSERT_FALSE(reading.contains("error")) << reading["error"].toString().toStdString();
    const int recorded = reading["types"].toObject()["response"].toInt();
    // Some of the 40 product requests may still have been unanswered at the kill, but the pages
    // read before them count as responses too. The upper bound shows that the kill fell within the
    // run.
    EXPECT_GE(recorded, 40);
    EXPECT_LT(recorded, 225);

    // The same archive taken up again: the cut-off tail, if any, goes, and
    // the records of the second run follow the first's.
    const Outcome again = run(QStringList(args) << "--output" << dir.file("again"));
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    const QJsonObject whole = independentReading(archive);
    ASSERT_FALSE(whole.contains("error")) << whole["error"].toString().toStdString();
    EXPECT_FALSE(whole["cut_off"].toBool());
    // One warcinfo record per run: the second run added to the archive and did not replace it.
    EXPECT_EQ(whole["types"].toObject()["warcinfo"].toInt(), 2);
    // No complete response of the first run may be lost in the repair: with 70 recorded before the
    // kill, the total must be 295.
    EXPECT_EQ(whole["types"].toObject()["response"].toInt(), recorded + 225);
}

TEST(RecordReplay, ARuleChangedAndReplayedShowsWhatItChanged)
{
    TempDir dir;
    const QString rules = copyOfDemoPackage(dir);
    // The WarcFile name set below is relative and is resolved against the output folder "before",
    // hence this path.
    const QString archive = dir.file("before/shop.warc.gz");
    QString start;
    {
        SiteServer site(kDemoSite);
        ASSERT_TRUE(site.start());
        start = site.url("/index.html");
        // Recorded as the rule set asks (the main window's way), not by --warc.
        QString set = readText(rules);
        dir.writeText("Demo/Rules.ini", set.replace("[Options]\n", "[Options]\nWarcFile=shop.warc.gz\n"));
        ASSERT_EQ(run({"--rules", rules, "--url", start, "--output", dir.file("before"), "--no-downloads"}).code, 0);
    }
    EXPECT_EQ(independentReading(archive)["types"].toObject()["response"].toInt(), 225);
    // Names no longer quoted: every product row changes, nothing else.
    QString productRule = readText(dir.file("Demo/Products.ini"));
    // Guards the replacement below, which would silently change nothing if the text were absent.
    ASSERT_TRUE(productRule.contains("Quoted=1"));
    dir.writeText("Demo/Products.ini", productRule.replace("Quoted=1", "Quoted=0"));
    const Outcome replay = run({"--rules", rules, "--url", start, "--output", dir.file("after"), "--replay", archive,
                                "--compare-with", dir.file("before")});
    EXPECT_EQ(replay.code, 1) << replay.out.toStdString() << replay.err.toStdString();
    // The rows must pair up although their first field changed: 200 changed, not 200 added and 200
    // removed.
    EXPECT_TRUE(replay.out.contains("products.csv: 0 added, 0 removed, 200 changed")) << replay.out.toStdString();
    EXPECT_TRUE(replay.out.contains("pages.csv: 0 added, 0 removed, 0 changed")) << replay.out.toStdString();
    const Outcome diff = run({"--diff", dir.file("before"), dir.file("after")});
    EXPECT_EQ(diff.code, 1);
    // A changed row is printed as two lines, the old one after "~" and the new one indented
    // beneath it.
    EXPECT_TRUE(diff.out.contains("  ~ \"Red kettle No. 1\",934,")) << diff.out.toStdString();
    EXPECT_TRUE(diff.out.contains("\n    Red kettle No. 1,934,")) << diff.out.toStdString();
    // Keyed by the first field (the name, quoted or not), the same rows pair up.
    const Outcome byFirst = run({"--diff", dir.file("before"), dir.file("after"), "--diff-key", "first"});
    EXPECT_EQ(byFirst.code, 1);
    EXPECT_TRUE(byFirst.out.contains("products.csv: 0 added, 0 removed, 200 changed")) << byFirst.out.toStdString();

    // A rule package cannot make a run write outside its output folder.
    QString set = readText(rules);
    // From the folder "outside" this path leads to outside.warc.gz beside it, which is where the
    // check below looks.
    dir.writeText("Demo/Rules.ini", set.replace("WarcFile=shop.warc.gz", "WarcFile=../outside.warc.gz"));
    const Outcome outside = run({"--rules", rules, "--url", "http://127.0.0.1:1/", "--output", dir.file("outside")});
    // The refused archive path does not fail the run; the reason goes to the log only.
    EXPECT_EQ(outside.code, 0) << outside.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("outside.warc.gz")));
    EXPECT_TRUE(readText(dir.file("outside/trawlex-run.log")).contains("lies outside the output folder"));

    const Outcome same = run({"--diff", dir.file("before"), dir.file("before")});
    EXPECT_EQ(same.code, 0);
    EXPECT_TRUE(same.out.contains("products.csv: 0 added, 0 removed, 0 changed")) << same.out.toStdString();

    const Outcome refused = run({"--diff", dir.file("before")});
    // Code 2 marks a request that was refused, distinct from 1 for differences found.
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains("--diff needs two output folders")) << refused.err.toStdString();
    // A folder that does not exist is an error, not a comparison in which every row was removed.
    EXPECT_EQ(run({"--diff", dir.file("before"), dir.file("nothing")}).code, 2);
    // Recording and replaying exclude each other in one run.
    EXPECT_EQ(run({"--rules", rules, "--url", start, "--warc", archive, "--replay", archive}).code, 2);
    EXPECT_EQ(run({"--diff", dir.file("before"), dir.file("before"), "--diff-key", "title"}).code, 2);
}

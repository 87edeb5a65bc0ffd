// The upgrade helper's window against nginx: trusted and untrusted
// archives, hostile ones, a download stopped half-way, a replacement a dead
// process left half-way, and the wait for the main program to end.
#include "upgrade/TfrmCheckUpdate.h"
#include "upgrade/TyaUpgradeInstaller.h"

#include "companions/yFileHash.h"

#include "InstalledLayoutScope.h"
#include "ModalAnswerer.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestZip.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace upmend;

namespace {

// The success message expected from the window. Tests compare the whole list of answered dialogs
// with it, so a second dialog fails them as well.
const QString kDone = QStringLiteral("The upgrade has been completed successfully.");

// Each test publishes archives in web, which nginx serves, and builds an old installation in a
// separate folder. The window then works between the two, and isOld, isNew and leftovers judge the
// result on disk.
class CheckUpdateWindow : public ::testing::Test
{
protected:
    // A skip raised here keeps the test body from running; TearDown still runs.
    void SetUp() override
    {
        if (!NginxFixture::available())
            GTEST_SKIP() << "nginx is not installed";
    }
    // The values outlive the window that used them, so they are cleared to keep one test's address
    // and program from reaching the next.
    void TearDown() override { ySetCommandLineValues(QString(), QString()); }

    static void writeOld(const TempDir &dir)
    {
        dir.write(QStringLiteral("trawlex"), "old program");
        QFile::setPermissions(dir.file(QStringLiteral("trawlex")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.write(QStringLiteral("Languages/English.en"), "[Res]\n");
    }
    // Covers three kinds of entry: a replaced program, a name with a backslash that must land in
    // the Languages folder, and a file whose folder the old installation lacks.
    static QList<TestZipEntry> upgradeEntries()
    {
        return {
            TestZipEntry::file(QStringLiteral("trawlex"), "new program", 0755),
            TestZipEntry::file(QStringLiteral("Languages\\English.en"), "[Res]\nrsView=View\n"),
            TestZipEntry::file(QStringLiteral("plugins/Textsmith.so"), "new plug-in"),
        };
    }
    // The plugins folder itself must be absent, so an undo that removes the new file but leaves
    // its empty folder does not count as old.
    static bool isOld(const TempDir &dir)
    {
        return dir.read(QStringLiteral("trawlex")) == "old program"
               && dir.read(QStringLiteral("Languages/English.en")) == "[Res]\n"
               && !QFileInfo::exists(dir.file(QStringLiteral("plugins")));
    }
    static bool isNew(const TempDir &dir)
    {
        return dir.read(QStringLiteral("trawlex")) == "new program"
               && dir.read(QStringLiteral("Languages/English.en")) == "[Res]\nrsView=View\n"
               && dir.read(QStringLiteral("plugins/Textsmith.so")) == "new plug-in";
    }
    // The names start with a dot, so QDir::Hidden is needed; without it the list would be empty
    // whatever was left and the checks would prove nothing.
    static QStringList leftovers(const TempDir &dir)
    {
        return QDir(dir.path()).entryList({QStringLiteral(".upmend-*")}, QDir::Dirs | QDir::Hidden);
    }
    static QString log(const TfrmCheckUpdate &window) { return window.MemInfos->toPlainText(); }
    // Until the window closed itself (success) or reported a failure.
    static bool waitOutcome(const TfrmCheckUpdate &window, int failures = 1)
    {
        // Show the window first, since a hidden one counts as closed at once. Failures are counted
        // over the whole log, which keeps earlier attempts: to wait for a second failure in the
        // same window, pass 2. A timeout of 60 seconds gives false.
        return QTest::qWaitFor([&] {
            return !window.isVisible() || log(window).count(QStringLiteral("Upgrade failed.")) >= failures;
        }, 60000);
    }

    TempDir web;
};

// The trust rule as a table: HTTPS or a matching published checksum.
TEST_F(CheckUpdateWindow, AcceptsOnlyVerifiedArchives)
{
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("files/new.zip")), upgradeEntries()));
    const QByteArray digest = ySha256OfFile(web.file(QStringLiteral("files/new.zip")));
    // Has the length and characters of a real SHA-256 in hex, so these rows test a mismatch and
    // not a malformed checksum.
    const QByteArray wrong = QByteArray(64, 'a');
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(web.path(), true)) << nginx.error().toStdString();
    // Over HTTP a matching checksum is required. Over HTTPS it may be missing, but one that is
    // published must still match.
    const struct {
        const char *label;
        bool https;
        QByteArray published;  // empty: none
        bool accepted;
    } cases[] = {
        {"https without checksum", true, QByteArray(), true},
        {"http with matching checksum", false, digest + "  new.zip\n", true},
        {"http without checksum", false, QByteArray(), false},
        {"http with another checksum", false, wrong, false},
        {"https with another checksum", true, wrong, false},
        {"http with an unreadable checksum", false, "<html>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The file from the previous row must go: otherwise "http without checksum" would find the
        // matching checksum of the row before it and be accepted.
        QFile::remove(web.file(QStringLiteral("files/new.zip.sha256")));
        if (!c.published.isEmpty())
            web.write(QStringLiteral("files/new.zip.sha256"), c.published);
        // The settings name the test server's CA file, so the HTTPS rows are decided by the
        // checksum and not by an unknown certificate.
        TestAppDir app(QStringLiteral("[Default]\nCAFile=%1\n").arg(nginx.caFile()));
        writeOld(app.dir());
        const QString url = c.https ? nginx.tlsUrl(QStringLiteral("/files/new.zip")) : nginx.url(QStringLiteral("/files/new.zip"));
        const QString program = app.dir().file(QStringLiteral("trawlex"));
        ySetCommandLineValues(url, program);

        ModalAnswerer answerer;
        QStringList restarted;
        TfrmCheckUpdate window;
        // Set before the window is shown, because the upgrade starts without a click. It records
        // the path; the "new program" placed there is plain text and could not be run.
        window.OnRestart = [&](const QString &p) { restarted << p; };
        window.show();
        ASSERT_TRUE(waitOutcome(window)) << log(window).toStdString();
        if (c.accepted) {
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(isNew(app.dir())) << log(window).toStdString();
            EXPECT_TRUE(QFileInfo(program).isExecutable());
            EXPECT_EQ(answerer.texts(), QStringList{kDone});
            EXPECT_EQ(restarted, QStringList{program});
            EXPECT_TRUE(log(window).endsWith(QStringLiteral("Done.")));
            // The checksum's verdict comes before the unpacking.
            EXPECT_LT(log(window).indexOf(QStringLiteral("The archive")), log(window).indexOf(QStringLiteral("Extracting files...")))
                << log(window).toStdString();
        } else {
            // Nothing is unpacked from an archive that failed its check.
            EXPECT_FALSE(log(window).contains(QStringLiteral("Extracting files..."))) << log(window).toStdString();
            // After a refusal the window stays open and idle with its start button back, so the
            // user can try again. No dialog appears and nothing is restarted.
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(isOld(app.dir()));
            EXPECT_TRUE(answerer.texts().isEmpty());
            EXPECT_TRUE(restarted.isEmpty());
            EXPECT_EQ(window.btnStart->text(), QStringLiteral("Start upgrade"));
            EXPECT_EQ(window.Status(), yusNone);
        }
        // Holds for both outcomes: neither a working folder nor the downloaded archive may stay
        // beside the program.
        EXPECT_TRUE(leftovers(app.dir()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(app.dir().file(QStringLiteral("new.zip"))));
    }
}

TEST_F(CheckUpdateWindow, RefusesAHostileArchive)
{
    TempDir outside;
    QList<TestZipEntry> entries = upgradeEntries();
    // The harmless entries come first and the two bad ones last, so isOld below shows that the
    // whole archive is refused, not just the entries that point outside.
    entries << TestZipEntry::file(QStringLiteral("../escaped"), "x")
            << TestZipEntry::file(outside.file(QStringLiteral("absolute")), "x");
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("evil.zip")), entries));
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(web.path(), true));
    TestAppDir app(QStringLiteral("[Default]\nCAFile=%1\n").arg(nginx.caFile()));
    writeOld(app.dir());
    // HTTPS without a checksum passes the trust rule, so the refusal must come from the entry
    // names.
    ySetCommandLineValues(nginx.tlsUrl(QStringLiteral("/evil.zip")), QString());
    ModalAnswerer answerer;
    TfrmCheckUpdate window;
    window.show();
    ASSERT_TRUE(waitOutcome(window));
    EXPECT_TRUE(log(window).contains(QStringLiteral("../escaped"))) << log(window).toStdString();
    EXPECT_TRUE(isOld(app.dir()));
    // The parent of the program folder is where "../escaped" would land if it were resolved from
    // that folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(app.path()).dir().filePath(QStringLiteral("escaped"))));
    EXPECT_FALSE(QFileInfo::exists(outside.file(QStringLiteral("absolute"))));
    EXPECT_TRUE(leftovers(app.dir()).isEmpty());
}

// Stopped half-way through the download: nothing changes; the next start
// downloads from the beginning; closing during a download stops it.
TEST_F(CheckUpdateWindow, ADownloadStoppedHalfWayChangesNothing)
{
    // Random bytes do not compress, so the archive stays at about 4 MiB. At 128 KiB a second that
    // takes some 32 seconds, long enough to stop it midway. The fixed seed gives the same bytes on
    // each run.
    QByteArray noise(4 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QList<TestZipEntry> entries = upgradeEntries();
    entries << TestZipEntry::file(QStringLiteral("data.bin"), noise);
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("big.zip")), entries));
    NginxFixture nginx;
    nginx.setRateLimit(128 * 1024);  // per connection
    ASSERT_TRUE(nginx.start(web.path(), true));
    TestAppDir app(QStringLiteral("[Default]\nCAFile=%1\n").arg(nginx.caFile()));
    writeOld(app.dir());
    ySetCommandLineValues(nginx.tlsUrl(QStringLiteral("/big.zip")), QString());

    ModalAnswerer answerer;
    {
        // The inner scope destroys the window before the last checks, so they also cover what its
        // destruction does to the files.
        TfrmCheckUpdate window;
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.pbX->value() > 0; }, 30000));
        // During a download the same button stops it. No event loop runs between the click and the
        // checks, so the stop must be complete when click() returns.
        window.btnStart->click();
        EXPECT_EQ(window.Status(), yusNone);
        EXPECT_TRUE(log(window).endsWith(QStringLiteral("The upgrade was stopped; nothing was changed.")))
            << log(window).toStdString();
        EXPECT_EQ(window.btnStart->text(), QStringLiteral("Start upgrade"));
        EXPECT_EQ(window.DownloadController().State(), yosNone);
        EXPECT_TRUE(isOld(app.dir()));
        EXPECT_TRUE(leftovers(app.dir()).isEmpty());
        // The automatic start does not come again; the button starts afresh.
        EXPECT_TRUE(window.Started());
        EXPECT_FALSE(window.TimerSys.isActive());
        window.btnStart->click();
        EXPECT_EQ(window.Status(), yusDownloading);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.pbX->value() > 0; }, 30000));
        // Below 100 the download is still under way, so the close() that follows does interrupt
        // it.
        EXPECT_LT(window.pbX->value(), 100);
        window.close();
        EXPECT_EQ(window.DownloadController().State(), yosNone);
    }
    EXPECT_TRUE(isOld(app.dir()));
    EXPECT_TRUE(leftovers(app.dir()).isEmpty());
    EXPECT_TRUE(answerer.texts().isEmpty());
}

// A replacement that a dying process left half done is undone at the next start.
TEST_F(CheckUpdateWindow, AnInterruptedReplacementIsUndoneAtStart)
{
    TestAppDir app;
    writeOld(app.dir());
    {
        TyaUpgradeInstaller installer(app.path());
        ASSERT_TRUE(writeTestZip(app.dir().file(QStringLiteral("u.zip")), upgradeEntries()));
        ASSERT_TRUE(installer.Unpack(app.dir().file(QStringLiteral("u.zip"))));
        // Install works from the unpacked files, so the archive is no longer needed.
        QFile::remove(app.dir().file(QStringLiteral("u.zip")));
        int placed = 0;
        // The hook answers true after the first file (1 < 2) and false after the second (2 < 2),
        // so Install stops with two of three files placed and undoes nothing, like a process that
        // died there.
        installer.Replace().FAfterPlace = [&](const QString &) { return ++placed < 2; };
        EXPECT_FALSE(installer.Install());
    }
    // Makes sure the installation really is half replaced and that one working folder remains;
    // otherwise the undo below would have nothing to prove.
    EXPECT_FALSE(isOld(app.dir()));
    EXPECT_EQ(leftovers(app.dir()).size(), 1);

    ySetCommandLineValues(QString(), QString());
    // The window is never shown and no events are processed, so the undo has to happen in its
    // constructor.
    TfrmCheckUpdate window;
    EXPECT_TRUE(isOld(app.dir()));
    EXPECT_TRUE(leftovers(app.dir()).isEmpty());
    EXPECT_FALSE(log(window).isEmpty());
}

// Files are replaced only once the main program has ended.
TEST_F(CheckUpdateWindow, WaitsForTheMainProgramToEnd)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("new.zip")), upgradeEntries()));
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(web.path(), true));
    TestAppDir app(QStringLiteral("[Default]\nCAFile=%1\n").arg(nginx.caFile()));
    writeOld(app.dir());
    const QString program = app.dir().file(QStringLiteral("trawlex"));
    // QFile::copy does not overwrite, so the file from writeOld has to go first. The copy keeps
    // the permissions of sleep and can therefore be run.
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(sleep, program));
    QProcess running;
    // 120 seconds outlast the 30 second wait below, so the program ends only when the test kills
    // it.
    running.start(program, {QStringLiteral("120")});
    ASSERT_TRUE(running.waitForStarted());
    ySetCommandLineValues(nginx.tlsUrl(QStringLiteral("/new.zip")), program);

    ModalAnswerer answerer;
    TfrmCheckUpdate window;
    window.OnRestart = [](const QString &) {};
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Waiting(); }, 30000)) << log(window).toStdString();
    EXPECT_TRUE(log(window).contains(QStringLiteral("Waiting for trawlex")));
    // The program is a copy of sleep here, so isOld would not hold; the test checks only that the
    // new content has not arrived.
    EXPECT_NE(app.dir().read(QStringLiteral("trawlex")), "new program");
    running.kill();
    // Also reaps the child: a killed process that nobody has waited for stays in the process
    // table.
    running.waitForFinished();
    ASSERT_TRUE(waitOutcome(window));
    EXPECT_EQ(app.dir().read(QStringLiteral("trawlex")), "new program");
    EXPECT_EQ(answerer.texts(), QStringList{kDone});
}

TEST_F(CheckUpdateWindow, AFailedDownloadLeavesTheWindowOpen)
{
    NginxFixture nginx;
    ASSERT_TRUE(nginx.start(web.path(), true));
    TestAppDir app(QStringLiteral("[Default]\nCAFile=%1\n").arg(nginx.caFile()));
    writeOld(app.dir());
    ySetCommandLineValues(nginx.tlsUrl(QStringLiteral("/missing.zip")), app.dir().file(QStringLiteral("trawlex")));
    ModalAnswerer answerer;
    QStringList restarted;
    TfrmCheckUpdate window;
    window.OnRestart = [&](const QString &p) { restarted << p; };
    window.show();
    ASSERT_TRUE(waitOutcome(window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.btnStart->text(), QStringLiteral("Start upgrade"));
    EXPECT_TRUE(window.Started());
    window.btnStart->click();
    // The first failure is still in the log, so waiting for one would return at once, before the
    // second attempt had ended.
    ASSERT_TRUE(waitOutcome(window, 2));
    EXPECT_TRUE(isOld(app.dir()));
    EXPECT_TRUE(restarted.isEmpty());
    EXPECT_TRUE(answerer.texts().isEmpty());
    EXPECT_TRUE(leftovers(app.dir()).isEmpty());
}

// Files of a package belong to the package manager: no download, no
// replacement, a message that says where to upgrade instead.
TEST(UpmendInstalled, RefusesACopyThePackageManagerOwns)
{
    InstalledLayoutScope installed;
    // The loopback address keeps even a mistaken download on this machine.
    ySetCommandLineValues(QStringLiteral("https://127.0.0.1:1/new.zip"), QString());
    {
        TfrmCheckUpdate window;
        window.show();
        EXPECT_TRUE(window.MemInfos->toPlainText().contains(QStringLiteral("package manager")));
        EXPECT_FALSE(window.btnStart->isEnabled());
        // Past the tick that starts an upgrade by itself.
        QTest::qWait(1300);
        EXPECT_FALSE(window.Started());
        EXPECT_EQ(window.Status(), yusNone);
        EXPECT_FALSE(window.MemInfos->toPlainText().contains(QStringLiteral("Downloading")));
        EXPECT_TRUE(window.isVisible());
    }
    // Checked after the window is destroyed, so settings saved on closing would show up too.
    EXPECT_TRUE(QDir(installed.configDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // A plain TEST has no TearDown from the fixture above, so the values are cleared by hand.
    ySetCommandLineValues(QString(), QString());
}

TEST(UpmendProgram, EndsAtOnceWithoutAnAddress)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/upmend");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    // A blank argument must count as no address. In both cases the program has to end by itself
    // with code 0, without a window that waits for the user.
    for (const QStringList &args : {QStringList(), QStringList{QStringLiteral(" ")}}) {
        QProcess process;
        process.start(program, args);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0);
    }
}

} // namespace

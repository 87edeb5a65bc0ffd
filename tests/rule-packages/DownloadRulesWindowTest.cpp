// The downloader's window against nginx over HTTPS: list, download, safe
// installation, refusals, the question before another package is changed.
#include "rule-packages/TfrmDownloadRules.h"
#include "rule-packages/TyaCheckHeaderView.h"
#include "rule-packages/models/TyaRuleItemModel.h"

#include "ModalAnswerer.h"
#include "NginxFixture.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "TestAppDir.h"
#include "TestZip.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace rulefetch;

namespace {

// Runs a real TfrmDownloadRules window against a local nginx that serves a temporary web folder,
// then checks what ends up under "Rules" in a temporary application folder. The window tests start
// the server with serve() before building any address, publish a list.xml, then open the window,
// which loads the list by itself. Work goes on in the event loop, so the tests wait with qWaitFor
// instead of reading results straight away. ModalAnswerer answers the message boxes and keeps
// their texts for checking. The last two tests start the rulefetch program as a separate process
// instead.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

class DownloadRulesWindow : public ::testing::Test
{
protected:
    // A skip raised in SetUp() also keeps the test body from running, so a machine without nginx
    // reports these tests as skipped, not failed.
    void SetUp() override
    {
        if (!NginxFixture::available())
            GTEST_SKIP() << "nginx is not installed";
    }

    // Serves web/ over HTTPS and trusts its certificate through settings.ini.
    void serve()
    {
        // ASSERT_TRUE returns without a value when it fails, so serve() has to stay a void
        // function.
        ASSERT_TRUE(nginx.start(web.path(), true)) << nginx.error().toStdString();
        // The settings name the certificate file of the running server, so they are written after
        // the start, and the tests create their window only after that.
        app.writeSettings(QStringLiteral("[Default]\nCAFile=%1\nConnectTimeOut=3000\n").arg(nginx.caFile()));
    }
    // Replaces list.xml in the served folder, so the next window to open sees exactly these items.
    // The text goes in unescaped and must already be valid XML.
    void writeList(const QString &items)
    {
        web.writeText(QStringLiteral("list.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Items>%1</Items></Root>").arg(items));
    }
    // Builds one list entry whose address points below /packages/: item("Shop", 2, "Shop.zip")
    // matches the file packages/Shop.zip in the web folder. The name fills both places marked %1.
    // The arg() calls are chained, so a name holding "%2" would be changed by the next call.
    QString item(const QString &name, int ver, const QString &file) const
    {
        return QStringLiteral("<Item name=\"%1\" ver=\"%2\" title=\"\" desc=\"The %1 rules\" url=\"%3\"/>")
            .arg(name)
            .arg(ver)
            .arg(nginx.tlsUrl(QStringLiteral("/packages/") + file));
    }
    // Both conditions are needed: after Stop the status is already ygsNone while an install may
    // still be unwinding. Returns false if the window is still busy after 60 seconds.
    static bool waitIdle(TfrmDownloadRules &window)
    {
        return QTest::qWaitFor([&] { return window.Status() == ygsNone && !window.Installing(); }, 60000);
    }
    // Reads the rows of the model, not the loaded list, so the result follows the "Display All"
    // filter and the row order.
    QStringList shownNames(TfrmDownloadRules &window) const
    {
        QStringList names;
        for (int row = 0; row < window.Model()->rowCount(); ++row)
            names << window.Model()->ItemOfRow(row)->FName;
        return names;
    }
    // Finds working folders an install left behind in "Rules". Their names begin with a dot, so
    // without QDir::Hidden the list would be empty even if some were there.
    QStringList leftovers() const
    {
        return QDir(app.path() + QStringLiteral("Rules")).entryList({QStringLiteral(".rulefetch-*")}, QDir::Dirs | QDir::Hidden);
    }

    // Members are destroyed in reverse order, so nginx goes before the two temporary folders, one
    // of which it serves.
    TempDir web;
    TestAppDir app;
    NginxFixture nginx;
};

TEST_F(DownloadRulesWindow, InstallsGoodPackagesAndRefusesHostileOnes)
{
    // Fixes the mask so the permission check near the end does not depend on the shell that
    // started the tests: 0666 without 022 gives 0644.
    const UmaskScope umask(022);
    TempDir outside;
    app.dir().write(QStringLiteral("Rules/Old/Rules.ini"), "[Options]\nVer=2\n");
    app.dir().write(QStringLiteral("Rules/Shop/Rules.ini"), "[Options]\nVer=1\n");
    // This file is in no archive. Finding it afterwards proves that an update writes into the
    // existing folder and does not replace the folder as a whole.
    app.dir().write(QStringLiteral("Rules/Shop/Kept.ini"), "not in the archive");
    // The second file name uses a backslash as separator. It has to arrive as List.ini inside
    // Shop, not as one file with a backslash in its name.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Shop.zip")), {
        TestZipEntry::folder(QStringLiteral("Shop/")),
        TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "[Options]\nVer=2\n"),
        TestZipEntry::file(QStringLiteral("Shop\\List.ini"), "[Rule]\n", 0),
    }));
    // Loose files at the top belong to the package's own folder.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Loose.zip")),
                             {TestZipEntry::file(QStringLiteral("Rules.ini"), "[Options]\nVer=1\n")}));
    // The harmless entry comes first, so the later check that Rules/Evil is missing shows that one
    // bad entry refuses the whole archive. "../escaped.txt" would land beside "Rules", which is
    // where the test looks for it.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Evil.zip")), {
        TestZipEntry::file(QStringLiteral("Evil/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::file(QStringLiteral("../escaped.txt"), "x"),
        TestZipEntry::file(outside.file(QStringLiteral("absolute.txt")), "x"),
    }));
    // The link's target climbs out of the package folder, so an archive with an otherwise good
    // file must be refused because of it.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Linky.zip")), {
        TestZipEntry::file(QStringLiteral("Linky/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::symlink(QStringLiteral("Linky/etc"), QStringLiteral("../../../../../../etc")),
    }));
    serve();
    // Old.zip is never created. Version 2 of Old is installed and version 2 is listed, so it is
    // not offered and its archive is not requested. Shop goes from 1 to 2, and the other three are
    // not installed at all.
    writeList(item(QStringLiteral("Old"), 2, QStringLiteral("Old.zip")) + item(QStringLiteral("Shop"), 2, QStringLiteral("Shop.zip"))
              + item(QStringLiteral("Loose"), 1, QStringLiteral("Loose.zip")) + item(QStringLiteral("Evil"), 1, QStringLiteral("Evil.zip"))
              + item(QStringLiteral("Linky"), 1, QStringLiteral("Linky.zip")));

    // Has to exist before the window does, so that a box opened at any point is answered and
    // recorded.
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    EXPECT_EQ(shownNames(window), (QStringList{"Shop", "Loose", "Evil", "Linky"}));
    EXPECT_TRUE(window.hdrRules->IsChecked());
    // With everything displayed, Old takes row 0 but stays unchecked. The second click brings back
    // the default view before the download starts.
    window.chkDisplayAll->click();
    EXPECT_EQ(shownNames(window).first(), QStringLiteral("Old"));
    EXPECT_FALSE(window.Model()->IsChecked(0));
    window.chkDisplayAll->click();

    QTest::mouseClick(window.btnDownload, Qt::LeftButton);
    // Checked before the event loop runs again, so the click itself must change the status. The
    // same button now serves as Stop.
    EXPECT_EQ(window.Status(), ygsDownloading);
    EXPECT_EQ(window.btnDownload->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(window.chkDisplayAll->isEnabled());
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.btnDownload->text(), QStringLiteral("Download"));

    EXPECT_EQ(app.dir().read(QStringLiteral("Rules/Shop/Rules.ini")), "[Options]\nVer=2\n");
    EXPECT_EQ(app.dir().read(QStringLiteral("Rules/Shop/List.ini")), "[Rule]\n");
    EXPECT_EQ(app.dir().read(QStringLiteral("Rules/Shop/Kept.ini")), "not in the archive");
    EXPECT_EQ(app.dir().read(QStringLiteral("Rules/Loose/Rules.ini")), "[Options]\nVer=1\n");
    // Nothing of the hostile archives, inside or out.
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/Evil")));
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/Linky")));
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(outside.file(QStringLiteral("absolute.txt"))));
    EXPECT_TRUE(leftovers().isEmpty());
    // Both refusals in one box at the end of the run.
    ASSERT_EQ(answerer.texts().size(), 1);
    const QString box = answerer.texts().first();
    EXPECT_TRUE(box.contains(QStringLiteral("Evil: The archive was refused"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Linky: The archive was refused"))) << box.toStdString();
    EXPECT_EQ(window.Failures().size(), 2);
    // Shop and Loose are installed, Evil and Linky are refused.
    EXPECT_TRUE(window.lblStatus->text().startsWith(QStringLiteral("2 installed, 2 not installed.")))
        << window.lblStatus->text().toStdString();
    // Rule files are no secret: the user's umask decides (022 here).
    EXPECT_EQ(QFileInfo(app.path() + QStringLiteral("Rules/Shop/List.ini")).permissions() & 0x0fff,
              QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // Installed packages leave the default view; refused ones stay offered.
    EXPECT_EQ(shownNames(window), (QStringList{"Evil", "Linky"}));
    // The archives went to a private folder that lives as long as the window.
    EXPECT_TRUE(window.TempFolder().startsWith(QDir::tempPath()));
    EXPECT_EQ(QFileInfo(window.TempFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

// An archive that writes into another installed package asks first.
TEST_F(DownloadRulesWindow, AsksBeforeChangingAnotherPackage)
{
    // The second entry spells the folder "shop" while the installed package is "Shop". The window
    // must see them as the same package, even where the file system tells them apart.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Addon.zip")), {
        TestZipEntry::file(QStringLiteral("Addon/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::file(QStringLiteral("shop/Rules.ini"), "replaced by Addon"),
    }));
    serve();
    writeList(item(QStringLiteral("Addon"), 1, QStringLiteral("Addon.zip")));
    // Each pass puts Shop back to version 1 and removes Addon, so the outcome depends on the
    // answer alone and not on the pass before.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        SCOPED_TRACE(answer == QMessageBox::Ok ? "ok" : "cancel");
        app.dir().write(QStringLiteral("Rules/Shop/Rules.ini"), "[Options]\nVer=1\n");
        QDir(app.path() + QStringLiteral("Rules/Addon")).removeRecursively();
        ModalAnswerer answerer(answer);
        TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
        window.btnDownload->click();
        ASSERT_TRUE(waitIdle(window));
        // One box in both passes: a cancelled question is not followed by a second box reporting a
        // failure.
        ASSERT_EQ(answerer.texts().size(), 1);
        EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("Shop")));
        const bool replaced = answer == QMessageBox::Ok;
        EXPECT_EQ(app.dir().read(QStringLiteral("Rules/Shop/Rules.ini")),
                  replaced ? QByteArray("replaced by Addon") : QByteArray("[Options]\nVer=1\n"));
        // Cancel holds back the whole archive, including Addon's own files that touch nobody else.
        EXPECT_EQ(QFileInfo::exists(app.path() + QStringLiteral("Rules/Addon/Rules.ini")), replaced);
        // The replaced file went into the existing "Shop"; no second folder in the archive's
        // spelling was made.
        EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/shop")));
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(DownloadRulesWindow, AFailedListRequestIsReportedOnce)
{
    serve();
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/missing.xml")));
    // ListLoaded() also becomes true when the request fails; it means the attempt is over, not
    // that there is a list. The box may come a little later, hence the second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts().isEmpty(); }, 5000));
    EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("404"))) << answerer.texts().first().toStdString();
    EXPECT_EQ(window.Model()->rowCount(), 0);
    // Download with nothing listed stays idle.
    window.btnDownload->click();
    EXPECT_EQ(window.Status(), ygsNone);
}

// A package whose archive answers 404 is a failure the run reports, and it
// stays offered.
TEST_F(DownloadRulesWindow, FailedDownloadsAreReportedAndStayOffered)
{
    // No Gone.zip is put into the web folder, so nginx answers 404 for it while the list itself
    // loads normally.
    serve();
    writeList(item(QStringLiteral("Gone"), 1, QStringLiteral("Gone.zip")));
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    window.btnDownload->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(shownNames(window), QStringList{QStringLiteral("Gone")});
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/Gone")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts().isEmpty(); }, 5000));
    EXPECT_EQ(answerer.texts().size(), 1);
    EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("Gone: The archive could not be downloaded")))
        << answerer.texts().first().toStdString();
    EXPECT_TRUE(window.lblStatus->text().startsWith(QStringLiteral("0 installed, 1 not installed.")));
}

// A list that is not one is an error, not "0 packages offered".
TEST_F(DownloadRulesWindow, AMalformedListIsAnError)
{
    serve();
    // The first body is cut off in the middle of a tag. The second is well-formed but holds no
    // package list, so checking the syntax alone would not catch it.
    for (const QByteArray &body : {QByteArray("<Root><Items><Item name='a'"), QByteArray("<html><body>Moved</body></html>")}) {
        SCOPED_TRACE(body.constData());
        web.write(QStringLiteral("list.xml"), body);
        ModalAnswerer answerer;
        TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts().isEmpty(); }, 5000));
        EXPECT_TRUE(answerer.texts().first().startsWith(QStringLiteral("The package list"))) << answerer.texts().first().toStdString();
        // The status line repeats the text of the box, so the reason can still be read after the
        // box is closed.
        EXPECT_EQ(window.lblStatus->text(), answerer.texts().first());
        EXPECT_EQ(window.Model()->rowCount(), 0);
    }
}

// A small archive holding a huge file of zeros is refused with the default
// limits; nothing lands in "Rules".
TEST_F(DownloadRulesWindow, AZipBombIsRefused)
{
    // The file unpacks to 80 MiB, but zeros compress so well that the archive stays below 1 MiB.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Bomb.zip")), {
        TestZipEntry::file(QStringLiteral("Bomb/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::file(QStringLiteral("Bomb/zeros.ini"), QByteArray(80 * 1024 * 1024, '\0')),
    }));
    // Guards the premise of the test: the download has to be small, so that only the unpacked size
    // can be the reason for the refusal.
    ASSERT_LT(QFileInfo(web.file(QStringLiteral("packages/Bomb.zip"))).size(), 1024 * 1024);
    serve();
    writeList(item(QStringLiteral("Bomb"), 1, QStringLiteral("Bomb.zip")));
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    window.btnDownload->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/Bomb")));
    EXPECT_TRUE(leftovers().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts().isEmpty(); }, 5000));
    // The text is compared up to the limit but not including it, so changing the limit's value
    // alone does not break this check.
    EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("Bomb: The archive was refused: it unpacks to more than")))
        << answerer.texts().first().toStdString();
}

// Stop while an archive is being unpacked: it is not installed and the
// window does not say it was.
TEST_F(DownloadRulesWindow, StopDuringAnInstallStopsIt)
{
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Shop.zip")),
                             {TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "[Options]\nVer=1\n")}));
    serve();
    writeList(item(QStringLiteral("Shop"), 1, QStringLiteral("Shop.zip")));
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    bool stopped = false;
    // Presses the button from inside the window's own notice that an install has begun. That hits
    // the install every time, where a timer could come too early or too late.
    window.OnInstallStarted = [&](const QString &) {
        stopped = true;
        window.btnDownload->click();
    };
    window.btnDownload->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped; }, 20000));
    // The status is back to idle at once, but the interrupted install may not have returned yet,
    // so waitIdle() follows before any files are checked.
    EXPECT_EQ(window.Status(), ygsNone);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/Shop")));
    EXPECT_FALSE(window.lblStatus->text().contains(QStringLiteral("\"Shop\" installed"))) << window.lblStatus->text().toStdString();
    EXPECT_TRUE(window.lblStatus->text().startsWith(QStringLiteral("Stopped"))) << window.lblStatus->text().toStdString();
    EXPECT_EQ(shownNames(window), QStringList{QStringLiteral("Shop")});
    EXPECT_TRUE(leftovers().isEmpty());
    // Stopping is the user's own choice and not a failure, so no box may appear.
    EXPECT_TRUE(answerer.texts().isEmpty());
}

// Ended by SIGTERM, the program takes its temporary folder with it.
TEST_F(DownloadRulesWindow, SigtermLeavesNoTemporaryFolder)
{
    serve();
    writeList(item(QStringLiteral("Shop"), 1, QStringLiteral("Shop.zip")));
    // The child gets a temporary folder of its own through TMPDIR, so folders of other runs cannot
    // disturb the count.
    TempDir tmp;
    QProcess process;
    // setProcessEnvironment() replaces the child's environment as a whole, so it starts from a
    // copy of the current one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/rulefetch"),
                  {nginx.tlsUrl(QStringLiteral("/list.xml"))});
    ASSERT_TRUE(process.waitForStarted(10000));
    const auto folders = [&] { return QDir(tmp.path()).entryList({QStringLiteral("rulefetch-*")}, QDir::Dirs | QDir::Hidden); };
    // The signal must not be sent before the folder exists, or the final check would pass with
    // nothing to clean up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders().isEmpty(); }, 20000));
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    // A process that dies from the signal itself is reported as CrashExit. NormalExit shows that
    // the program caught SIGTERM and ended on its own.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(folders().isEmpty()) << folders().join(u' ').toStdString();
}

// Uses no fixture, so it also runs where nginx is missing. An address of blanks alone counts as no
// address.
TEST(RulefetchProgram, EndsAtOnceWithoutAnAddress)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/rulefetch");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    for (const QStringList &args : {QStringList(), QStringList{QStringLiteral("   ")}}) {
        QProcess process;
        process.start(program, args);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

} // namespace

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

using namespace rulefetch;

namespace {

// Runs the downloader's window end to end against a local server. A test puts archives and a list
// under the web folder, starts nginx, opens the window on the list's address and then reads the
// app's Rules folder to see what was installed. The server is started before list items are built,
// because their addresses come from it, and before the window exists, because that step also
// writes the settings naming the certificate. Message boxes are answered by an object created
// ahead of the window, whose collected texts show what the user was told.
class DownloadRulesWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!NginxFixture::available())
            GTEST_SKIP() << "nginx is not installed";
    }

    // Serves web/ over HTTPS and trusts its certificate through settings.ini.
    void serve()
    {
        // ASSERT_TRUE returns without a value when it fails, so this helper has to be void.
        ASSERT_TRUE(nginx.start(web.path(), true)) << nginx.error().toStdString();
        app.writeSettings(QStringLiteral("[Default]\nCAFile=%1\nConnectTimeOut=3000\n").arg(nginx.caFile()));
    }
    // The text goes into the XML unescaped, so callers pass finished Item elements, joined with +.
    void writeList(const QString &items)
    {
        web.writeText(QStringLiteral("list.xml"),
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Items>%1</Items></Root>").arg(items));
    }
    // The first arg fills both places marked %1, the name and the description. Later args also
    // search the text already inserted, so a name must not contain a marker such as %2.
    QString item(const QString &name, int ver, const QString &file) const
    {
        return QStringLiteral("<Item name=\"%1\" ver=\"%2\" title=\"\" desc=\"The %1 rules\" url=\"%3\"/>")
            .arg(name)
            .arg(ver)
            .arg(nginx.tlsUrl(QStringLiteral("/packages/") + file));
    }
    // Downloading and installing are reported separately, so both must be over. qWaitFor keeps the
    // event loop running, which lets the window work meanwhile, and gives false after 60 seconds.
    static bool waitIdle(TfrmDownloadRules &window)
    {
        return QTest::qWaitFor([&] { return window.Status() == ygsNone && !window.Installing(); }, 60000);
    }
    // Reads the model's rows, so the result follows the current filter and order, not the whole
    // list.
    QStringList shownNames(TfrmDownloadRules &window) const
    {
        QStringList names;
        for (int row = 0; row < window.Model()->rowCount(); ++row)
            names << window.Model()->ItemOfRow(row)->FName;
        return names;
    }
    // Names that start with a dot are hidden on Unix. Without QDir::Hidden the list would be empty
    // even if working folders had stayed behind.
    QStringList leftovers() const
    {
        return QDir(app.path() + QStringLiteral("Rules")).entryList({QStringLiteral(".rulefetch-*")}, QDir::Dirs | QDir::Hidden);
    }

    // Members are destroyed in reverse order, so the server object goes before the folder it
    // serves.
    TempDir web;
    TestAppDir app;
    NginxFixture nginx;
};

TEST_F(DownloadRulesWindow, InstallsGoodPackagesAndRefusesHostileOnes)
{
    TempDir outside;
    // Old is installed at the listed version 2 and so is not offered, while Shop goes from 1 to 2.
    // Kept.ini is absent from Shop's archive and has to survive the update.
    app.dir().write(QStringLiteral("Rules/Old/Rules.ini"), "[Options]\nVer=2\n");
    app.dir().write(QStringLiteral("Rules/Shop/Rules.ini"), "[Options]\nVer=1\n");
    app.dir().write(QStringLiteral("Rules/Shop/Kept.ini"), "not in the archive");
    // The second file is named with a backslash, which must work as a folder separator and give
    // Shop/List.ini.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Shop.zip")), {
        TestZipEntry::folder(QStringLiteral("Shop/")),
        TestZipEntry::file(QStringLiteral("Shop/Rules.ini"), "[Options]\nVer=2\n"),
        TestZipEntry::file(QStringLiteral("Shop\\List.ini"), "[Rule]\n"),
    }));
    // Loose files at the top belong to the package's own folder.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Loose.zip")),
                             {TestZipEntry::file(QStringLiteral("Rules.ini"), "[Options]\nVer=1\n")}));
    // The first entry is in order, the next climbs out of the folder and the last has an absolute
    // path. Either of these must stop the whole package, so that even its Rules.ini is not
    // installed.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Evil.zip")), {
        TestZipEntry::file(QStringLiteral("Evil/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::file(QStringLiteral("../escaped.txt"), "x"),
        TestZipEntry::file(outside.file(QStringLiteral("absolute.txt")), "x"),
    }));
    // The link's target lies outside the package folder.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Linky.zip")), {
        TestZipEntry::file(QStringLiteral("Linky/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::symlink(QStringLiteral("Linky/etc"), QStringLiteral("../../../../../../etc")),
    }));
    serve();
    writeList(item(QStringLiteral("Old"), 2, QStringLiteral("Old.zip")) + item(QStringLiteral("Shop"), 2, QStringLiteral("Shop.zip"))
              + item(QStringLiteral("Loose"), 1, QStringLiteral("Loose.zip")) + item(QStringLiteral("Evil"), 1, QStringLiteral("Evil.zip"))
              + item(QStringLiteral("Linky"), 1, QStringLiteral("Linky.zip")));

    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    EXPECT_EQ(shownNames(window), (QStringList{"Shop", "Loose", "Evil", "Linky"}));
    EXPECT_TRUE(window.hdrRules->IsChecked());
    // Showing all puts Old back in its place at the head of the list, unchecked. The second click
    // restores the default view before the download starts.
    window.chkDisplayAll->click();
    EXPECT_EQ(shownNames(window).first(), QStringLiteral("Old"));
    EXPECT_FALSE(window.Model()->IsChecked(0));
    window.chkDisplayAll->click();

    QTest::mouseClick(window.btnDownload, Qt::LeftButton);
    // Checked before the event loop runs again, while the click has only started the run.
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
    // An entry "../escaped.txt" unpacked relative to Rules would land here, one level up.
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(outside.file(QStringLiteral("absolute.txt"))));
    EXPECT_TRUE(leftovers().isEmpty());
    const QString boxes = answerer.texts().join(u'\n');
    EXPECT_TRUE(boxes.contains(QStringLiteral("\"Evil\" was not installed"))) << boxes.toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("\"Linky\" was not installed"))) << boxes.toStdString();
    // One box for each refused package; installing Shop and Loose shows none.
    EXPECT_EQ(answerer.texts().size(), 2);
    // Installed packages leave the default view; refused ones stay offered.
    EXPECT_EQ(shownNames(window), (QStringList{"Evil", "Linky"}));
    // The archives went to a private folder that lives as long as the window.
    EXPECT_TRUE(window.TempFolder().startsWith(QDir::tempPath()));
    // Neither the group nor others may read the folder.
    EXPECT_EQ(QFileInfo(window.TempFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

// An archive that writes into another installed package asks first.
TEST_F(DownloadRulesWindow, AsksBeforeChangingAnotherPackage)
{
    // The second entry spells the folder "shop" while the installed one is "Shop", so the match
    // has to ignore case.
    ASSERT_TRUE(writeTestZip(web.file(QStringLiteral("packages/Addon.zip")), {
        TestZipEntry::file(QStringLiteral("Addon/Rules.ini"), "[Options]\nVer=1\n"),
        TestZipEntry::file(QStringLiteral("shop/Rules.ini"), "replaced by Addon"),
    }));
    serve();
    writeList(item(QStringLiteral("Addon"), 1, QStringLiteral("Addon.zip")));
    // Both passes share one app folder, so each first puts Shop back to version 1 and removes
    // Addon.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        SCOPED_TRACE(answer == QMessageBox::Ok ? "ok" : "cancel");
        app.dir().write(QStringLiteral("Rules/Shop/Rules.ini"), "[Options]\nVer=1\n");
        QDir(app.path() + QStringLiteral("Rules/Addon")).removeRecursively();
        ModalAnswerer answerer(answer);
        TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
        window.btnDownload->click();
        ASSERT_TRUE(waitIdle(window));
        ASSERT_EQ(answerer.texts().size(), 1);
        EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("Shop")));
        const bool replaced = answer == QMessageBox::Ok;
        EXPECT_EQ(app.dir().read(QStringLiteral("Rules/Shop/Rules.ini")),
                  replaced ? QByteArray("replaced by Addon") : QByteArray("[Options]\nVer=1\n"));
        // Cancel gives up the whole package: Addon's own files are not installed either.
        EXPECT_EQ(QFileInfo::exists(app.path() + QStringLiteral("Rules/Addon/Rules.ini")), replaced);
        // On a case-sensitive file system a second folder could appear beside Shop; the file has
        // to go into the existing one.
        EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/shop")));
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(DownloadRulesWindow, AFailedListRequestIsReportedOnce)
{
    serve();
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/missing.xml")));
    // ListLoaded turns true after a failed request as well, so it marks the end of the request,
    // not its success. The box may come later and gets its own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts().isEmpty(); }, 5000));
    EXPECT_TRUE(answerer.texts().first().contains(QStringLiteral("404"))) << answerer.texts().first().toStdString();
    EXPECT_EQ(window.Model()->rowCount(), 0);
    // Download with nothing listed stays idle.
    window.btnDownload->click();
    EXPECT_EQ(window.Status(), ygsNone);
}

// A failed package download leaves the package offered; Stop ends a run.
TEST_F(DownloadRulesWindow, FailedDownloadsStayOffered)
{
    // Gone.zip is listed but not written to the web folder, so its download fails.
    serve();
    writeList(item(QStringLiteral("Gone"), 1, QStringLiteral("Gone.zip")));
    ModalAnswerer answerer;
    TfrmDownloadRules window(nginx.tlsUrl(QStringLiteral("/list.xml")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ListLoaded(); }, 20000));
    window.btnDownload->click();
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(shownNames(window), QStringList{QStringLiteral("Gone")});
    EXPECT_FALSE(QFileInfo::exists(app.path() + QStringLiteral("Rules/Gone")));
    // Unlike a refused archive, a failed download opens no box.
    EXPECT_TRUE(answerer.texts().isEmpty());
}

// An argument of blanks counts as no address, just like none at all.
TEST(RulefetchProgram, EndsAtOnceWithoutAnAddress)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/rulefetch");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    for (const QStringList &args : {QStringList(), QStringList{QStringLiteral("   ")}}) {
        QProcess process;
        process.start(program, args);
        // A program that opened its window and stayed would run into this limit.
        ASSERT_TRUE(process.waitForFinished(20000));
        // Looked at first because the exit code means nothing after a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

} // namespace

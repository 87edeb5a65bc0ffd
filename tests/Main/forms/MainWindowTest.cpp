// The main window against the demo shop on 127.0.0.1: a whole harvest,
// stopping and going on, closing, the category restored, the rule choice.
#include "MainWindowFixture.h"

#include "Main/models/TyaCategoryModel.h"
#include "Main/models/TyaDataTreeModel.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"

#include "SqliteRows.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace maintest;

// The whole run goes through the window's own actions and is judged by what the panes, models,
// download controller and project file show at the end. The settings passed to the fixture are
// appended under its [Default] section, so they are read like a user's own.
TEST(MainWindow, HarvestsTheDemoShopAndDownloadsTheManuals)
{
    // Download limits from the settings reach the controller and the status bar.
    MainWindowFixture f(QStringLiteral("PerHostConnections=2\nItemSpeedLimit=104857600\n"));
    ASSERT_TRUE(f.startSite());
    // open() has to come before prepareDemo(), which writes the rule and start URL into the window
    // that open() creates. The reference stays good as long as the fixture keeps that window.
    TfrmMain &w = f.open();
    f.prepareDemo();

    w.Actions().Start->trigger();
    // These three checks run straight after the trigger without waiting, so the parsing flag and
    // both buttons must change inside the Start call itself.
    EXPECT_TRUE(w.States().testFlag(ytsParsing));
    EXPECT_FALSE(w.Actions().Start->isEnabled());
    EXPECT_TRUE(w.Actions().Stop->isEnabled());
    // Both conditions are needed: the downloads can all be finished while pages are still being
    // parsed, and the window can be idle with a download that did not finish.
    ASSERT_TRUE(waitFor([&] { return f.idle() && f.allDownloaded(kDemoManuals); }, 120000))
        << w.Panel(0).toStdString() << " / " << w.Panel(4).toStdString();

    // 200 product names, each with the page it came from.
    const QStringList results = f.lines(w.ResultsEdit());
    EXPECT_EQ(results.size(), 200);
    EXPECT_TRUE(results.first().contains(QStringLiteral(" | http://127.0.0.1:"))) << results.first().toStdString();
    EXPECT_EQ(w.Panel(0), QStringLiteral("All Done."));
    // The figure matches the 200 product names plus the 8 manuals.
    EXPECT_EQ(w.Panel(3), QStringLiteral("Found: 208"));
    EXPECT_EQ(w.DownloadController()->DownloadInfo().FPerHostConnections, 2);
    // 104857600 is 100 * 1024 * 1024, which is why the status text is expected to say "each 100".
    // The text check stops at the number and leaves the unit open.
    EXPECT_EQ(w.DownloadController()->DownloadInfo().FItemSpeedLimit, 104857600);
    EXPECT_TRUE(w.Panel(4).contains(QStringLiteral("Limit: each 100")) && w.Panel(4).endsWith(QStringLiteral(", 2 per host")))
        << w.Panel(4).toStdString();
    EXPECT_TRUE(w.LogEdit()->toPlainText().contains(QStringLiteral("Done ") + f.site.url(QStringLiteral("/index.html"))));

    // The data tree: the start page with the category lists under it.
    TyaDataTreeModel *data = w.DataModel();
    // An assert rather than an expect, because the next check takes the index of row 0 as its
    // parent.
    ASSERT_EQ(data->rowCount(), 1);
    EXPECT_EQ(data->rowCount(data->index(0, 0)), 4);

    // The list shows every manual as finished; the files are there.
    EXPECT_EQ(w.DownloadModel()->rowCount(), kDemoManuals);
    for (int i = 0; i < kDemoManuals; ++i) {
        const TyaDownloadItem *item = w.DownloadController()->Item(i);
        EXPECT_TRUE(QFileInfo(item->FFileName).isFile()) << item->FFileName.toStdString();
        EXPECT_TRUE(item->FFileName.startsWith(f.output)) << item->FFileName.toStdString();
    }
    EXPECT_TRUE(w.Actions().Start->isEnabled());
    EXPECT_EQ(w.Actions().Download->iconText(), QStringLiteral("Download"));
    EXPECT_TRUE(w.Panel(4).startsWith(QStringLiteral("Download: 8 of 8 finished"))) << w.Panel(4).toStdString();

    // Saved as it went, without a Save: the product pages of the last step
    // and the result lines naming them are in the file.
    const QString project = w.FileController()->FileName();
    // The count works on the raw bytes: 200 product pages and 200 result lines naming them give
    // 400 hits of "/item/". The file is opened anew on each poll, and a failed open just counts as
    // not yet.
    EXPECT_TRUE(waitFor(
        [&] {
            QFile file(project);
            return file.open(QIODevice::ReadOnly) && file.readAll().count("/item/") >= 400;
        },
        10000))
        << project.toStdString();
}

TEST(MainWindow, StopMidRunIgnoresLateNotificationsAndStartGoesOn)
{
    MainWindowFixture f;
    // Slower product pages keep the run going long enough for Stop to fall in the middle: the test
    // stops once 5 of them are logged as done.
    f.site.slowDown(QStringLiteral("/item/"), 150);
    ASSERT_TRUE(f.startSite());
    TfrmMain &w = f.open();
    f.prepareDemo();

    w.Actions().Start->trigger();
    // Some product pages done, most still to come.
    auto doneItems = [&] {
        QStringList done;
        // The log pane serves as the record of pages read. "Done " is five characters, so mid(5)
        // leaves the bare URL.
        for (const QString &line : f.lines(w.LogEdit()))
            if (line.startsWith(QStringLiteral("Done ")) && line.contains(QStringLiteral("/item/")))
                done << line.mid(5);
        return done;
    };
    ASSERT_TRUE(waitFor([&] { return doneItems().size() >= 5; }, 60000));
    w.Actions().Stop->trigger();
    EXPECT_FALSE(w.States().testFlag(ytsParsing));
    EXPECT_EQ(w.Panel(0), QStringLiteral("Stop"));
    // Taken now, as a copy, because the log is checked again after the second Start and may no
    // longer hold these lines. Pages still being fetched at Stop are not in it, so the final check
    // makes no demand on them.
    const QStringList readBeforeStop = doneItems();

    // A notification that arrives after Stop changes nothing.
    const QString log = w.LogEdit()->toPlainText();
    // The log, the results and the download count are recorded together, since a late notification
    // could leave its mark in any of the three.
    const QString results = w.ResultsEdit()->toPlainText();
    const int downloads = w.DownloadController()->DownloadItemCount();
    TyaCustomCtrlsHelper *helper = w.Controller()->CtrlsHelper();
    TyaStringItem late;
    late.Text = QStringLiteral("http://127.0.0.1/late.html");
    late.ChangeItemState(ypsFinished);
    // The handlers are called directly, as a controller that finishes after Stop would call them.
    // That makes the late arrival certain instead of a matter of timing.
    w.Controller()->ItemStateChanged(helper->Controller(0), &late);
    TyaStringList lateResults;
    TyaStringItem *file = lateResults.Add(QStringLiteral("http://127.0.0.1/late.zip"));
    // The two entries carry different sign indexes, one with a file address and one with result
    // text, so the checks below cover the download list as well as the results pane.
    file->SignIndex = 0;
    lateResults.Add(QStringLiteral("late result"))->SignIndex = 1;
    helper->OnWrite(&lateResults);
    EXPECT_EQ(w.LogEdit()->toPlainText(), log);
    EXPECT_EQ(w.ResultsEdit()->toPlainText(), results);
    EXPECT_EQ(w.DownloadController()->DownloadItemCount(), downloads);

    // Start again after editing the start URLs: the run goes on where it
    // stood, without reading again the pages it had read, and the window
    // says that the edited start URLs are Restart's (once in a box).
    w.StartUrlsEdit()->appendPlainText(f.site.url(QStringLiteral("/category/cups/index.html")));
    QString hint;
    // The answer is set up before Start is triggered, because a modal box holds up the code that
    // opened it and the test could not answer it afterwards.
    answerBox(QMessageBox::Ok, &hint);
    w.Actions().Start->trigger();
    ASSERT_TRUE(waitFor([&] { return !hint.isEmpty(); }, 5000));
    EXPECT_TRUE(hint.contains(QStringLiteral("Restart (Ctrl+F5)"))) << hint.toStdString();
    // The hint must be the very first text of the log, so no line of the stopped run may stand
    // before it.
    EXPECT_TRUE(w.LogEdit()->toPlainText().startsWith(hint));
    ASSERT_TRUE(waitFor([&] { return f.idle() && f.allDownloaded(kDemoManuals); }, 180000)) << w.Panel(0).toStdString();
    // The server counts requests by path, so scheme, host and port are dropped first. A count of 1
    // covers both runs together: a page read before Stop and fetched again after Start would give
    // 2.
    for (const QString &url : readBeforeStop)
        EXPECT_EQ(f.site.count(QUrl(url).path()), 1) << url.toStdString();
}

TEST(MainWindow, ClosingAsksAndSavesTheProject)
{
    MainWindowFixture f;
    const QString project = f.app.path() + QStringLiteral("job.trwx");
    TfrmMain &w = f.open(project);
    // No server is started here. The address is only text to be saved and read back, as this test
    // never triggers Start.
    w.StartUrlsEdit()->setPlainText(QStringLiteral("http://127.0.0.1:9/start.html"));
    // open() switches the question off so that other tests can close freely; this test needs it
    // back on. The fixture's destructor switches it off again before it destroys the window.
    w.SetConfirmExit(true);

    QString question;
    answerBox(QMessageBox::Cancel, &question);
    // close() returns false when the window refuses the close event. Cancel must therefore leave
    // the window visible and write no project file.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(question, QStringLiteral("Confirm to exit?"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(project));

    answerBox(QMessageBox::Ok);
    EXPECT_TRUE(w.close());
    ASSERT_TRUE(QFileInfo::exists(project));
    // A separate controller reads the file back, so the check sees what is on disk and not what
    // the window still holds in memory.
    TyaFileController saved;
    QStringList urls;
    // The list is bound before Read(), which fills it through this binding.
    saved.StartUrls = TyaProjectLines::Of(&urls);
    saved.SetFileName(project);
    ASSERT_TRUE(saved.Read());
    EXPECT_EQ(urls, QStringList{QStringLiteral("http://127.0.0.1:9/start.html")});
    // Closing also records the project's path in the settings file, under LastFile.
    EXPECT_EQ(TyaIniFile::open(f.app.path() + QStringLiteral("settings.ini"))->readString(u"Default", u"LastFile"),
              project);
}

TEST(MainWindow, ReopensTheFocusedCategoryAndFiltersTheList)
{
    MainWindowFixture f;
    const QString project = f.app.path() + QStringLiteral("cats.trwx");
    {
        // The inner scope ends before the window opens the project, so everything the window shows
        // comes from the file. The download controller is declared first and is thus destroyed
        // last, which keeps the file controller's pointer to it valid throughout.
        TyaDownloadController downloads;
        TyaFileController file;
        file.Controller = &downloads;
        file.Groups().AddGroup()->DisplayName = QStringLiteral("Images");
        file.Groups().AddGroup()->DisplayName = QStringLiteral("Docs");
        file.Groups().FocusedGroupId = 1;    // "Docs"
        file.Groups().FocusedGroupState = 2; // under "Unfinished"
        struct Row {
            const char *url;
            int group;
            TyaPersistentState state;
        };
        // Each row tests one side of the filter for "Docs" under "Unfinished": a.png has the wrong
        // group, b.pdf matches both, c.pdf is already finished, and d.txt fails on both counts,
        // with -1 for no group.
        for (const Row &row : {Row{"http://h/a.png", 0, ypsNone}, Row{"http://h/b.pdf", 1, ypsNone},
                               Row{"http://h/c.pdf", 1, ypsFinished}, Row{"http://h/d.txt", -1, ypsFinished}}) {
            TyaDownloadItem *item = downloads.AddTask(QString::fromLatin1(row.url), QString(), row.state,
                                                      QStringLiteral("r"), QString(), false);
            // AddTask is given no group, so it is set on the returned item, before Write() stores
            // the list.
            item->FGroupId = row.group;
        }
        file.SetFileName(project);
        ASSERT_TRUE(file.Write());
    }
    TfrmMain &w = f.open(project);
    TyaCategoryModel *categories = w.CategoryModel();
    const QModelIndex focused = w.CategoryView()->currentIndex();
    ASSERT_TRUE(focused.isValid());
    EXPECT_EQ(focused.data().toString(), QStringLiteral("Docs"));
    // States are the top level of the tree and categories lie below them, so "Docs" can occur
    // under more than one state. The parent tells which one was restored.
    EXPECT_EQ(focused.parent().data().toString(), QStringLiteral("Unfinished"));
    auto shown = [&] {
        QStringList urls;
        // Rows are read through the model, in its order, so the same helper shows the effect of
        // both filtering and sorting.
        for (int r = 0; r < w.DownloadModel()->rowCount(); ++r)
            urls << w.DownloadModel()->ItemAt(r)->Url();
        return urls;
    };
    EXPECT_EQ(shown(), QStringList{QStringLiteral("http://h/b.pdf")});

    // "Finished" shows finished items of every category.
    w.CategoryView()->setCurrentIndex(categories->index(2, 0));
    // c.pdf belongs to "Docs" and d.txt to no group, so a state node filters by state alone.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("http://h/c.pdf"), QStringLiteral("http://h/d.txt")}));
    // A click on a column header sorts the rows.
    w.DownloadView()->sortByColumn(TyaDownloadListModel::colUrl, Qt::DescendingOrder);
    // Descending order is the telling one: ascending by URL would look the same as the order in
    // which the items were added.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("http://h/d.txt"), QStringLiteral("http://h/c.pdf")}));
}

TEST(MainWindow, StartChoosesTheRuleByItsPredefinedTextOrAsksForOne)
{
    MainWindowFixture f;
    // The predefined text is partly in capitals while the matching start URL below is in small
    // letters and has no scheme, so the match must depend on neither.
    f.app.dir().writeText(QStringLiteral("Rules/Shop/Rules.ini"),
                          QStringLiteral("[Options]\nDisplayName=Shop\nPredefined=SHOP.example.com\n[Rules]\n"));
    TfrmMain &w = f.open();
    struct Case {
        const char *startUrl;
        bool starts;
    };
    for (const Case &c : {Case{"http://nothing.example.org/", false}, Case{"shop.example.com/list?page=1", true}}) {
        // The rule is cleared in each pass, so that StartParse has to find one from the start URL
        // and cannot use an earlier choice.
        w.Run().SetRuleFile(QString());
        w.StartUrlsEdit()->setPlainText(QString::fromLatin1(c.startUrl));
        QString notice;
        if (!c.starts)
            answerBox(QMessageBox::Ok, &notice);
        EXPECT_EQ(w.Run().StartParse(ywmNormal), c.starts) << c.startUrl;
        if (c.starts) {
            // The test set no rule for this case, so the path found here was put there by
            // StartParse.
            EXPECT_TRUE(w.Run().RuleFile().endsWith(QStringLiteral("Rules/Shop/Rules.ini")));
            // A rule set without steps is done at once.
            EXPECT_TRUE(waitFor([&] { return f.idle(); }, 5000));
        } else {
            EXPECT_EQ(notice, QStringLiteral("Please select a rule!"));
            EXPECT_FALSE(w.States().testFlag(ytsParsing));
        }
    }
}

TEST(MainWindow, DownloadsStartAsFoundOrAfterTheParse)
{
    struct Case {
        bool parseAndDownload;
        bool downloadAfterParse;
        bool downloads;
    };
    for (const Case &c : {Case{false, true, true}, Case{false, false, false}}) {
        // The flags are written as 0 or 1; the first case gives ParseAndDownload=0 and
        // DownloadAfterParse=1.
        MainWindowFixture f(QStringLiteral("ParseAndDownload=%1\nDownloadAfterParse=%2\n")
                                .arg(int(c.parseAndDownload))
                                .arg(int(c.downloadAfterParse)));
        ASSERT_TRUE(f.startSite());
        TfrmMain &w = f.open();
        f.prepareDemo();
        bool downloadedWhileParsing = false;
        w.Actions().Start->trigger();
        ASSERT_TRUE(waitFor([&] {
            // The wait doubles as an observer: on each poll it notes whether parsing and
            // downloading were on together, then ends the wait once parsing is off.
            if (w.States().testFlag(ytsParsing) && w.States().testFlag(ytsDownloading))
                downloadedWhileParsing = true;
            return !w.States().testFlag(ytsParsing);
        }, 120000));
        EXPECT_FALSE(downloadedWhileParsing);
        // There is no further wait before this check, so downloading must already be on when
        // parsing is seen to be off. Otherwise the window would look idle between the two phases.
        EXPECT_EQ(w.States().testFlag(ytsDownloading), c.downloads);
        if (c.downloads) {
            EXPECT_TRUE(waitFor([&] { return f.idle() && f.allDownloaded(kDemoManuals); }, 60000));
        }
        // The count is the same in both cases: with downloads switched off, the manuals are still
        // listed, just not started.
        EXPECT_EQ(w.DownloadController()->DownloadItemCount(), kDemoManuals);
    }
}

// What a run tells once reaches the Log pane: here the links of a list page
// that the traditional joining puts on the site's root.
TEST(MainWindow, RunWarningsReachTheLogPane)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.startSite());
    TfrmMain &w = f.open();
    // The product links cut to their last segment: relative to the list page.
    QByteArray lists = f.app.dir().read(QStringLiteral("Rules/Demo/Lists.ini"));
    lists += "[ItemTextValue]\nGetText=P5\n";
    // The changed step goes into a package of its own beside the demo, whose files stay as they
    // were. The rule file written next names Lists as its one step, so the product links are not
    // followed by a further step.
    f.app.dir().write(QStringLiteral("Rules/Rel/Lists.ini"), lists);
    f.app.dir().write(QStringLiteral("Rules/Rel/Rules.ini"),
                      QByteArray("[Rules]\nLists=%CurrentDir%\\Lists.ini\n[Lists]\nRuleType=3\nUseHead=0\n"));
    w.Run().SetRuleFile(f.app.path() + QStringLiteral("Rules/Rel/Rules.ini"));
    w.StartUrlsEdit()->setPlainText(f.site.url(QStringLiteral("/category/kettles/page-1.html")));

    w.Actions().Start->trigger();
    ASSERT_TRUE(waitFor([&] { return f.idle(); }, 60000));
    const QStringList warnings = f.lines(w.LogEdit()).filter(QStringLiteral("Warning: "));
    // One warning must speak for all such links of the page, not one for each. The assert also
    // guards the warnings[0] below.
    ASSERT_EQ(warnings.size(), 1) << w.LogEdit()->toPlainText().toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral(" links of step Lists resolve against the site's root; a browser "
                                                    "resolves 'kettles-")))
        << warnings[0].toStdString();
    // For a link "kettles-..." on /category/kettles/page-1.html, a browser replaces "page-1.html"
    // and gets /category/kettles/kettles-..., while joining at the root gives /kettles-.... The
    // checked text ends at "kettles-", so it does not depend on which product is named.
    EXPECT_TRUE(warnings[0].contains(QStringLiteral(" on /category/kettles/page-1.html to /category/kettles/kettles-")))
        << warnings[0].toStdString();
}

// The project's database gets the finished downloads as trawlex-run's does,
// whether they run during the parse, start when it ends or are started by
// the user afterwards.
TEST(MainWindow, FinishedDownloadsGoToTheProjectsDatabase)
{
    const struct {
        const char *name;
        bool parseAndDownload, downloadAfterParse;
        int runs;  // rows of trawlex_runs: the user's later start is a run of its own
    } cases[] = {
        {"during the parse", true, false, 1},
        {"after the parse", false, true, 1},
        {"started by the user", false, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowFixture f(QStringLiteral("ParseAndDownload=%1\nDownloadAfterParse=%2\n")
                                .arg(int(c.parseAndDownload))
                                .arg(int(c.downloadAfterParse)));
        ASSERT_TRUE(f.startSite());
        TfrmMain &w = f.open();
        f.prepareDemo();
        const QString file = f.app.path() + QStringLiteral("results.db");
        // The database is set before Start so that the run has it from its first page on. Each
        // case has a program folder of its own, so the counts below begin from an empty file.
        w.FileController()->Database = QStringLiteral("sqlite:") + file;
        w.Actions().Start->trigger();
        ASSERT_TRUE(waitFor([&] { return !w.States().testFlag(ytsParsing); }, 120000));
        if (!c.parseAndDownload && !c.downloadAfterParse) {
            // The click on Download waits until the window is idle, so that the parse is over and
            // the downloads count as a second run.
            ASSERT_TRUE(waitFor([&] { return f.idle(); }, 10000));
            w.Actions().Download->trigger();
        }
        ASSERT_TRUE(waitFor([&] { return f.idle() && f.allDownloaded(kDemoManuals); }, 60000))
            << w.Panel(0).toStdString() << " / " << w.Panel(4).toStdString();

        EXPECT_EQ(sqliteRows(file, "SELECT count(*) FROM products"), (QList<QStringList>{{"200"}}));
        // count(finished) skips NULL, so equal numbers mean that each run was also closed, for
        // example 2 and 2 when the user starts the downloads.
        EXPECT_EQ(sqliteRows(file, "SELECT count(*), count(finished) FROM trawlex_runs"),
                  (QList<QStringList>{{QString::number(c.runs), QString::number(c.runs)}}));
        const QList<QStringList> files = sqliteRows(file, "SELECT url, file, size, sha256 FROM downloads ORDER BY url");
        ASSERT_EQ(files.size(), kDemoManuals);
        for (const QStringList &row : files) {
            SCOPED_TRACE(row.first().toStdString());
            QFile download(row[1]);
            ASSERT_TRUE(download.open(QIODevice::ReadOnly));
            const QByteArray bytes = download.readAll();
            EXPECT_TRUE(row[1].startsWith(f.output));
            // Size and hash are compared with the file on disk, so a row written before its
            // download was complete would show up here. toHex() gives small letters, and the
            // stored hash must match them exactly.
            EXPECT_EQ(row[2].toLongLong(), bytes.size());
            EXPECT_EQ(row[3], QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
    }
}

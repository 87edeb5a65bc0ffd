// The main window as a desktop user meets it: the rule menu rebuilt, the
// shortcuts, the output folder that cannot be made, the title, the menus.
#include "MainWindowFixture.h"

#include "Main/dialogs/TfrmReplace.h"
#include "core/download/TyaDownloadItem.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace maintest;

namespace {

QList<QAction *> ruleActions(TfrmMain &w)
{
    QList<QAction *> rules;
    for (QAction *action : w.Actions().RuleMenu->actions())
        if (action->isCheckable())
            rules << action;
    return rules;
}

int visibleWithText(const QMenu *menu, const QString &text)
{
    int count = 0;
    for (const QAction *action : menu->actions())
        count += action->isVisible() && action->iconText() == text ? 1 : 0;
    return count;
}

} // namespace

// Refresh rebuilt the menu by deleting its actions twice and crashed.
TEST(WindowHabits, RefreshRebuildsTheRuleMenu)
{
    MainWindowFixture f;
    TfrmMain &w = f.open();
    for (int i = 0; i < 3; ++i) {
        w.Actions().RefreshRules->trigger();
        ASSERT_EQ(ruleActions(w).size(), 1);
    }
    w.Run().SetRuleFile(QString());
    ruleActions(w).first()->trigger();
    EXPECT_EQ(w.Run().RuleFile(), f.rules);
    w.Actions().RefreshRules->trigger();
    ASSERT_EQ(ruleActions(w).size(), 1);
    EXPECT_TRUE(ruleActions(w).first()->isChecked());
}

// Ctrl+R reaches Replace from the window; Tab leaves the start URLs.
TEST(WindowHabits, KeyboardReachesCommandsAndLeavesTheStartUrls)
{
    MainWindowFixture f;
    TfrmMain &w = f.open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    QPlainTextEdit *urls = w.StartUrlsEdit();
    urls->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return urls->hasFocus(); }, 2000));
    QTest::keyClicks(urls, QStringLiteral("a"));
    QTest::keyClick(urls, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(urls->toPlainText(), QStringLiteral("a\t"));
    QTest::keyClick(urls, Qt::Key_Tab);
    EXPECT_FALSE(urls->hasFocus());
    EXPECT_EQ(urls->toPlainText(), QStringLiteral("a\t"));

    bool replaceOpened = false;
    guitest::answerDialog<TfrmReplace>([&](TfrmReplace *dialog) {
        replaceOpened = true;
        dialog->reject();
    });
    QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(replaceOpened);

    // Every menu of the bar has an accelerator, from the language texts.
    for (QAction *menu : w.menuBar()->actions())
        EXPECT_TRUE(menu->text().contains(QLatin1Char('&'))) << menu->text().toStdString();
    EXPECT_EQ(w.Actions().FileMenu->title(), QStringLiteral("&File"));
    EXPECT_EQ(w.Actions().Start->iconText(), QStringLiteral("Start"));
}

// While downloading, the list's menu offers "Stop Download" once.
TEST(WindowHabits, StopDownloadIsOfferedOnce)
{
    MainWindowFixture f;
    TfrmMain &w = f.open();
    QMenu *menu = w.Actions().DownloadListMenu;
    EXPECT_EQ(visibleWithText(menu, QStringLiteral("Download")), 1);
    w.SetStates(ytsDownloading);
    EXPECT_EQ(visibleWithText(menu, QStringLiteral("Stop Download")), 1);
    EXPECT_EQ(visibleWithText(menu, QStringLiteral("Download")), 0);
    w.SetStates({});
}

// An output folder that cannot be made is said, in the Error pane and in a
// box, when it is set and when downloads start; a download whose own folder
// cannot be made writes its error too.
TEST(WindowHabits, AnOutputFolderThatCannotBeMadeIsReported)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.startSite());
    f.app.dir().write(QStringLiteral("out/blocker"), "a file where a folder should be");
    TfrmMain &w = f.open();
    w.Actions().ParseAndDownload->setChecked(false);

    QString told;
    guitest::answerInput(QStringLiteral("blocker/sub"));
    answerBox(QMessageBox::Ok, &told);
    w.Actions().SetOutputFolder->trigger();
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }, 5000));
    EXPECT_TRUE(told.startsWith(QStringLiteral("The output folder cannot be created or written:"))) << told.toStdString();
    EXPECT_TRUE(w.ErrorEdit()->toPlainText().contains(told));

    // The same for the program-wide folder of Options.
    guitest::answerInput(QString());
    w.Actions().SetOutputFolder->trigger();
    told.clear();
    answerBox(QMessageBox::Ok, &told);
    yGetSysSettings()->OutputPath = f.app.path() + QStringLiteral("out/blocker/options");
    yGetSysSettings()->Change();
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }, 5000));
    EXPECT_TRUE(told.endsWith(QStringLiteral("blocker/options/"))) << told.toStdString();
    yGetSysSettings()->OutputPath = f.output;
    yGetSysSettings()->Change();
    guitest::answerInput(QStringLiteral("blocker/sub"));
    answerBox(QMessageBox::Ok);
    w.Actions().SetOutputFolder->trigger();

    w.DownloadController()->AddTask(f.site.url(QStringLiteral("/files/cups-0020-manual.txt")), QString(), ypsPending, QString(),
                                    QString(), false);
    w.AppendDownloads();
    w.ErrorEdit()->clear();
    told.clear();
    answerBox(QMessageBox::Ok, &told);
    w.Actions().Download->trigger();
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }, 5000));
    EXPECT_FALSE(w.States().testFlag(ytsDownloading));
    EXPECT_EQ(f.lines(w.ErrorEdit()).size(), 1);

    // The project's folder is fine again, but the item's own folder is not.
    guitest::answerInput(QString());
    w.Actions().SetOutputFolder->trigger();
    w.DownloadController()->Item(0)->FSaveTo = QStringLiteral("blocker/item");
    w.ErrorEdit()->clear();
    w.Actions().Download->trigger();
    ASSERT_TRUE(waitFor([&] { return f.idle(); }, 30000));
    EXPECT_EQ(w.DownloadController()->Item(0)->State(), ypsFailed);
    const QStringList errors = f.lines(w.ErrorEdit());
    ASSERT_EQ(errors.size(), 2) << w.ErrorEdit()->toPlainText().toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Download error "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Cannot create the folder of"))) << errors[1].toStdString();
}

// The title names the project and marks unsaved changes; the project of
// the command line joins Reopen.
TEST(WindowHabits, TitleNamesTheProjectAndTheCommandLineJoinsReopen)
{
    MainWindowFixture f;
    const QString project = f.app.path() + QStringLiteral("Demo.trwx");
    {
        TfrmMain &first = f.open(project);
        first.StartUrlsEdit()->setPlainText(QStringLiteral("http://127.0.0.1:9/"));
        first.close();
        f.window.reset();
    }
    *yGetSysSettings() = TyaSysSettings();
    TfrmMain &w = f.open(project);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Demo \u2014 Trawlex"));
    EXPECT_EQ(w.TrayIcon()->toolTip(), w.windowTitle());
    EXPECT_EQ(yGetSysSettings()->RecentFiles.value(0), project);
    EXPECT_EQ(w.Actions().ReopenMenu->actions().size(), 1);

    QTest::keyClicks(w.StartUrlsEdit(), QStringLiteral("x"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Demo* \u2014 Trawlex"));
    w.Actions().Save->trigger();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Demo \u2014 Trawlex"));
}

// The header's menu shows and hides columns (kept in the settings Options
// shows); the sort is remembered for the next window.
TEST(WindowHabits, HeaderMenuAndSortAreRemembered)
{
    MainWindowFixture f;
    {
        TfrmMain &w = f.open();
        QHeaderView *header = w.DownloadView()->header();
        ASSERT_FALSE(w.DownloadView()->isColumnHidden(TyaDownloadListModel::colFileName));
        bool offered = false;
        QTimer::singleShot(100, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                offered = offered || action->text() == QStringLiteral("Referer");
                if (action->text() == QStringLiteral("File Name"))
                    action->trigger();
            }
            menu->close();
        });
        Q_EMIT header->customContextMenuRequested(QPoint(10, 5));
        EXPECT_TRUE(offered);
        EXPECT_TRUE(w.DownloadView()->isColumnHidden(TyaDownloadListModel::colFileName));
        EXPECT_FALSE(yGetSysSettings()->DisplayFileName);
        header->setSortIndicator(TyaDownloadListModel::colUrl, Qt::DescendingOrder);
        w.close();
        f.window.reset();
    }
    *yGetSysSettings() = TyaSysSettings();
    TfrmMain &w = f.open();
    EXPECT_TRUE(w.DownloadView()->isColumnHidden(TyaDownloadListModel::colFileName));
    EXPECT_EQ(w.DownloadView()->header()->sortIndicatorSection(), TyaDownloadListModel::colUrl);
    EXPECT_EQ(w.DownloadView()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(w.DownloadModel()->SortColumn(), TyaDownloadListModel::colUrl);
}

/*
 * Adds two commands to the editor window: one shows a page stored in a web archive in the HTML
 * area, the other runs the active rule over the archive's pages. Both work on the archive held in
 * FArchive, which stays loaded between calls. A test is handed to FRunner, and its result comes
 * back through OnFinished, which turns it into output lines with Report.
 */
#include "Editor/TyaArchiveCommands.h"

#include "Editor/TfrmArchivePages.h"
#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaEditorActions.h"
#include "Editor/TyaFileTabs.h"
#include "Editor/TyaHtmlArea.h"
#include "Editor/yEditorLang.h"
#include "core/net/yHttpHeaders.h"
#include "core/net/yPageDecode.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

// The window's actions and menus must be in place before this runs, because AddToMenu looks for an
// existing action in them.
TyaArchiveCommands::TyaArchiveCommands(TfrmEditorMain *window)
    : QObject(window), FWindow(window), FRunner(new TyaArchiveRunner(this))
{
    FOpenPage = new QAction(yLang("rsOpenArchivePage", "Open Page from Archive..."), this);
    FOpenPage->setObjectName(QStringLiteral("actOpenArchivePage"));
    FTestAll = new QAction(yLang("rsTestAllPages", "Test on All Pages"), this);
    FTestAll->setObjectName(QStringLiteral("actTestAllPages"));
    FOpenPage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    FTestAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    // Window-wide keys, as the other commands have them.
    window->addActions({FOpenPage, FTestAll});
    connect(FOpenPage, &QAction::triggered, this, &TyaArchiveCommands::ChooseAndShowPage);
    // The first test asks for an archive and later ones reuse it. If the choice is cancelled or
    // loading fails, no test starts.
    connect(FTestAll, &QAction::triggered, this, [this] {
        if (FArchive || AskForArchive())
            TestAll();
    });
    connect(FRunner, &TyaArchiveRunner::Finished, this, &TyaArchiveCommands::OnFinished);
    AddToMenu(window->menuBar());
}

// Finds the menu by the action it contains, so translated titles don't matter. If no menu holds
// that action, the commands remain reachable by their shortcuts.
void TyaArchiveCommands::AddToMenu(QMenuBar *bar)
{
    QAction *after = FWindow->Actions()->WhyNotFired;
    for (QAction *entry : bar->actions()) {
        QMenu *menu = entry->menu();
        if (!menu || !menu->actions().contains(after))
            continue;
        const QList<QAction *> actions = menu->actions();
        // value() gives null past the end, and inserting before null appends. With the action last
        // of five, index 5 yields null and both entries go to the bottom.
        QAction *before = actions.value(actions.indexOf(after) + 1);
        menu->insertActions(before, {FOpenPage, FTestAll});
        return;
    }
}

bool TyaArchiveCommands::AskForArchive()
{
    const QString path = QFileDialog::getOpenFileName(FWindow, yLang("rsOpenArchive", "Open Web Archive"), QString(),
                                                      yLang("rsArchiveFilter", "Web archives (*.warc.gz *.warc);;All files (*)"));
    return !path.isEmpty() && OpenArchive(path);
}

bool TyaArchiveCommands::OpenArchive(const QString &path)
{
    // Loading goes into a fresh object that replaces FArchive only on success, so a failed load
    // keeps the previous archive usable.
    auto archive = std::make_shared<TyaPageArchive>();
    QString error;
    if (!archive->Load(path, error)) {
        QMessageBox::critical(FWindow, FWindow->windowTitle(), error);
        return false;
    }
    FArchive = std::move(archive);
    return true;
}

// Asks for a file every time, even with an archive loaded, which makes this the command for
// switching archives.
void TyaArchiveCommands::ChooseAndShowPage()
{
    if (!AskForArchive())
        return;
    const QString url = TfrmArchivePages::Choose(FArchive->Urls(), FWindow);
    if (!url.isEmpty())
        ShowPage(url);
}

bool TyaArchiveCommands::ShowPage(const QString &url)
{
    const TyaArchivedPage *page = FArchive ? FArchive->Find(QStringLiteral("GET"), url) : nullptr;
    if (!page)
        return false;
    TyaHtmlArea *area = FWindow->HtmlArea();
    area->SetAddress(url);
    area->HtmlEditor()->setText(yDecodePageBody(page->Body, page->Header(QStringLiteral("Content-Type"))));
    area->ShowText();
    return true;
}

// True means only that the test has started. The rule text comes from the editor, unsaved edits
// included, while the copy on disk goes along as SavedText, which stays empty if it can't be read.
bool TyaArchiveCommands::TestAll()
{
    TyaCodeEditor *editor = FWindow->FileTabs()->ActiveEditor();
    TyaArchiveTestInput input;
    input.RulePath = FWindow->FileTabs()->ActivePath();
    input.Kind = FWindow->RuleKindOf(input.RulePath);
    input.RuleText = editor ? editor->text() : QString();
    QFile saved(input.RulePath);
    if (!input.RulePath.isEmpty() && saved.open(QIODevice::ReadOnly))
        input.SavedText = QString::fromUtf8(saved.readAll());
    // A refused start returns before the output is cleared or the cursor changed. Override cursors
    // stack, so each start that gets past here needs exactly one Finished, arriving after this
    // method has set up the output.
    if (!FRunner->Start(FArchive, input))
        return false;
    FWindow->HtmlArea()->ClearOutput();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FWindow->HtmlArea()->ShowOutput();
    return true;
}

// Puts the counts first, then the differences, failures and records. Without a comparison the
// difference lines are left out altogether.
QStringList TyaArchiveCommands::Report(const TyaArchiveTestResult &result)
{
    QStringList lines;
    lines << QStringLiteral("Pages=%1").arg(result.Pages) << QStringLiteral("Records=%1").arg(result.Records.size());
    if (result.Compared) {
        const TyaFileDiff &diff = result.Difference;
        lines << QStringLiteral("AgainstSaved=%1 added, %2 removed, %3 changed")
                     .arg(diff.Added.size())
                     .arg(diff.Removed.size())
                     .arg(diff.Changed.size());
        for (const QString &record : diff.Added)
            lines << QStringLiteral("Added=") + record;
        for (const QString &record : diff.Removed)
            lines << QStringLiteral("Removed=") + record;
        // A changed record takes two lines, Changed= and To=. One added and two changed records
        // thus give six lines with the AgainstSaved summary.
        for (const auto &change : diff.Changed)
            lines << QStringLiteral("Changed=") + change.first << QStringLiteral("To=") + change.second;
    }
    for (const QString &failure : result.Failures)
        lines << QStringLiteral("Failed=") + failure;
    for (const QString &record : result.Records)
        lines << QStringLiteral("Record=") + record;
    return lines;
}

void TyaArchiveCommands::OnFinished(const TyaArchiveTestResult &result)
{
    QApplication::restoreOverrideCursor();
    FWindow->HtmlArea()->AppendOutput(Report(result));
    FWindow->HtmlArea()->OutputDone();
}

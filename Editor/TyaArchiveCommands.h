#pragma once
// The editor's commands on web archives (Rules menu): open a page of an
// archive (a list of its URLs to pick from) into the HTML text, and test
// the active rule on every page of the open archive, the records shown in
// the output with the difference against the rule as last saved. Lives on
// the window's thread, owned by the window.

#include "Editor/TyaArchiveRunner.h"

#include <QObject>

#include <memory>

class QAction;
class QMenuBar;
class TfrmEditorMain;

class TyaArchiveCommands : public QObject
{
    Q_OBJECT
public:
    // Puts its commands in the window's Rules menu, after Test Rule.
    explicit TyaArchiveCommands(TfrmEditorMain *window);

    QAction *OpenPage() const { return FOpenPage; }
    QAction *TestAllPages() const { return FTestAll; }
    TyaArchiveRunner *Runner() const { return FRunner; }

    // Opens an archive; false (with a message shown) when it cannot be read.
    bool OpenArchive(const QString &path);
    // Shows the archive's page at url in the HTML text; false when it has none.
    bool ShowPage(const QString &url);
    // "Test on All Pages" without asking: false when nothing runs.
    bool TestAll();

    // The output lines of a finished run: counts, the difference, the records.
    static QStringList Report(const TyaArchiveTestResult &result);

private:
    void ChooseAndShowPage();
    bool AskForArchive();
    void AddToMenu(QMenuBar *bar);
    void OnFinished(const TyaArchiveTestResult &result);

    TfrmEditorMain *FWindow;
    QAction *FOpenPage;
    QAction *FTestAll;
    TyaArchiveRunner *FRunner;
    std::shared_ptr<const TyaPageArchive> FArchive;
};

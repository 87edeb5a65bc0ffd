/*
 * Carries the open project from file to window and back, and runs the output folder commands. New
 * and OpenByName follow one path: take the lock of the new file, save the old project if the
 * settings allow it, empty the window with CloseProject, set the name, and let ReadProject fill
 * everything again. Two members tie the methods together: FLock holds the claim on the open file,
 * and FLoadFailed marks a file whose contents never reached the window, so that no save writes
 * over it unasked. The current rule file belongs to the run commands and is copied into the
 * project before SaveProject writes.
 */
#include "TyaFileCommands.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/TyaProjectAutoSave.h"
#include "Main/app/TyaProjectLock.h"
#include "Main/dialogs/yProjectDialogs.h"
#include "Main/forms/TfrmMain.h"
#include "Main/forms/TyaMainActions.h"
#include "Main/forms/TyaRunCommands.h"
#include "Main/models/TyaDownloadListModel.h"
#include "core/download/TyaDownloadController.h"
#include "core/schedule/TyaScheduleController.h"
#include "gui/TyaWaitCursor.h"
#include "gui/yInputQuery.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "shared/TyaSysSettings.h"
#include "shared/yAppPaths.h"
#include "shared/yDebugOutput.h"
#include "shared/yMoveToTrash.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

// The window's actions must be built and its file controller must exist before this runs: the
// connections below use the actions, ReopenMenu among them, and FAutoSave is given the controller
// itself.
TyaFileCommands::TyaFileCommands(TfrmMain *window) : FWindow(window)
{
    ChooseSaveFile = [window](const QString &current, const QString &title) {
        return ExecuteProjectSaveDialog(window, current, title);
    };
    ChooseOpenFile = [window](const QString &current) { return ExecuteProjectOpenDialog(window, current); };

    FAutoSave = std::make_unique<TyaProjectAutoSave>(*window->FileController());
    // The setting counts seconds, the auto-saver milliseconds: 60 becomes 60000. It is read once
    // here, so a later change of the setting has to be passed on through AutoSaver().
    FAutoSave->SetIntervalMs(yGetSysSettings()->AutoSaveInterval * 1000);
    // A callback and not a stored value, so that a change of AutoSaveFile or a failed load counts
    // from the next time it is asked.
    FAutoSave->MaySave = [this] { return yGetSysSettings()->AutoSaveFile && !FLoadFailed; };
    FAutoSave->BeforeSave = [this] { FWindow->FileController()->RuleFile = FWindow->Run().RuleFile(); };
    FAutoSave->Active = [this] { return FWindow->States() != TyaTaskStates(); };
    FAutoSave->OnError = [](const QString &error) { yOutputDebugString(QStringLiteral("Save Error:") + error); };

    TyaMainActions &a = window->Actions();
    connect(a.New, &QAction::triggered, this, &TyaFileCommands::New);
    connect(a.Open, &QAction::triggered, this, &TyaFileCommands::Open);
    connect(a.Save, &QAction::triggered, this, &TyaFileCommands::Save);
    connect(a.SaveAs, &QAction::triggered, this, &TyaFileCommands::SaveAs);
    // The path is copied out of the action before the open starts, because OpenByName ends in
    // BuildReopenMenu, which clears this menu and deletes its actions.
    connect(a.ReopenMenu, &QMenu::triggered, this, [this](QAction *action) { OpenByName(action->data().toString()); });
    connect(a.SetOutputFolder, &QAction::triggered, this, &TyaFileCommands::SetOutputFolder);
    connect(a.OpenFolder, &QAction::triggered, this, &TyaFileCommands::OpenFolder);
    connect(a.EmptyOutputFolder, &QAction::triggered, this, &TyaFileCommands::EmptyOutputFolder);
}

// -- reading and saving

void TyaFileCommands::ReadProject()
{
    TyaFileController *project = FWindow->FileController();
    // The earlier value is put back at the end instead of a plain false, so a caller that is
    // itself updating stays so.
    const bool updating = FWindow->Updating();
    FWindow->SetUpdating(true);
    // A project without a rule file keeps the current rule.
    project->RuleFile = FWindow->Run().RuleFile();
    FWindow->ClearDataTree();
    // At start-up the project may be open in another program (a runner):
    // it is then not read, and so never saved over.
    const QString file = QFileInfo(project->FileName()).absoluteFilePath();
    // New and OpenByName have already moved the lock of this file into FLock, so nothing is locked
    // twice. At start-up FLock is empty and the lock is taken here.
    bool locked = FLock && FLock->File() == file;
    if (!locked) {
        FLock.reset();
        locked = LockOrRefuse(file, FLock);
    }
    // Without the lock Read is not called at all. Either failure sets the flag, which sends Save
    // to SaveAs and stops AutoSave and SaveOnExit.
    FLoadFailed = !locked || !project->Read();
    if (!project->RuleFile.isEmpty())
        FWindow->Run().SetRuleFile(project->RuleFile);
    else
        FWindow->Run().CheckRuleMenuItem();
    FWindow->SetUpdating(updating);
    // The window is rebuilt after a failed read too. The modified mark is cleared after the
    // rebuilds, so that filling the lists does not count as an edit.
    FWindow->RebuildCategories();
    FWindow->RebuildDataTree();
    FWindow->ClearStartUrlsEdited();
    FWindow->SetProjectModified(false);
    FWindow->UpdateTitle();
    // A refused lock was already shown by LockOrRefuse; only a file that was locked but not
    // readable needs a message here.
    if (FLoadFailed && locked) {
        yOutputDebugString(QStringLiteral("Read Error:") + project->LastError);
        yNotice(FWindow, yLang("rsInvalidFileFormat", "Invalid file format!"), true);
    }
}

// Defined here and not in the header, where the auto-save and lock classes are only declared:
// unique_ptr needs the complete types to delete them.
TyaFileCommands::~TyaFileCommands() = default;

// Shows nothing on failure. The caller chooses: AutoSave and SaveOnExit only log the error, Save
// and SaveAs show it.
bool TyaFileCommands::SaveProject()
{
    // A save still being written in the background lands first.
    FAutoSave->Wait();
    TyaFileController *project = FWindow->FileController();
    project->RuleFile = FWindow->Run().RuleFile();
    const bool saved = project->Write();
    if (saved)
        FWindow->SetProjectModified(false);
    FWindow->UpdateTitle();
    return saved;
}

// Writes before it returns, unlike SaveAsItGoes, so New can empty the project right after it.
void TyaFileCommands::AutoSave()
{
    // A project that could not be read is never saved over without asking.
    if (!yGetSysSettings()->AutoSaveFile || FLoadFailed)
        return;
    if (!SaveProject())
        yOutputDebugString(QStringLiteral("Save Error:") + FWindow->FileController()->LastError);
}

void TyaFileCommands::SaveAsItGoes()
{
    // No test of the settings here: the rule is in the MaySave callback set by the constructor.
    FAutoSave->SaveNow();
}

void TyaFileCommands::SaveOnExit()
{
    if (FLoadFailed)
        return;
    if (!SaveProject())
        yOutputDebugString(QStringLiteral("Save Error:") + FWindow->FileController()->LastError);
}

void TyaFileCommands::ShowSaveError()
{
    const QString error = FWindow->FileController()->LastError;
    yOutputDebugString(QStringLiteral("Save Error:") + error);
    // A failed save is shown: the user would otherwise believe the job saved.
    yNotice(FWindow, yLang("rsErrorSaveFile", "Cannot save the file:") + QLatin1Char(' ') + FWindow->FileController()->FileName() +
                         QStringLiteral("\n") + error,
            true);
}

void TyaFileCommands::Save()
{
    // The file on disk is not this project's: it is kept, the project goes
    // under a new name.
    if (FLoadFailed) {
        SaveAs();
        return;
    }
    if (SaveProject())
        FLoadFailed = false;
    else
        ShowSaveError();
}

// Three outcomes: true with lock filled (newly taken), true with lock empty (this window holds the
// file already), false with lock empty (refused). Callers therefore move lock into FLock only when
// it is set; moving an empty one would drop the lock still in use.
bool TyaFileCommands::LockOrRefuse(const QString &fileName, std::unique_ptr<TyaProjectLock> &lock)
{
    lock.reset();
    // Compared as absolute paths, so a relative name and the full name of one file count as the
    // same.
    const QString file = QFileInfo(fileName).absoluteFilePath();
    if (FLock && FLock->File() == file)
        return true; // held already
    auto taken = std::make_unique<TyaProjectLock>();
    QString inUse;
    if (!taken->Lock(file, &inUse)) {
        yOutputDebugString(inUse);
        yNotice(FWindow, yLang("rsProjectInUse", "The project is open in another program:") + QStringLiteral("\n") + inUse,
                true);
        return false;
    }
    lock = std::move(taken);
    return true;
}

void TyaFileCommands::SaveAs()
{
    TyaFileController *project = FWindow->FileController();
    const QString name = ChooseSaveFile(project->FileName(), QString());
    if (name.isEmpty())
        return;
    // The new lock waits in a local variable: a refusal leaves the project with its old name and
    // old lock.
    std::unique_ptr<TyaProjectLock> lock;
    if (!LockOrRefuse(name, lock))
        return;
    if (lock)
        FLock = std::move(lock);
    // SaveProject writes to the controller's file name, so the name comes first. If the write
    // fails the new name stays and FLoadFailed keeps its value.
    project->SetFileName(name);
    if (SaveProject())
        FLoadFailed = false;
    else
        ShowSaveError();
    AddRecent(name);
}

// -- project life

void TyaFileCommands::CloseProject()
{
    // Downloads of the old list would go on writing files nobody shows.
    if (FWindow->States().testFlag(ytsDownloading))
        FWindow->Run().StopDownloads();
    const bool updating = FWindow->Updating();
    FWindow->SetUpdating(true);
    // The views are emptied before the controller behind them, so no row refers to an item that is
    // gone.
    FWindow->DownloadModel()->Clear();
    FWindow->ClearDataTree();
    FWindow->DownloadController()->Clear(true);
    TyaFileController *project = FWindow->FileController();
    project->Clear();
    project->Init();
    project->Groups().Clear();
    FWindow->RebuildCategories();
    TyaResultHandler &results = FWindow->Run().Results();
    // Found is read before Restart and written back after it, so the count outlives the change of
    // project.
    const int found = results.Found;
    results.Restart();
    results.Found = found;
    yGetScheduleController()->ClearItems();
    FWindow->SetUpdating(updating);
}

void TyaFileCommands::AddRecent(const QString &fileName)
{
    yGetSysSettings()->AddRecentFile(fileName);
    BuildReopenMenu();
}

void TyaFileCommands::New()
{
    const QString name = ChooseSaveFile(QString(), yLang("rsNewTRWFileTitle", "Create new data file"));
    if (name.isEmpty())
        return;
    std::unique_ptr<TyaProjectLock> lock;
    if (!LockOrRefuse(name, lock))
        return;
    // Saved only once the new name is granted, while FLock is still the old file's, and before
    // CloseProject throws the contents away.
    AutoSave();
    if (lock)
        FLock = std::move(lock);
    CloseProject();
    TyaFileController *project = FWindow->FileController();
    project->SetFileName(name);
    if (!project->New(!yGetSysSettings()->FixedOutputPath))
        ShowSaveError();
    ReadProject();
    AddRecent(name);
}

void TyaFileCommands::Open()
{
    OpenByName(ChooseOpenFile(FWindow->FileController()->FileName()));
}

void TyaFileCommands::OpenByName(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    TyaFileController *project = FWindow->FileController();
    // A file that would not load is refused before anything of the open
    // project changes.
    QString invalid;
    if (!TyaFileController::CheckFile(fileName, invalid)) {
        yOutputDebugString(QStringLiteral("Read Error:") + invalid);
        yNotice(FWindow, yLang("rsInvalidFileFormat", "Invalid file format!"), true);
        return;
    }
    std::unique_ptr<TyaProjectLock> lock;
    if (!LockOrRefuse(fileName, lock))
        return;
    // The open is given up only when a save was due and failed; the old project then keeps its
    // lock and the new one ends with this function. With AutoSaveFile off, or after a failed load,
    // SaveProject is not called and the open goes on.
    if (yGetSysSettings()->AutoSaveFile && !FLoadFailed && !SaveProject()) {
        yNotice(FWindow, yLang("rsErrorOpenFile", "Cannot open file, Error:").trimmed() + QLatin1Char(' ') + project->LastError, true);
    } else {
        if (lock)
            FLock = std::move(lock);
        CloseProject();
        project->SetFileName(fileName);
        ReadProject();
    }
    AddRecent(fileName);
}

void TyaFileCommands::BuildReopenMenu()
{
    QMenu *menu = FWindow->Actions().ReopenMenu;
    menu->clear();
    const QStringList files = yGetSysSettings()->RecentFiles;
    for (int i = 0; i < files.size(); ++i) {
        // The first entry reads "0 /data/a.trw". An & in a path is doubled, or the menu would take
        // it for an accelerator; the data keeps the path unchanged.
        QString caption = QString::number(i) + QLatin1Char(' ') + files[i];
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = menu->addAction(caption);
        action->setData(files[i]);
    }
    menu->setEnabled(!files.isEmpty() && !FWindow->States().testFlag(ytsParsing));
}

// -- the output folder

void TyaFileCommands::SetOutputFolder()
{
    TyaFileController *project = FWindow->FileController();
    QString folder = project->OutputPath;
    if (!yInputQuery(FWindow, FWindow->windowTitle(), yLang("rsInputOutputPath", "Input output folder"), folder))
        return;
    project->OutputPath = folder;
    FWindow->SetProjectModified(true);
    // A folder that cannot be made is said at once, not at the first download.
    FWindow->CheckOutputFolder(true);
}

void TyaFileCommands::OpenFolder()
{
    const QString folder = FWindow->OutputFolder();
    if (FWindow->CheckOutputFolder(true))
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Works on canonical paths, so a link to the home folder is judged by its target. A folder that
// does not exist has no such path and is refused.
bool TyaFileCommands::MayEmptyFolder(const QString &folder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        return false;
    auto isAtOrAbove = [&path](const QString &other) {
        const QString target = QFileInfo(other).canonicalFilePath();
        if (target.isEmpty())
            return false;
        // The added slash limits the match to whole folder names: "/srv/app" is above
        // "/srv/app/bin" but not above "/srv/app2".
        return target == path || target.startsWith(path == QLatin1String("/") ? path : path + QLatin1Char('/'));
    };
    if (path == QLatin1String("/") || isAtOrAbove(QDir::homePath()))
        return false;
    for (const QString &own : {yAppDir(), yConfigDir(), yUserDataDir(), yDataDir()})
        if (isAtOrAbove(own))
            return false;
    return true;
}

void TyaFileCommands::EmptyOutputFolder()
{
    const QString folder = QDir::cleanPath(FWindow->OutputFolder());
    if (!QFileInfo(folder).isDir())
        return;
    if (!MayEmptyFolder(folder)) {
        yNotice(FWindow, yLang("rsRefuseClearOutputPath", "This folder is not emptied:") + QLatin1Char(' ') + folder, true);
        return;
    }
    if (!yConfirm(FWindow, yLang("rsAskForClearOutputPath", "Confirm to empty the folder?") + QStringLiteral("\n") + folder,
                  true, FWindow->windowTitle()))
        return;
    TyaWaitCursor wait;
    QStringList failed;
    const QDir dir(folder);
    // Lists the top level only: a subfolder goes to the trash as one entry, and the output folder
    // itself stays. Hidden files are included.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!yMoveToTrash(entry.absoluteFilePath()))
            failed << entry.fileName();
    // At most 20 names are shown, so 25 failures list the first 20.
    if (!failed.isEmpty())
        yNotice(FWindow, yLang("rsNotMovedToTrash", "These could not be moved to the trash:") + QStringLiteral("\n") +
                             failed.mid(0, 20).join(QLatin1Char('\n')),
                true);
}

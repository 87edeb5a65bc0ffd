#pragma once
// The life of the open project: reading it (at first show, after New and
// Open), saving it (by the user, automatically, at exit), New, Open,
// Reopen, Save, Save As, and the output folder commands (Set Output
// Folder, Open Folder, Empty Output Folder).

#include <QObject>

#include <functional>
#include <memory>

class TfrmMain;
class TyaProjectAutoSave;
class TyaProjectLock;

class TyaFileCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaFileCommands(TfrmMain *window);
    ~TyaFileCommands() override;

    // Reads the project named by the project controller into the window.
    void ReadProject();
    // Writes the project; false (with the reason in the project's
    // LastError) on failure.
    bool SaveProject();
    // Saves when AutoSaveFile is on and the project was read without error.
    void AutoSave();
    // The same in the background (a step's end): the window goes on while
    // the file is written.
    void SaveAsItGoes();
    // Saves the running project every AutoSaveInterval seconds while it
    // changes, under the same rule as AutoSave.
    TyaProjectAutoSave &AutoSaver() const { return *FAutoSave; }
    // The save at exit, whatever AutoSaveFile says, but never over a
    // project that could not be read.
    void SaveOnExit();
    // Whether the open project failed to load.
    bool LoadFailed() const { return FLoadFailed; }

    void New();
    void Open();
    // Opens a project file by name (Open, Reopen); a missing file does nothing.
    void OpenByName(const QString &fileName);
    void Save();
    void SaveAs();
    void BuildReopenMenu();

    void SetOutputFolder();
    void OpenFolder();
    void EmptyOutputFolder();
    // Whether a folder may be emptied: never the program's folder or one
    // above it, the home folder or one above it, or "/".
    static bool MayEmptyFolder(const QString &folder);

    // The file dialogs (tests answer them directly): the chosen path or "".
    std::function<QString(const QString &current, const QString &title)> ChooseSaveFile;
    std::function<QString(const QString &current)> ChooseOpenFile;

private:
    // Empties the window and the controllers before another project.
    void CloseProject();
    void AddRecent(const QString &fileName);
    // Takes the lock of fileName into lock (none when it is held already
    // by this window); false, with the holder shown, when another program
    // has the project open.
    bool LockOrRefuse(const QString &fileName, std::unique_ptr<TyaProjectLock> &lock);
    void ShowSaveError();

    TfrmMain *FWindow;
    bool FLoadFailed = false;
    std::unique_ptr<TyaProjectAutoSave> FAutoSave;
    // Of the project open; kept while it is open.
    std::unique_ptr<TyaProjectLock> FLock;
};

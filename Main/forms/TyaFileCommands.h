#pragma once
// The life of the open project: reading it (at first show, after New and
// Open), saving it (by the user, automatically, at exit), New, Open,
// Reopen, Save As, the output folder commands, and the project dialogs.

#include <QObject>

class TfrmMain;

class TyaFileCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaFileCommands(TfrmMain *window);

    // Reads the project named by the project controller into the window.
    void ReadProject();
    // Writes the project; false (with the reason in LastError) on failure.
    bool SaveProject();
    // Saves when AutoSaveFile is on and the project was read without error.
    void AutoSave();
    // The save at exit, whatever AutoSaveFile says, but never over a
    // project that could not be read.
    void SaveOnExit();
    // Whether the open project failed to load.
    bool LoadFailed() const { return FLoadFailed; }

    void BuildReopenMenu();
    // The update notice, when a newer version is known.
    void CheckForUpdate();

private:
    TfrmMain *FWindow;
    bool FLoadFailed = false;
};

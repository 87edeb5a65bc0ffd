#pragma once
// Saves a running project as it goes: at once when asked (a step's end)
// and on a timer (every AutoSaveInterval seconds, 30 by default) while
// anything of it changes. The project is copied on the controlling thread
// (TyaFileController::Snapshot, a few milliseconds for a big one) and
// encoded and written through the safe write (yWriteFileAtomic) on a thread
// of its own, so a project of 100 000 items does not hold up the window.
// One save at a time: a save asked for meanwhile follows the one in flight
// with what the project holds then.
//
// Used by the main window and trawlex-run; lives on the controlling thread,
// owned by whoever owns the project, and outlives no save it started (the
// destructor waits for it).

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <mutex>
#include <thread>

class TyaFileController;

class TyaProjectAutoSave : public QObject
{
public:
    explicit TyaProjectAutoSave(TyaFileController &project);
    ~TyaProjectAutoSave() override;

    // Whether a save may happen now (the owner's rule: auto save on, the
    // project was read without error); none: always.
    std::function<bool()> MaySave;
    // Just before each copy is taken (the owner puts its current settings
    // into the project).
    std::function<void()> BeforeSave;
    // While true the project counts as changing (a parse or downloads run).
    std::function<bool()> Active;
    // A save that failed, with the reason (on the controlling thread).
    std::function<void(const QString &error)> OnError;
    // A save that reached the disk (on the controlling thread), the copy
    // taken after the BeforeSave before it.
    std::function<void()> OnSaved;

    void SetIntervalMs(int ms);
    int IntervalMs() const { return FTimer.interval(); }
    // Something of the project changed: the next tick saves.
    void Changed() { FChanged = true; }
    // Saves now, in the background (when MaySave allows).
    void SaveNow();
    // Waits until no save is in flight: before the owner writes the file
    // itself, so an older copy never lands after its newer one.
    void Wait();
    bool Busy() const { return FWriter.joinable(); }
    // Saves that reached the disk (for tests and the benchmark).
    int Saved() const { return FSaved; }

private:
    void Tick();
    void Begin();
    void Finished(quint64 generation);
    void Collect();

    TyaFileController &FProject;
    QTimer FTimer;
    bool FChanged = false;
    bool FAgain = false;
    int FSaved = 0;
    quint64 FGeneration = 0;
    std::thread FWriter;
    std::mutex FLock;
    bool FWriteOk = true; // guarded by FLock
    QString FWriteError;  // guarded by FLock
};

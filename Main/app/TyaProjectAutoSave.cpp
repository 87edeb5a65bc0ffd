/*
 * Copies the project on the controlling thread and leaves encoding and writing to a std::thread.
 * The timer or SaveNow leads to Begin, which starts the writer; the writer queues Finished, which
 * joins it through Collect and saves again if asked meanwhile. A joinable FWriter marks a save as
 * in flight until Collect, even when the disk work is done.
 */
#include "Main/app/TyaProjectAutoSave.h"

#include "Main/app/TyaFileController.h"
#include "Main/app/TyaProjectSnapshot.h"
#include "shared/yAtomicFile.h"

#include <QMetaObject>

#include <memory>

TyaProjectAutoSave::TyaProjectAutoSave(TyaFileController &project) : FProject(project)
{
    FTimer.setInterval(30000);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FTimer.start();
}

TyaProjectAutoSave::~TyaProjectAutoSave()
{
    FTimer.stop();
    if (FWriter.joinable())
        FWriter.join();
}

void TyaProjectAutoSave::SetIntervalMs(int ms)
{
    if (ms <= 0) {
        FTimer.stop();
        return;
    }
    FTimer.start(ms);
}

void TyaProjectAutoSave::Tick()
{
    if (!FChanged && !(Active && Active()))
        return;
    SaveNow();
}

void TyaProjectAutoSave::SaveNow()
{
    if (MaySave && !MaySave())
        return;
    if (FWriter.joinable()) {
        FAgain = true;
        return;
    }
    Begin();
}

void TyaProjectAutoSave::Begin()
{
    // Cleared before the copy is taken, so a change made during the write sets it again and the
    // next tick saves it.
    FChanged = false;
    FAgain = false;
    if (BeforeSave)
        BeforeSave();
    const QString file = FProject.FileName();
    if (file.isEmpty())
        return;
    auto snapshot = std::make_shared<TyaProjectSnapshot>(FProject.Snapshot(false));
    if (!TyaFileController::IsXmlFile(file))
        FProject.FileVer = 2.0;
    // If Wait collects save 1 and save 2 then starts, the queued Finished(1) sees generation 2 and
    // returns instead of blocking on the new writer.
    const quint64 generation = ++FGeneration;
    FWriter = std::thread([this, file, snapshot, generation] {
        QString error;
        yRemoveAtomicLeftovers(file);
        const bool ok = yWriteFileAtomic(file, TyaFileController::Encode(file, *snapshot), &error, TyaFileAccess::OwnerOnly);
        {
            std::lock_guard lock(FLock);
            FWriteOk = ok;
            FWriteError = error;
        }
        // Dropped by Qt when this object is gone; the destructor joins first.
        QMetaObject::invokeMethod(this, [this, generation] { Finished(generation); }, Qt::QueuedConnection);
    });
}

void TyaProjectAutoSave::Collect()
{
    // Must come before the next Begin, since assigning to a joinable std::thread terminates the
    // program.
    FWriter.join();
    bool ok;
    QString error;
    {
        std::lock_guard lock(FLock);
        ok = FWriteOk;
        error = FWriteError;
    }
    if (ok) {
        ++FSaved;
        if (OnSaved)
            OnSaved();
    } else if (OnError) {
        OnError(error);
    }
}

void TyaProjectAutoSave::Finished(quint64 generation)
{
    // Wait() collected this save already (and another may run now).
    if (generation != FGeneration || !FWriter.joinable())
        return;
    Collect();
    if (FAgain)
        SaveNow();
}

void TyaProjectAutoSave::Wait()
{
    if (!FWriter.joinable())
        return;
    Collect();
    // The owner saves now itself: what was asked for meanwhile is in it.
    FAgain = false;
}

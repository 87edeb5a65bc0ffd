#pragma once
// Keeps a project for one program at a time: an advisory lock (flock) on
// "<project>.lock" beside the project file, which holds the process id and
// name of the holder. A second runner or window on the same project is
// refused with the holder named, instead of both writing every result.
//
// One object per window or runner, for the project it has open; on the
// controlling thread. The lock goes with the object (or with the process:
// a killed holder leaves no lock behind, only the file, which the next one
// takes over).

#include <QString>

class TyaProjectLock
{
public:
    TyaProjectLock() = default;
    ~TyaProjectLock();
    TyaProjectLock(const TyaProjectLock &) = delete;
    TyaProjectLock &operator=(const TyaProjectLock &) = delete;

    // Takes the lock of projectFile, then lets go of the one held before
    // (the same file: nothing to do). False when another process (or
    // another object) holds it: error names the holder, the lock held
    // before stays. A lock file that cannot be made (a folder not
    // writable) is no refusal: the project is then used unlocked.
    bool Lock(const QString &projectFile, QString *error = nullptr);
    void Unlock();
    const QString &File() const { return FFile; }

    static QString LockFileOf(const QString &projectFile);

private:
    int FFd = -1;
    QString FFile;
    QString FLockFile;
};

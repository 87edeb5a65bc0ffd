#pragma once
// Puts a complete new tree of files into place over a folder so that a
// failure, or a process that dies half-way, never leaves a mix of old and
// new files behind:
//  - the new files wait, complete, in "new/" of a private work folder on the
//    same file system as the target folder;
//  - each old file is moved aside into "old/" of the work folder before its
//    new file is renamed in, and every step is written to a journal first;
//  - the result is checked (kind, size and SHA-256 of every file); only then
//    are the old files dropped;
//  - any failure moves the old files back. Recover() does the same for a
//    work folder left behind by a process that ended half-way.
// Files of the target folder that the new tree does not hold stay as they are.
// Runs on any thread; one object per replacement.

#include <QByteArray>
#include <QHash>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TyaStagedReplace
{
public:
    // Makes a fresh private work folder (owner-only, random name starting
    // with prefix) inside targetRoot and locks it against recovery by others.
    TyaStagedReplace(const QString &targetRoot, const QString &prefix);
    ~TyaStagedReplace();
    TyaStagedReplace(const TyaStagedReplace &) = delete;
    TyaStagedReplace &operator=(const TyaStagedReplace &) = delete;

    bool IsValid() const { return FValid; }
    QString WorkDir() const;   // with a trailing "/"
    QString NewDir() const;    // WorkDir() + "new/": fill it before Apply
    QString TargetRoot() const { return FTargetRoot; }

    // Moves the tree of NewDir() into the target folder. False with Error()
    // set after the old state has been restored.
    bool Apply();
    QString Error() const { return FError; }
    // Relative paths placed by the last successful Apply, in order.
    QStringList Placed() const { return FPlaced; }

    // Test hook: called after each file is renamed into place; answering
    // false ends Apply at once as if the process had died there (nothing is
    // restored, the journal stays for Recover).
    std::function<bool(const QString &relativePath)> FAfterPlace;

    // Removes every work folder below targetRoot whose name starts with
    // prefix and that no living process holds, after undoing what an
    // unfinished replacement had changed. Answers how many had changed
    // something (a folder left before the first step counts not).
    static int RecoverAll(const QString &targetRoot, const QString &prefix);
    // The same for one work folder (not locked by the caller); true when
    // old files were put back.
    static bool Recover(const QString &targetRoot, const QString &workDir);

private:
    struct Step {
        char kind;      // 'D' folder made, 'B' old moved aside, 'N' new renamed in
        QString path;
    };
    bool Journal(char kind, const QString &path);
    bool Fail(const QString &detail);
    void Rollback();
    bool Verify(const QHash<QString, QByteArray> &hashes, const QHash<QString, QString> &links);

    QString FTargetRoot;
    std::unique_ptr<QTemporaryDir> FWork;
    std::unique_ptr<QLockFile> FLock;
    bool FValid = false;
    QString FError;
    QList<Step> FSteps;
    QStringList FPlaced;
    int FJournalFd = -1;
};

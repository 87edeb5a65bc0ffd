/*
 * Replaces files below a target folder through renames that can be undone. New content waits in
 * new/ of a work folder inside the target root, which keeps the renames on one file system as long
 * as no other is mounted below. Apply journals each step before taking it, moves old files to old/
 * and new ones into place, then verifies the result. After a failed step Rollback undoes the steps
 * kept in memory; after a dead process Recover reads the same steps from the journal, and both use
 * undoSteps. A lock file in the work folder tells RecoverAll whether a living process still owns
 * it.
 */
#include "companions/TyaStagedReplace.h"

#include "companions/yCompanionText.h"
#include "companions/yFileHash.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Recovery looks for these names in folders left by an earlier run, so renaming them would leave
// such folders unread.
const QString kJournal = QStringLiteral("journal");
const QString kLock = QStringLiteral("lock");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Uses lstat, so a link is described itself and a dangling one still counts as present.
bool lexists(const QString &path, struct stat *info = nullptr)
{
    struct stat local;
    return ::lstat(native(path).constData(), info ? info : &local) == 0;
}

// Reads errno, so it has to be called before anything else can change it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool renamePath(const QString &from, const QString &to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

// readlink adds no terminator, so the buffer is cut to the n bytes it reported. A failure gives an
// empty string.
QString readLink(const QString &path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(native(path).constData(), buffer.data(), size_t(buffer.size()));
    return n < 0 ? QString() : QFile::decodeName(buffer.left(n));
}

// "a/b/c" gives "a/b"; a name without a slash gives an empty string.
QString parentOf(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

struct JournalStep {
    char kind;
    QString path;
};

// Reverses the steps of a replacement that did not finish, newest first.
// 'N': the new file is in place when it has left new/ -> take it out.
// 'B': the old file waits in old/ -> put it back. 'D': a folder we made -> remove it when empty.
void undoSteps(const QString &root, const QString &work, const QList<JournalStep> &steps)
{
    // Backwards, so that a new file is out before the old one returns, and a folder is emptied
    // before its removal is tried. A step is recorded before it is taken, so the last one may
    // never have happened; each case therefore asks the disk first or does something harmless.
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        const QString target = root + it->path;
        switch (it->kind) {
        case 'N':
            // A file still in new/ was never moved, so whatever is at the target is not the new
            // file and stays.
            if (!lexists(work + QStringLiteral("new/") + it->path) && lexists(target))
                ::unlink(native(target).constData());
            break;
        case 'B':
            // Nothing in old/ means the old file never left its place.
            if (lexists(work + QStringLiteral("old/") + it->path)) {
                if (lexists(target))
                    ::unlink(native(target).constData());
                renamePath(work + QStringLiteral("old/") + it->path, target);
            }
            break;
        // rmdir fails on a folder that is not empty, so content put there by others survives.
        case 'D':
            ::rmdir(native(target).constData());
            break;
        default:
            break;
        }
    }
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

TyaStagedReplace::TyaStagedReplace(const QString &targetRoot, const QString &prefix)
    : FTargetRoot(withSlash(QDir(targetRoot).absolutePath()))
{
    FWork = std::make_unique<QTemporaryDir>(FTargetRoot + prefix + QStringLiteral("XXXXXX"));
    if (!FWork->isValid())
        return;
    FLock = std::make_unique<QLockFile>(WorkDir() + kLock);
    // With 0 a lock never goes stale by age, however long a replacement takes; the lock of a
    // process that has died can still be taken over.
    FLock->setStaleLockTime(0);
    // Set last: the object is valid only with the lock held and both subfolders made. Apply
    // refuses to start otherwise.
    FValid = FLock->tryLock(0) && QDir().mkdir(NewDir()) && QDir().mkdir(WorkDir() + QStringLiteral("old"));
}

TyaStagedReplace::~TyaStagedReplace()
{
    if (FJournalFd >= 0)
        ::close(FJournalFd);
    if (FLock)
        FLock->unlock();
    // The lock goes before the work folder, because the lock file lies inside the folder that
    // FWork removes.
    FLock.reset();
    FWork.reset();
}

QString TyaStagedReplace::WorkDir() const
{
    return FWork ? withSlash(FWork->path()) : QString();
}

QString TyaStagedReplace::NewDir() const
{
    return WorkDir() + QStringLiteral("new/");
}

// Appends one line per step, opening the file at the first one. A 'B' step for "a b/c" is written
// as "B a%20b/c"; the encoding also keeps a line break in a name from splitting the line. False
// means the step must not be taken.
bool TyaStagedReplace::Journal(char kind, const QString &path)
{
    if (FJournalFd < 0) {
        FJournalFd = ::open(native(WorkDir() + kJournal).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (FJournalFd < 0)
            return false;
    }
    QByteArray line(1, kind);
    line += ' ';
    line += QUrl::toPercentEncoding(path, "/");
    line += '\n';
    if (::write(FJournalFd, line.constData(), size_t(line.size())) != line.size())
        return false;
    // The step is on disk before it is taken.
    if (::fsync(FJournalFd) != 0)
        return false;
    // 'C' marks the end of a replacement and is nothing to undo, so it stays out of FSteps.
    if (kind != 'C')
        FSteps.append({kind, path});
    return true;
}

// Rolls back, sets the message and answers false, so callers can return it directly. Apply may
// pass FError itself as detail, so neither Rollback nor this method may clear FError before the
// text is built.
bool TyaStagedReplace::Fail(const QString &detail)
{
    Rollback();
    FError = yLanguageFormat(QStringLiteral("rsReplaceFailed"),
                             QStringLiteral("Replacing the files failed: %s. The previous files were restored."),
                             {detail});
    return false;
}

// With no steps recorded this changes nothing on disk, so Fail can also be used before the first
// change.
void TyaStagedReplace::Rollback()
{
    QList<JournalStep> steps;
    for (const Step &step : FSteps)
        steps.append({step.kind, step.path});
    undoSteps(FTargetRoot, WorkDir(), steps);
    FSteps.clear();
    FPlaced.clear();
}

// Runs in phases: list new/, check and hash, make folders, swap files, verify. The target is
// untouched until the folder phase, so a conflict found earlier needs no undoing.
bool TyaStagedReplace::Apply()
{
    FError.clear();
    FPlaced.clear();
    if (!FValid)
        return Fail(FTargetRoot);
    const QString newDir = NewDir();
    QStringList folders;
    QStringList files;   // regular files and links
    QStringList links;
    QDirIterator it(newDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(newDir.size());
        struct stat info;
        if (!lexists(path, &info))
            continue;
        // The entry was read with lstat, so a link to a folder counts as a file here and is moved
        // as a link.
        if (S_ISDIR(info.st_mode)) {
            folders.append(relative);
        } else {
            files.append(relative);
            if (S_ISLNK(info.st_mode))
                links.append(relative);
        }
    }
    // Sorting puts "a" before "a/b", so a parent folder exists before mkdir reaches its child.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());

    // Checks that need no change yet: a folder cannot take a file's place
    // and a file cannot take a folder's.
    for (const QString &folder : folders) {
        struct stat info;
        // stat follows links, so a link to a folder is accepted where a folder is needed.
        if (::stat(native(FTargetRoot + folder).constData(), &info) == 0 && !S_ISDIR(info.st_mode))
            return Fail(FTargetRoot + folder);
    }
    // Taken from new/ before anything moves, so Verify can compare what arrived with what was
    // staged.
    QHash<QString, QByteArray> hashes;
    QHash<QString, QString> linkTargets;
    for (const QString &link : links)
        linkTargets.insert(link, readLink(newDir + link));
    for (const QString &file : files) {
        struct stat old;
        const QString target = FTargetRoot + file;
        if (lexists(target, &old)) {
            if (S_ISDIR(old.st_mode))
                return Fail(target);
            // A program stays runnable even when the archive kept no modes.
            struct stat fresh;
            // Applies only when the new file has no execute bit at all: an old 0755 and a new 0644
            // give 0644 | 0111 = 0755. The mode is changed in new/, before the file moves.
            if (S_ISREG(old.st_mode) && ::lstat(native(newDir + file).constData(), &fresh) == 0
                && S_ISREG(fresh.st_mode) && (fresh.st_mode & 0111) == 0 && (old.st_mode & 0111) != 0)
                ::chmod(native(newDir + file).constData(), (fresh.st_mode & 07777) | (old.st_mode & 0111));
        }
        if (!links.contains(file)) {
            const QByteArray hash = ySha256OfFile(newDir + file);
            if (hash.isEmpty())
                return Fail(newDir + file);
            hashes.insert(file, hash);
        }
    }

    for (const QString &folder : folders) {
        const QString target = FTargetRoot + folder;
        // A folder that was already there gets no 'D' step, so undoing will not try to remove it.
        if (lexists(target))
            continue;
        if (!Journal('D', folder))
            return Fail(WorkDir() + kJournal);
        if (::mkdir(native(target).constData(), 0755) != 0)
            return Fail(target + QStringLiteral(": ") + systemError());
    }
    const QString oldDir = WorkDir() + QStringLiteral("old/");
    for (const QString &file : files) {
        const QString target = FTargetRoot + file;
        // For an existing "bin/x" the journal gets "B bin/x", the old file moves to old/bin/x,
        // then "N bin/x" is written and new/bin/x moves in. Between the two renames the target is
        // missing; the 'B' step is what brings it back after a stop there.
        if (lexists(target)) {
            if (!QDir().mkpath(oldDir + parentOf(file)))
                return Fail(oldDir + parentOf(file));
            if (!Journal('B', file))
                return Fail(WorkDir() + kJournal);
            if (!renamePath(target, oldDir + file))
                return Fail(target + QStringLiteral(": ") + systemError());
        }
        if (!Journal('N', file))
            return Fail(WorkDir() + kJournal);
        if (!renamePath(newDir + file, target))
            return Fail(target + QStringLiteral(": ") + systemError());
        FPlaced.append(file);
        if (FAfterPlace && !FAfterPlace(file)) {
            // Ends here as a process that died would: the journal and the
            // work folder stay for Recover.
            ::close(FJournalFd);
            FJournalFd = -1;
            // Otherwise the destructor would delete the journal and old/, which Recover needs. The
            // lock is released as well, so that RecoverAll can take it.
            FWork->setAutoRemove(false);
            FLock->unlock();
            FError = file;
            return false;
        }
    }
    if (!Verify(hashes, linkTargets))
        return Fail(FError);
    // Once this mark is in the journal, Recover only deletes the work folder. Clearing FSteps does
    // the same for a later Rollback in this process.
    Journal('C', QString());
    FSteps.clear();
    // The old files go with the work folder.
    return true;
}

// Compares each placed file with what was noted before the move: a link by its target text, a
// regular file by its hash. At the first difference FError names the path, which Apply hands to
// Fail.
bool TyaStagedReplace::Verify(const QHash<QString, QByteArray> &hashes, const QHash<QString, QString> &links)
{
    for (const QString &file : FPlaced) {
        const QString target = FTargetRoot + file;
        struct stat info;
        if (!lexists(target, &info)) {
            FError = target;
            return false;
        }
        if (links.contains(file)) {
            if (!S_ISLNK(info.st_mode) || readLink(target) != links.value(file)) {
                FError = target;
                return false;
            }
            continue;
        }
        if (!S_ISREG(info.st_mode) || ySha256OfFile(target) != hashes.value(file)) {
            FError = target;
            return false;
        }
    }
    return true;
}

// Does not look at the lock, so the caller must know that no process still works in workDir. The
// folder is removed in every case; true means that steps were undone first.
bool TyaStagedReplace::Recover(const QString &targetRoot, const QString &workDir)
{
    const QString root = withSlash(QDir(targetRoot).absolutePath());
    const QString work = withSlash(QDir(workDir).absolutePath());
    QFile journal(work + kJournal);
    QList<JournalStep> steps;
    bool finished = false;
    if (journal.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : journal.readAll().split('\n')) {
            if (raw.size() < 1)
                continue;
            const char kind = raw[0];
            // The end mark is written as "C " without a path, two bytes long, so it has to be seen
            // before the length check below.
            if (kind == 'C') {
                finished = true;
                continue;
            }
            // Passes over lines too short to hold a path, such as one cut off while it was being
            // written.
            if (raw.size() < 3 || raw[1] != ' ')
                continue;
            const QString path = QUrl::fromPercentEncoding(raw.mid(2));
            // A journal is ours, but a damaged one must not steer a rename outside.
            if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                continue;
            steps.append({kind, path});
        }
        journal.close();
    }
    const bool undone = !finished && !steps.isEmpty();
    if (undone)
        undoSteps(root, work, steps);
    QDir(work).removeRecursively();
    return undone;
}

// Needs the prefix that the work folders were created with. Counts only folders whose steps were
// undone, not those merely cleared away.
int TyaStagedReplace::RecoverAll(const QString &targetRoot, const QString &prefix)
{
    const QDir root(targetRoot);
    int handled = 0;
    const QStringList names = root.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString work = root.absoluteFilePath(name) + QLatin1Char('/');
        QLockFile lock(work + kLock);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;  // a living process works there
        // Released before Recover, which deletes the folder the lock file lies in.
        lock.unlock();
        if (Recover(targetRoot, work))
            ++handled;
    }
    return handled;
}

/*
 * Answers where each kind of file lives, from the executable's folder, the install folders set at
 * build time and the user's XDG folders. Each public function first asks yAppLayout: portable
 * leads to one folder, while installed splits into user folders and folders below the prefix. The
 * override and the forced test layout are shared state behind one lock and are looked up on each
 * call. The executable's path, the detected layout and the install prefix are worked out once and
 * then kept.
 */
#include "shared/yAppPaths.h"

#include "shared/yPathCase.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <optional>

#ifndef TRAWLEX_INSTALL_PREFIX
// Used when the build defines no install folders. The folders below are compared with this prefix
// as text, so those meant to move with an installed copy must begin with it.
#define TRAWLEX_INSTALL_PREFIX "/usr/local"
#endif
#ifndef TRAWLEX_INSTALL_BINDIR
#define TRAWLEX_INSTALL_BINDIR "/usr/local/bin"
#endif
#ifndef TRAWLEX_INSTALL_DATADIR
#define TRAWLEX_INSTALL_DATADIR "/usr/local/share"
#endif
#ifndef TRAWLEX_INSTALL_LIBDIR
#define TRAWLEX_INSTALL_LIBDIR "/usr/local/lib"
#endif
#ifndef TRAWLEX_INSTALL_LIBEXECDIR
#define TRAWLEX_INSTALL_LIBEXECDIR "/usr/local/libexec"
#endif

namespace {
// Guards the four variables below. It is not recursive, so code here copies what it needs and
// releases the lock before calling another function that takes it.
QMutex stateLock;
QString overrideDir;
// Empty means that the detected layout counts.
std::optional<TyaAppLayout> forcedLayout;
QString forcedInstallRoot;
QStringList createdDirs;

// The kernel's link to the running executable, which does not depend on the current folder or on
// how the program was started.
QString exeFromProc()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString exeDir()
{
    static const QString dir = yDirWithSlash(QFileInfo(yAppExeFile()).absolutePath());
    return dir;
}

// Both conditions are needed because the portable layout writes beside the executable. A marker in
// a read-only folder therefore gives the installed layout.
TyaAppLayout detectLayout()
{
    const QString dir = exeDir();
    const bool marked = QFileInfo(dir + QLatin1String(kPortableMarker)).isFile();
    return marked && QFileInfo(dir).isWritable() ? TyaAppLayout::yalPortable : TyaAppLayout::yalInstalled;
}

QString overridden()
{
    QMutexLocker lock(&stateLock);
    return overrideDir;
}

// The portable layout's single folder: the override or the executable's.
QString portableDir()
{
    const QString dir = overridden();
    return dir.isEmpty() ? exeDir() : dir;
}

// A folder the program writes to exists before anyone opens a file in it.
QString created(const QString &dir)
{
    QMutexLocker lock(&stateLock);
    if (!createdDirs.contains(dir)) {
        QDir().mkpath(dir);
        createdDirs << dir;
    }
    return dir;
}

// Only builds the path, such as /home/u/.config/trawlex/; making the folder is left to created.
QString xdgFolder(QStandardPaths::StandardLocation location)
{
    return yDirWithSlash(QStandardPaths::writableLocation(location)) + QStringLiteral("trawlex/");
}

QString builtPrefix()
{
    return yDirWithSlash(QString::fromUtf8(TRAWLEX_INSTALL_PREFIX));
}

// A folder of the prefix relative to it ("lib/x86_64-linux-gnu/"), or empty
// when it lies elsewhere.
QString belowPrefix(const char *base)
{
    // Both sides end in a slash before they are compared, so /usr/local2/lib does not count as
    // below /usr/local, while /usr/local/lib gives "lib/".
    const QString dir = yDirWithSlash(QString::fromUtf8(base));
    return dir.startsWith(builtPrefix()) ? dir.mid(builtPrefix().size()) : QString();
}

// The prefix a copy was installed to: the built one, or the one its
// executable lies in when it was installed elsewhere (cmake --install
// --prefix), found from bin/ or libexec/trawlex/.
QString installedPrefix()
{
    static const QString prefix = [] {
        const QString dir = exeDir();
        for (const QString &tail : {belowPrefix(TRAWLEX_INSTALL_BINDIR),
                                    belowPrefix(TRAWLEX_INSTALL_LIBEXECDIR) + QStringLiteral("trawlex/")}) {
            // An executable in /opt/tx/bin/ matches the tail "bin/", and cutting those 4
            // characters leaves /opt/tx/. The slash put in front demands a whole folder name, so
            // /opt/sbin/ does not match. The size check passes over an empty tail, which means the
            // folder lies outside the prefix.
            if (tail.size() > 1 && dir.endsWith(QLatin1Char('/') + tail))
                return dir.chopped(tail.size());
        }
        return builtPrefix();
    }();
    return prefix;
}

// A folder of the installed layout: kind is "bin", "share", "lib" or
// "libexec", base the built prefix's folder of that kind.
QString installedDir(const char *kind, const char *base, const char *sub)
{
    QString root;
    {
        QMutexLocker lock(&stateLock);
        root = forcedInstallRoot;
    }
    // A test root takes the plain kind and ignores base: /tmp/r/ with "lib" and "trawlex/" gives
    // /tmp/r/lib/trawlex/.
    if (!root.isEmpty())
        return yDirWithSlash(root + QString::fromUtf8(kind)) + QString::fromUtf8(sub);
    const QString relative = belowPrefix(base);
    // A base outside the prefix is used exactly as built. One below it follows the copy: with
    // prefix /usr and base /usr/lib/x86_64-linux-gnu, a program in /opt/tx/bin/ looks in
    // /opt/tx/lib/x86_64-linux-gnu/.
    const QString dir = relative.isEmpty() ? yDirWithSlash(QString::fromUtf8(base)) : installedPrefix() + relative;
    return dir + QString::fromUtf8(sub);
}
} // namespace

QString yDirWithSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString yAppExeFile()
{
    static const QString exe = exeFromProc();
    return exe;
}

// The forced layout is checked before the kept one, so a test can switch at any time. Detection
// runs on the first unforced call, and a marker added or removed later has no effect.
TyaAppLayout yAppLayout()
{
    {
        QMutexLocker lock(&stateLock);
        if (forcedLayout)
            return *forcedLayout;
    }
    static const TyaAppLayout layout = detectLayout();
    return layout;
}

bool yIsInstalledLayout()
{
    return yAppLayout() == TyaAppLayout::yalInstalled;
}

QString yAppDir()
{
    return yIsInstalledLayout() ? yConfigDir() : portableDir();
}

void ySetAppDir(const QString &dir)
{
    QMutexLocker lock(&stateLock);
    // Made absolute now, so that a later change of the current folder does not move it. The empty
    // case is tested first because QDir would turn it into the current folder.
    overrideDir = dir.isEmpty() ? QString() : yDirWithSlash(QDir(dir).absolutePath());
}

QString yConfigDir()
{
    if (!yIsInstalledLayout())
        return portableDir();
    const QString dir = overridden();
    // An override is returned as it is, without being created; only the XDG folder is made here.
    return dir.isEmpty() ? created(xdgFolder(QStandardPaths::GenericConfigLocation)) : dir;
}

QString yUserDataDir()
{
    if (!yIsInstalledLayout())
        return portableDir();
    const QString dir = overridden();
    return dir.isEmpty() ? created(xdgFolder(QStandardPaths::GenericDataLocation)) : dir;
}

QString yDataDir()
{
    if (!yIsInstalledLayout())
        return portableDir();
    return installedDir("share", TRAWLEX_INSTALL_DATADIR, "trawlex/");
}

QString yOutputBaseDir()
{
    if (!yIsInstalledLayout())
        return portableDir();
    const QString dir = overridden();
    if (!dir.isEmpty())
        return dir;
    // The download subfolder is not created here, unlike the config and data folders.
    return yDirWithSlash(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)) + QStringLiteral("Trawlex/");
}

QString yUserRulesDir()
{
    return yUserDataDir() + QStringLiteral("Rules/");
}

QStringList yRulesDirs()
{
    QStringList dirs{yUserRulesDir()};
    const QString installed = yDataDir() + QStringLiteral("Rules/");
    // When portable, both paths are the same folder, and listing it twice would show each package
    // twice.
    if (installed != dirs.first())
        dirs << installed;
    return dirs;
}

QString yFindAppFile(const QString &relative)
{
    QString tail = relative;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    const QString user = yResolvePathIgnoringCase(yUserDataDir() + tail);
    // When portable, the installed folder is the same one, so a second search could find nothing
    // new.
    if (!yIsInstalledLayout() || QFileInfo::exists(user))
        return user;
    const QString installed = yResolvePathIgnoringCase(yDataDir() + tail);
    // With no copy in either place the user's path is returned, which is where a caller can create
    // the file.
    return QFileInfo::exists(installed) ? installed : user;
}

QString yPluginDir()
{
    // Plug-ins are the program's own files: beside the executable whatever
    // folder the run writes to.
    if (!yIsInstalledLayout())
        return exeDir() + QStringLiteral("plugins/");
    return installedDir("lib", TRAWLEX_INSTALL_LIBDIR, "trawlex/plugins/");
}

QString yProgramFile(const QString &name)
{
    if (!yIsInstalledLayout())
        return portableDir() + name;
    // Helpers started only by the main program live in libexec, the others
    // with the user's commands.
    const QString helper = installedDir("libexec", TRAWLEX_INSTALL_LIBEXECDIR, "trawlex/") + name;
    // The libexec path is taken only if the file is there. The bin path is returned unchecked, so
    // a name found in neither place still gives a path.
    return QFileInfo(helper).isFile() ? helper : installedDir("bin", TRAWLEX_INSTALL_BINDIR, "") + name;
}

QString yLibraryFile(const QString &name)
{
    if (!yIsInstalledLayout())
        return portableDir() + name;
    return installedDir("lib", TRAWLEX_INSTALL_LIBDIR, "trawlex/") + name;
}

void ySetAppLayoutForTest(TyaAppLayout layout, const QString &installRoot)
{
    QMutexLocker lock(&stateLock);
    forcedLayout = layout;
    // An empty root stays empty, which makes installedDir use the real prefix.
    forcedInstallRoot = yDirWithSlash(installRoot);
}

void yResetAppLayoutForTest()
{
    QMutexLocker lock(&stateLock);
    forcedLayout.reset();
    forcedInstallRoot.clear();
}

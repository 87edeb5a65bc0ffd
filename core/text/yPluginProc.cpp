/*
 * Calls text procedures in plug-in libraries. Both call functions go through findProc, which
 * checks the two names and the file before resolveOwnSymbol loads the library or takes it from a
 * shared table. That table is guarded by libraryLock, which is released before the procedure
 * itself runs. Handles are not closed here, so a resolved address stays usable after the lock is
 * gone.
 */
#include "core/text/yPluginProc.h"

#include "core/base/yDebugLog.h"
#include "shared/yAppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>
#include <link.h>

namespace {

using TextProc = const char16_t *(*)(const char16_t *);
using CheckProc = unsigned char (*)(const char16_t *);

bool isPlainIdentifier(QStringView s)
{
    if (s.isEmpty() || s.size() > 128)
        return false;
    // A digit may not come first: "x2" passes, "2x" does not.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Loaded libraries for the life of the process (a load per call would cost
// far more than the call and gives the same results).
struct LoadedLibrary {
    void *handle = nullptr;
    QByteArray name; // the loader's name of the object, as dladdr reports it
};

QMutex libraryLock;
QHash<QString, LoadedLibrary> &libraries()
{
    static QHash<QString, LoadedLibrary> l;
    return l;
}

void *resolveOwnSymbol(const QString &file, const QString &proc)
{
    // Held across look-up, load and insertion, so two threads asking for the same new library do
    // not both add it.
    QMutexLocker lock(&libraryLock);
    auto it = libraries().find(file);
    if (it == libraries().end()) {
        LoadedLibrary lib;
        lib.handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        // A failed load is not stored, so the next call tries again.
        if (!lib.handle) {
            const char *err = ::dlerror();
            yDebugLog(QStringLiteral("Plug-in not loaded: ") + file + QStringLiteral(" ") +
                      QString::fromLocal8Bit(err ? err : ""), 0);
            return nullptr;
        }
        struct link_map *map = nullptr;
        // If the loader's name cannot be read it stays empty, and the ownership test below then
        // refuses each procedure of this library.
        if (::dlinfo(lib.handle, RTLD_DI_LINKMAP, &map) == 0 && map)
            lib.name = QByteArray(map->l_name ? map->l_name : "");
        it = libraries().insert(file, lib);
    }
    void *sym = ::dlsym(it->handle, proc.toLatin1().constData());
    if (!sym)
        return nullptr;
    // dlsym also searches the libraries the plug-in depends on; only the
    // plug-in's own exports are procedures.
    Dl_info info {};
    // dladdr names the object that really defines the address. A plug-in asked for a C library
    // function such as "system" would get an address from dlsym, but the object name differs and
    // the call is refused.
    if (!::dladdr(sym, &info) || !info.dli_fname || it->name.isEmpty() || it->name != info.dli_fname) {
        yDebugLog(QStringLiteral("Plug-in procedure refused (not defined by the plug-in): ") + proc, 0);
        return nullptr;
    }
    return sym;
}

void *findProc(const QString &plugin, const QString &proc)
{
    // Must come before the path is built: a name with "/" or ".." could otherwise point outside
    // the plug-in folder.
    if (!yIsPlainPluginName(plugin)) {
        yDebugLog(QStringLiteral("Plug-in name refused (letters, digits, \"_\" and \"-\" only): ") + plugin, 0);
        return nullptr;
    }
    if (!isPlainIdentifier(proc)) {
        yDebugLog(QStringLiteral("Plug-in procedure name refused: ") + proc, 0);
        return nullptr;
    }
    const QString file = yPluginFile(plugin);
    // Tested on each call, also for a library already loaded, so removing the file stops further
    // calls.
    if (!QFileInfo(file).isFile())
        return nullptr;
    return resolveOwnSymbol(file, proc);
}

} // namespace

bool yIsPlainPluginName(QStringView name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar ch : name) {
        const char16_t c = ch.unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              c == u'_' || c == u'-'))
            return false;
    }
    return true;
}

QString yPluginFile(const QString &plugin)
{
    return yPluginDir() + plugin + QStringLiteral(".so");
}

bool yPluginFileMissing(const QString &plugin)
{
    // A name that is not plain answers false here, since it is refused and not missing.
    return yIsPlainPluginName(plugin) && !QFileInfo(yPluginFile(plugin)).isFile();
}

bool yCallPluginTextProc(const QString &plugin, const QString &proc, const QString &text, QString &result)
{
    auto fn = reinterpret_cast<TextProc>(findProc(plugin, proc));
    if (!fn)
        return false;
    const char16_t *out = fn(reinterpret_cast<const char16_t *>(text.utf16()));
    // A null return still counts as a successful call and gives an empty text; result is left
    // untouched only when the procedure was not found.
    result = out ? QString::fromUtf16(out) : QString();
    return true;
}

bool yCallPluginCheckProc(const QString &plugin, const QString &proc, const QString &text, bool &result)
{
    auto fn = reinterpret_cast<CheckProc>(findProc(plugin, proc));
    if (!fn)
        return false;
    result = fn(reinterpret_cast<const char16_t *>(text.utf16())) != 0;
    return true;
}

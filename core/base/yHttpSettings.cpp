/*
 * Answers the HTTP, page-limit and debug settings from the "Default" section of settings.ini, with
 * built-in fallbacks for most keys. Timeouts, agent and CA file are looked up again on every call,
 * so edits take effect while the program runs. Debug mode is read once and then kept in an atomic.
 * Page limits set in memory take precedence over the file, and the fallback user agent is shared
 * by all threads under a mutex.
 */
#include "core/base/yHttpSettings.h"

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yUserAgent.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

const QString kSection = QStringLiteral("Default");

std::shared_ptr<const TyaIniFile> settingsFile()
{
    // Asked at every request: a change made by another program is seen
    // within a second (one made here through the writer at once).
    return TyaIniFile::openRecent(ySettingsFilePath(), 1000);
}

// -1: not read yet, 0/1: the value.
std::atomic<int> debugModeState{-1};

QMutex defaultAgentLock;
// Hands out a reference to the shared string, so callers hold defaultAgentLock for as long as they
// use it.
QString &defaultAgent()
{
    static QString agent = yBuiltInUserAgent();
    return agent;
}

} // namespace

QString ySettingsFilePath()
{
    return yConfigDir() + QStringLiteral("settings.ini");
}

bool yGetDebugMode()
{
    int state = debugModeState.load(std::memory_order_acquire);
    if (state < 0) {
        const int read = settingsFile()->readBool(kSection, u"DebugMode", false) ? 1 : 0;
        int expected = -1;
        // Stores the file's value only if the state is still -1. A ySetDebugMode that came in
        // during the read therefore wins, and the reload below returns whichever value stands.
        debugModeState.compare_exchange_strong(expected, read, std::memory_order_acq_rel);
        state = debugModeState.load(std::memory_order_acquire);
    }
    return state == 1;
}

void ySetDebugMode(bool on)
{
    debugModeState.store(on ? 1 : 0, std::memory_order_release);
}

int yGetReadTimeOut()
{
    return settingsFile()->readInteger(kSection, u"ReadTimeOut", 6000);
}

namespace {
std::atomic<qint64> gMaxPageBytes{-1};
std::atomic<int> gPageTimeLimit{-1};
} // namespace

qint64 yGetMaxPageBytes()
{
    // Zero counts as a set limit; only a negative value falls through to the file, whose fallback
    // is 64 MiB (67108864 bytes).
    const qint64 set = gMaxPageBytes.load();
    return set >= 0 ? set : settingsFile()->readInt64(kSection, u"MaxPageSize", 64LL * 1024 * 1024);
}

int yGetPageTimeLimit()
{
    const int set = gPageTimeLimit.load();
    return set >= 0 ? set : settingsFile()->readInteger(kSection, u"PageTimeLimit", 300);
}

// A negative argument hands that one limit back to the settings file.
void ySetPageLimits(qint64 maxBytes, int seconds)
{
    gMaxPageBytes.store(maxBytes);
    gPageTimeLimit.store(seconds);
}

int yGetConnectTimeOut()
{
    return settingsFile()->readInteger(kSection, u"ConnectTimeOut", 12000);
}

QString yGetUserAgent()
{
    return settingsFile()->readString(kSection, u"UserAgent", yDefaultUserAgent());
}

bool yGetDisableTcpipParams()
{
    return settingsFile()->readBool(kSection, u"DisableTcpipParams", false);
}

QString yGetCAFile()
{
    return settingsFile()->readString(kSection, u"CAFile");
}

TyaConnectSettings yGetConnectSettings()
{
    const std::shared_ptr<const TyaIniFile> file = settingsFile();
    return {file->readInteger(kSection, u"ConnectTimeOut", 12000), file->readString(kSection, u"CAFile")};
}

TyaClientSettings yGetClientSettings()
{
    // One file object serves all four values, so they belong together even if the file is reloaded
    // meanwhile.
    const std::shared_ptr<const TyaIniFile> file = settingsFile();
    return {file->readInteger(kSection, u"ReadTimeOut", 6000), file->readInteger(kSection, u"ConnectTimeOut", 12000),
            file->readString(kSection, u"UserAgent", yDefaultUserAgent()), file->readString(kSection, u"CAFile")};
}

TyaPageLimits yGetPageLimits()
{
    const qint64 maxBytes = gMaxPageBytes.load();
    const int seconds = gPageTimeLimit.load();
    // With both limits set in memory the file is not opened at all.
    if (maxBytes >= 0 && seconds >= 0)
        return {maxBytes, seconds};
    const std::shared_ptr<const TyaIniFile> file = settingsFile();
    return {maxBytes >= 0 ? maxBytes : file->readInt64(kSection, u"MaxPageSize", 64LL * 1024 * 1024),
            seconds >= 0 ? seconds : file->readInteger(kSection, u"PageTimeLimit", 300)};
}

QString yDefaultUserAgent()
{
    // The returned copy is made before the lock is released.
    QMutexLocker lock(&defaultAgentLock);
    return defaultAgent();
}

void ySetDefaultUserAgent(const QString &agent)
{
    QMutexLocker lock(&defaultAgentLock);
    defaultAgent() = agent;
}

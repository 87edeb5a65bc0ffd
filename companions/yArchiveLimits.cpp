/*
 * Reads one program's three archive limits from the settings file, with its defaults behind them.
 */
#include "companions/yArchiveLimits.h"

#include "shared/TyaIniFile.h"
#include "shared/TyaSysSettings.h"

TyaExtractLimits yReadArchiveLimits(const QString &prefix, const TyaArchiveLimitDefaults &defaults)
{
    const auto ini = TyaIniFile::open(TyaSysSettings::GetIniFileName());
    auto read = [&](const char *name, qint64 def) {
        const qint64 value = ini->readInt64(u"Default", QString(prefix + QLatin1String(name)), def);
        return value < 0 ? def : value;
    };
    TyaExtractLimits limits;
    const qint64 mb = read("MaxMB", defaults.MaxMB);
    // Up to 2^40 MB the product is at most 2^60 and fits; larger values become 0, no limit. 2048
    // gives 2147483648 bytes.
    limits.MaxTotalBytes = mb > (qint64(1) << 40) ? 0 : mb * 1024 * 1024;
    limits.MaxRatio = read("MaxRatio", defaults.MaxRatio);
    limits.MaxEntries = read("MaxEntries", defaults.MaxEntries);
    return limits;
}

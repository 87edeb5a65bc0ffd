#pragma once
// What an archive a companion program unpacks may hold, from "settings.ini"
// ([Default] <prefix>MaxMB, <prefix>MaxRatio, <prefix>MaxEntries; 0 means no
// limit, a missing or negative value the program's default).

#include "companions/TyaSafeExtract.h"

#include <QString>

struct TyaArchiveLimitDefaults {
    qint64 MaxMB;
    qint64 MaxRatio;
    qint64 MaxEntries;
};

// Rule packages are a few small text files.
inline constexpr TyaArchiveLimitDefaults kRulePackageLimits{64, 100, 5000};
// An upgrade carries the programs and libraries of the installation.
inline constexpr TyaArchiveLimitDefaults kUpgradeLimits{2048, 100, 50000};

TyaExtractLimits yReadArchiveLimits(const QString &prefix, const TyaArchiveLimitDefaults &defaults);

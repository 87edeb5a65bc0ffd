#pragma once
// List states, error kinds and start modes shared by the download engine
// and the object pools (item states: core/TyaPersistentState.h).

#include <QtGlobal>

enum TyaObjectState { yosNone, yosStart, yosSuccess, yosEnd };

// yetNormal: worth another try; yetFinal: trying again is pointless.
enum TyaObjectErrorType { yetNone, yetNormal, yetFinal };

enum TyaDownloadMode { ydmNormal = 0, ydmSingle = 1, ydmRestart = 2 };

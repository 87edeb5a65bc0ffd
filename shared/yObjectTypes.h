#pragma once
// State and error kinds shared by step items, download items, transfer
// clients and the object pools.

#include <QtGlobal>

// Stored as its number (project files, download lists).
enum TyaPersistentState {
    ypsNone = 0,
    ypsPending = 1,
    ypsStarting = 2,
    ypsFinished = 3,
    ypsFailed = 4,
    ypsStopped = 5
};

enum TyaObjectState { yosNone, yosStart, yosSuccess, yosEnd };

// yetNormal: worth another try; yetFinal: trying again is pointless.
enum TyaObjectErrorType { yetNone, yetNormal, yetFinal };

enum TyaDownloadMode { ydmNormal = 0, ydmSingle = 1, ydmRestart = 2 };

// A stored number outside 0..5 reads as ypsNone.
inline TyaPersistentState yPersistentStateFromInt(qint64 value)
{
    return (value >= ypsNone && value <= ypsStopped) ? TyaPersistentState(value) : ypsNone;
}

// Finished, failed and stopped end a run of an item.
inline bool yIsEndState(TyaPersistentState state)
{
    return state == ypsFinished || state == ypsFailed || state == ypsStopped;
}

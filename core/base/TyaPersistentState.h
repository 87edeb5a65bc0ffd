#pragma once
// State of step items and download items. Stored as its number; a stored
// number outside 0..5 reads as ypsNone.

#include <cstdint>

enum TyaPersistentState : std::uint8_t {
    ypsNone = 0,
    ypsPending = 1,
    ypsStarting = 2,
    ypsFinished = 3,
    ypsFailed = 4,
    ypsStopped = 5,
};

inline TyaPersistentState yPersistentStateFromInt(long long value)
{
    return value >= ypsNone && value <= ypsStopped ? TyaPersistentState(value) : ypsNone;
}

// Finished, failed and stopped are end states.
inline bool yIsEndState(TyaPersistentState state)
{
    return state == ypsFinished || state == ypsFailed || state == ypsStopped;
}

#pragma once
// How long to wait before the next attempt at something that keeps
// failing: exponential from a base, with jitter so that many clients do not
// come back at the same moment, and a cap. A server's Retry-After, when it
// gives one, is honoured up to the cap. Used for download chunks and head
// requests; page fetches can use it the same way.

#include <QStringList>

#include <random>

class TyaBackOff
{
public:
    explicit TyaBackOff(int baseMs = 250, int capMs = 30000);

    // The wait before the next attempt (milliseconds): base * 2^failures,
    // times a random factor in [0.5, 1.5), at most the cap; at least
    // retryAfterMs (when >= 0, itself capped). Counts one more failure.
    int Next(int retryAfterMs = -1);
    void Reset() { FFailures = 0; }
    int Failures() const { return FFailures; }

private:
    int FBaseMs;
    int FCapMs;
    int FFailures = 0;
    std::minstd_rand FRandom;
};

// The Retry-After of an answer in milliseconds (delay seconds or an HTTP
// date); -1 when there is none or it cannot be read.
int yRetryAfterMs(const QStringList &rawHeaders);

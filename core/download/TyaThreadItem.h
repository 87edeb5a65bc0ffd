#pragma once
// One chunk of a download: the inclusive byte range a chunk thread fetches.
// A thread works on its own copy; reports are matched back by position.

#include <QString>

struct TyaThreadItem {
    qint64 FStartPos = 0;
    qint64 FByteCount = 0;   // FEndPos - FStartPos + 1
    qint64 FEndPos = 0;      // inclusive; -1: to the end of an answer of unknown size
    QString FUrl;            // the download URL when the chunk was made
    bool FStarted = false;   // a chunk thread has it
    int FItemIndex = -1;
    qint64 FWorkCount = 0;   // bytes the current request has received

    bool OpenEnded() const { return FEndPos < 0; }
    bool SamePos(const TyaThreadItem &other) const
    {
        return FStartPos == other.FStartPos && FEndPos == other.FEndPos;
    }
};

#pragma once
// What a chunk thread does with the headers of an HTTP answer before a
// byte of its body is kept: the one decision, a pure function of what was
// asked and what came; the thread acts on the verdict.
#include <QString>
#include <QStringList>

struct TyaAnswerQuestion {
    bool Ranged = false;       // a range was asked for
    qint64 Start = 0;          // the chunk's first byte
    qint64 ChunkEnd = -1;      // its last byte
    bool OpenEnded = false;    // a stream of unknown size
    qint64 RunEnd = -1;        // the last byte the request asks for
    qint64 TotalBytes = 0;     // the planned size (0 or less: unknown)
    QString IfRange;           // the validator sent with the range ("": none)
};

struct TyaAnswerVerdict {
    enum Kind {
        Take,           // the body is the asked bytes
        Refuse,         // not one byte is kept; another attempt may do better
        RefuseRuns,     // Refuse, and from now on one chunk per request
        SizeDisagrees,  // the file is not of the planned size
        FileChanged,    // another version than the one asked for
        RangeIgnored    // the whole file from byte 0 instead of the range
    };
    Kind Verdict = Take;
    QString Error;           // Refuse, RefuseRuns
    int RetryAfterMs = -1;   // Refuse of a 429 or 503
    qint64 AnswerSize = -1;  // SizeDisagrees, FileChanged: the size it gives (-1: none)
    bool AnswerRanged = false;  // SizeDisagrees: the answer was a range
    qint64 ClaimedEnd = -1;  // Take of a 206: its last byte by Content-Range
    bool ServesRun = false;  // Take of a 206 of known length: it may reach into the run's next chunks
};

TyaAnswerVerdict yCheckAnswer(const TyaAnswerQuestion &asked, int code, const QString &statusLine,
                              const QStringList &rawHeaders);

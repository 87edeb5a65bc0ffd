#pragma once
// The speed of all running downloads together and the time they still
// need, from what each has received so far, sampled once a second by the
// window. A download seen for the first time counts from its next sample,
// so a resumed file does not look like a burst. UI thread only.

#include <QElapsedTimer>
#include <QHash>
#include <QString>

class TyaDownloadRate
{
public:
    // One running download: its key, bytes received and total (0: unknown).
    void Sample(const void *key, qint64 received, qint64 total);
    // After the samples of one tick: folds them into the speed.
    void EndTick(qint64 elapsedMs);
    void Reset();

    double BytesPerSecond() const { return FSpeed; }
    // Seconds until the running downloads of known size are done; -1 unknown.
    qint64 SecondsLeft() const;

    // "1.2 MB/s, 3:05 left" (the language texts), "" when nothing runs.
    QString Text() const;
    static QString DurationText(qint64 seconds);

private:
    QHash<const void *, qint64> FLast;
    QHash<const void *, qint64> FCurrent;
    qint64 FDelta = 0;
    qint64 FRemaining = 0;
    qint64 FLeft = 0;
    double FSpeed = 0;
    bool FHasSpeed = false;
};

/*
 * Estimates overall download speed and time left from byte counts. Sample adds each download's
 * figures to the running tick; EndTick turns the sums into a speed and keeps the counts as the
 * next tick's baseline. The text and time methods read only what EndTick stored.
 */
#include "Main/forms/TyaDownloadRate.h"

#include "gui/yLang.h"

#include <QLocale>

#include <cmath>

void TyaDownloadRate::Sample(const void *key, qint64 received, qint64 total)
{
    const auto last = FLast.constFind(key);
    // A new key or a count that fell adds nothing, so bytes fetched earlier never appear as speed.
    if (last != FLast.constEnd() && received >= *last)
        FDelta += received - *last;
    FCurrent.insert(key, received);
    if (total > received)
        FRemaining += total - received;
}

void TyaDownloadRate::EndTick(qint64 elapsedMs)
{
    if (FCurrent.isEmpty()) {
        Reset();
        return;
    }
    if (elapsedMs > 0) {
        // Bytes per second: 500 bytes in 250 ms give 2000; after a speed of 1000 the smoothed
        // value is 1300.
        const double now = double(FDelta) * 1000.0 / double(elapsedMs);
        // Smoothed, so the figure does not jump with every chunk.
        FSpeed = FHasSpeed ? 0.7 * FSpeed + 0.3 * now : now;
        FHasSpeed = true;
    }
    // Replacing the whole map also forgets keys not sampled this tick.
    FLast = FCurrent;
    FCurrent.clear();
    FLeft = FRemaining;
    FDelta = 0;
    FRemaining = 0;
}

void TyaDownloadRate::Reset()
{
    FLast.clear();
    FCurrent.clear();
    FDelta = 0;
    FRemaining = 0;
    FLeft = 0;
    FSpeed = 0;
    FHasSpeed = false;
}

qint64 TyaDownloadRate::SecondsLeft() const
{
    if (FSpeed < 1 || FLeft <= 0)
        return -1;
    return qint64(std::ceil(double(FLeft) / FSpeed));
}

QString TyaDownloadRate::DurationText(qint64 seconds)
{
    if (seconds < 0)
        return QString();
    // 3725 seconds become 1:02:05, and 65 become 1:05.
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString TyaDownloadRate::Text() const
{
    if (!FHasSpeed)
        return QString();
    QString text = QLocale::system().formattedDataSize(qint64(FSpeed), 1, QLocale::DataSizeTraditionalFormat)
                   + QStringLiteral("/s");
    const qint64 left = SecondsLeft();
    if (left >= 0)
        text += QStringLiteral(", ") + yLang("rsDownloadTimeLeft", "%1 left").arg(DurationText(left));
    return text;
}

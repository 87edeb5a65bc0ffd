#pragma once
// Date-times as the stored files keep them: days since 30 December 1899 plus
// the fraction of the day (local time).

#include <QDateTime>
#include <QString>

double yDateTimeToOle(const QDateTime &dateTime);
QDateTime yOleToDateTime(double value);
double yNowOle();
// A moment in seconds since 1970 (UTC) as a local OLE date. The system's
// zone is read once per process, not at every call.
double yUnixTimeToOle(qint64 seconds);
// Seconds between two OLE date-times (b - a).
double yOleSecondsBetween(double a, double b);

// The download list's text form: "yyyy-MM-dd HH:mm:ss", the time left out
// at exactly midnight, so a zero date-time reads "1899-12-30". The same text
// reads back on every machine whatever its locale.
QString yOleToText(double value);
// Reads that form (and the locale's short date forms); 0 when unreadable.
double yTextToOle(const QString &text);

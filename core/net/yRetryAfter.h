#pragma once
// Reading a Retry-After value (delay seconds or an HTTP date). The one
// reader of it: page fetches, head requests and chunks ask it.
#include <QDateTime>
#include <QString>

// Milliseconds to wait from nowUtc, at most a day (a date in the past:
// 0); -1 when the value is empty or neither a number of seconds nor a date.
qint64 yParseRetryAfterMs(const QString &value, const QDateTime &nowUtc);

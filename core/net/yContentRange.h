#pragma once
// Reading the Content-Range of a range answer ("bytes 0-99/1000" or
// "bytes 0-99/*"). The one reader of it: head and chunk threads ask it.
#include <QString>

#include <optional>

struct TyaContentRange {
    qint64 First = 0;
    qint64 Last = 0;    // inclusive
    qint64 Total = -1;  // -1: "*", the server does not say
};

// The range a Content-Range value names; none for anything else: another
// unit, "*/total" (no bytes), a last byte before the first or at or past
// the total, numbers that do not fit.
std::optional<TyaContentRange> yParseContentRange(const QString &value);

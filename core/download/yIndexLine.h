#pragma once
// One line of a ".tdi" index file: "start;end", both decimal, end
// inclusive. The one reader and writer of it: the index list and the part
// file ask it.
#include <QByteArray>
#include <QStringView>

// Splits at ";" (empty parts dropped) and reads the first two parts
// (trimmed) as 64-bit numbers, text that is no number as -1. False, and
// the line skipped, when start or end reads as -1.
bool yParseIndexLine(QStringView line, qint64 &start, qint64 &end);

// "start;end" without a line end.
QByteArray yIndexLineText(qint64 start, qint64 end);

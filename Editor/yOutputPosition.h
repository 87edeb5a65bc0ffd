#pragma once
// Output lines of a test run that name a place in the page ("Pos=123").

#include <QString>

#include <optional>

// The offset an output line names: the trimmed line without a leading
// "Pos=" (any case) when the rest is a whole number; nothing otherwise.
std::optional<qsizetype> yOutputPosition(const QString &line);

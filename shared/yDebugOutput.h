#pragma once
// The developer trace: one line to standard error, and to a debug log file
// when one is configured. Safe to call from any thread.

#include <QString>

void yOutputDebugString(const QString &line);

// Also append every trace line to this file (empty: none).
void ySetDebugLogFile(const QString &path);

#pragma once
// What the main window runs now: a parse, downloads, both or nothing.

#include <QFlags>

enum TyaTaskState { ytsNone = 0x0, ytsDownloading = 0x1, ytsParsing = 0x2 };
Q_DECLARE_FLAGS(TyaTaskStates, TyaTaskState)
Q_DECLARE_OPERATORS_FOR_FLAGS(TyaTaskStates)

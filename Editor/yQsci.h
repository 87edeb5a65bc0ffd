#pragma once
// QScintilla's headers use the Qt keywords "signals" and "slots", which
// this project switches off (QT_NO_KEYWORDS): they are lent for the include.

#include <QtGlobal>

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#pragma once
// The start every companion program makes before it builds its window.

#include <QString>

// The [Default] "Language" of settings.ini beside the executable (empty when
// the file or key is missing).
QString yReadLanguageSetting();

// Reads the application information and loads the language named by the
// settings, or the application's own language when that is empty.
// Answers the language setting that was read.
QString yLoadCompanionLanguage();

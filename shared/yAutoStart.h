#pragma once
// Starting with the desktop session: an XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/trawlex.desktop" (default ~/.config/autostart)
// whose command is the quoted executable followed by " /auto".
// The entry's existence is the state.

#include <QString>

// Full path of the entry file.
QString yAutoStartFile();

bool yAutoStartExists();

// Writes (true) or deletes (false) the entry for this executable. Answers
// false when the folder or file cannot be written or removed.
bool yWriteAutoStart(bool enabled, const QString &executable);

// The desktop entry's Exec value for running the executable with "/auto";
// empty when the path cannot be put on one line.
QString yAutoStartExecLine(const QString &executable);

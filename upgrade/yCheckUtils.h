#pragma once
// The upgrade helper's command line and the facts it works from.

#include <QString>
#include <QStringList>

namespace upmend {

enum TyaUpgradeStatus { yusNone, yusDownloading, yusExtracting };

// Read once at program start: the update address (first argument, trimmed)
// and the program to restart (second argument as given; empty when none).
void yReadCommandLine(const QStringList &arguments);
QString yUpdateUrl();
QString yRestartProgram();
// For tests and embedding.
void ySetCommandLineValues(const QString &updateUrl, const QString &restartProgram);

// The part of the update address after its last "/" or ":".
QString yPackageFileName(const QString &updateUrl);
// Where the published checksum of the update lies: the address + ".sha256".
QString yChecksumUrl(const QString &updateUrl);

// The program whose end the replacement waits for: the program to restart,
// else the main program beside this one.
QString yMainProgramFile();
// Some process of this user runs the executable file at path.
bool yIsProgramRunning(const QString &path);

} // namespace upmend

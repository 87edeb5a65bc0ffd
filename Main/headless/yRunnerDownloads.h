#pragma once
// The download settings of every run of trawlex-run (rule, project and
// download runs alike): what the main window hands its download controller
// (yApplyDownloadInfo: the project's counts, the settings' chunk size, speed
// limits and per-host cap), then what the command line says instead.

#include <QString>

class TyaDownloadController;
class TyaFileController;
class TyaSysSettings;
struct TyaRunnerOptions;

void yApplyRunnerDownloadInfo(TyaDownloadController &controller, const TyaFileController &project,
                              const TyaSysSettings &settings, const QString &outputFolder,
                              const TyaRunnerOptions &options);

/*
 * Fills the controller's download settings from project and settings first, then lets the command
 * line's values replace them.
 */
#include "yRunnerDownloads.h"

#include "TyaRunnerOptions.h"

#include "Main/app/yRunSetup.h"
#include "core/download/TyaDownloadController.h"

void yApplyRunnerDownloadInfo(TyaDownloadController &controller, const TyaFileController &project,
                              const TyaSysSettings &settings, const QString &outputFolder,
                              const TyaRunnerOptions &options)
{
    yApplyDownloadInfo(controller, project, settings, outputFolder);
    TyaDownloadControllerInfo &info = controller.DownloadInfo();
    // For the two counts 0 means not given, so the project's number stays.
    if (options.Parallel > 0)
        info.FDownloadThreadCount = options.Parallel;
    if (options.Connections > 0)
        info.FPerThreadCount = options.Connections;
    // From here on 0 is a value of its own and replaces the setting; only a negative number keeps
    // it.
    if (options.Chunk >= 0)
        info.FPerGetBytes = options.Chunk;
    if (options.LimitRate >= 0)
        info.FSpeedLimit = options.LimitRate;
    if (options.LimitRateEach >= 0)
        info.FItemSpeedLimit = options.LimitRateEach;
    if (options.PerHost >= 0)
        info.FPerHostConnections = options.PerHost;
}

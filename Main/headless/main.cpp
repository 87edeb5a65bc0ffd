// trawlex-run: runs Trawlex work without a window.
#include "TyaClusterJob.h"
#include "TyaClusterWorker.h"
#include "TyaDownloadRun.h"
#include "TyaProjectRun.h"
#include "yListRules.h"
#include "yRunnerDiff.h"
#include "yRunnerRuleCheck.h"
#include "TyaRunnerOptions.h"

#include "Main/app/yRunSetup.h"

#include "render/TyaWebRenderer.h"
#include "render/yRenderSetup.h"
#include "shared/yAppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // Qt's own event loop instead of GLib's: a posted event or a new socket
    // notifier wakes it once per turn, not once each, which counts when
    // thousands of small downloads come and go. Nothing here needs GLib.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // A run with rendered steps needs a GUI application (off-screen); every
    // other run keeps the plain one and pays nothing for the engine.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const bool renders = yArgumentsRender(rawArguments);
    if (renders)
        yPrepareRendering(true);
    std::unique_ptr<QCoreApplication> application =
        renders ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("trawlex-run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAWLEX_VERSION));

    TyaRunnerOptions options = yParseRunnerOptions(app.arguments());
    if (!options.Error.isEmpty()) {
        std::fprintf(stderr, "trawlex-run: %s\n(trawlex-run --help lists the options)\n", qPrintable(options.Error));
        return 2;
    }
    // The program's folder (settings, proxy list, site logins, rule
    // packages) for every mode alike.
    if (!options.AppDir.isEmpty()) {
        if (!QFileInfo(options.AppDir).isDir()) {
            std::fprintf(stderr, "trawlex-run: no such folder: %s\n", qPrintable(options.AppDir));
            return 2;
        }
        ySetAppDir(options.AppDir);
    }
    switch (options.Mode) {
    case yrmHelp:
        std::fputs(qPrintable(yRunnerUsage()), stdout);
        return 0;
    case yrmVersion:
        std::fprintf(stdout, "trawlex-run %s\n", TRAWLEX_VERSION);
        return 0;
    case yrmList:
        return yListRules(options);
    case yrmCheck:
        return yCheckRules(options);
    case yrmDiff:
        return yRunDiff(options);
    case yrmDownload:
        return yRunDownloads(options);
    case yrmRules:
    case yrmProject: {
        if (options.KeepDbPassword) {
            QString message;
            const bool kept = yKeepDatabasePassword(options.Database, &message);
            std::fprintf(kept ? stdout : stderr, "%s%s\n", kept ? "" : "trawlex-run: ", qPrintable(message));
            if (!kept)
                return 2;
        }
        // The browser engine of Render= steps lives as long as the run.
        std::unique_ptr<TyaWebRenderer> renderer;
        if (renders) {
            renderer = std::make_unique<TyaWebRenderer>();
            options.Renderer = renderer->Shared();
        }
        return yRunProject(options);
    }
    case yrmJobInit:
        return yClusterInit(options);
    case yrmWorker:
        return yClusterWork(options);
    case yrmJobStatus:
        return yClusterStatus(options);
    case yrmCollect:
        return yClusterCollect(options);
    default:
        return 2;
    }
}

// trawlex-run: runs Trawlex work without a window.
#include "TyaDownloadRun.h"
#include "TyaRuleChoice.h"
#include "TyaRuleRun.h"
#include "TyaRuleRunOptions.h"
#include "TyaRunnerOptions.h"

#include "render/TyaWebRenderer.h"
#include "render/yRenderSetup.h"

#include <QCoreApplication>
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

    // Project runs, the rule-package list and the choice of a package by
    // its Predefined text: TyaProjectRun, TyaRuleChoice.
    if (const int code = yRunProjectCommands(app.arguments()); code >= 0)
        return code;

    if (yIsRuleRun(app.arguments())) {
        TyaRuleRunOptions rules = yParseRuleRunOptions(app.arguments());
        if (rules.Help) {
            std::fputs(qPrintable(yRunnerUsage() + yRuleRunUsage()), stdout);
            return 0;
        }
        if (!rules.Error.isEmpty()) {
            std::fprintf(stderr, "trawlex-run: %s\n\n%s", qPrintable(rules.Error), qPrintable(yRuleRunUsage()));
            return 2;
        }
        std::unique_ptr<TyaWebRenderer> renderer;
        if (renders) {
            renderer = std::make_unique<TyaWebRenderer>();
            rules.Renderer = renderer->Shared();
        }
        return yRunRules(rules);
    }
    const TyaRunnerOptions options = yParseRunnerOptions(app.arguments());
    if (options.RunMode == TyaRunnerOptions::Help) {
        std::fputs(qPrintable(yRunnerUsage() + yRuleRunUsage()), stdout);
        return 0;
    }
    if (!options.Error.isEmpty()) {
        std::fprintf(stderr, "trawlex-run: %s\n\n%s", qPrintable(options.Error), qPrintable(yRunnerUsage()));
        return 2;
    }
    switch (options.RunMode) {
    case TyaRunnerOptions::Download:
        return yRunDownloads(options);
    default:
        return 2;
    }
}

// trawlex-run: runs Trawlex work without a window.
#include "TyaDownloadRun.h"
#include "TyaRunnerOptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trawlex-run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAWLEX_VERSION));

    const TyaRunnerOptions options = yParseRunnerOptions(app.arguments());
    if (options.RunMode == TyaRunnerOptions::Help) {
        std::fputs(qPrintable(yRunnerUsage()), stdout);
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

// upmend <update address> [<program to restart>]: installs an upgrade.
#include "upgrade/TfrmCheckUpdate.h"

#include "gui/yStopSignals.h"
#include "shared/yAppPaths.h"
#include "shared/yVersionOption.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (yPrintVersionIfAsked(argc, argv, "upmend"))
        return 0;
    QApplication app(argc, argv);
    // Ended by the session or kill: closed as by Exit, temporary files go.
    yQuitOnStopSignals();
    upmend::yReadCommandLine(QCoreApplication::arguments());
    // No address: nothing to do, and no window.
    if (upmend::yUpdateUrl().isEmpty())
        return 0;
    QApplication::setApplicationName(QStringLiteral("upmend"));
    if (yIsInstalledLayout())
        std::fprintf(stderr, "upmend: %s\n", qPrintable(upmend::yRefusalText()));
    upmend::TfrmCheckUpdate window;
    window.show();
    return QApplication::exec();
}

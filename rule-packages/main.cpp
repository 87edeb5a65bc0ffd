// rulefetch <package list address>: installs and updates rule packages.
#include "rule-packages/TfrmDownloadRules.h"

#include "gui/yStopSignals.h"
#include "shared/yVersionOption.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (yPrintVersionIfAsked(argc, argv, "rulefetch"))
        return 0;
    QApplication app(argc, argv);
    // Ended by the session or kill: closed as by Exit, temporary files go.
    yQuitOnStopSignals();
    const QStringList args = QCoreApplication::arguments();
    // No address: nothing to do, and no window.
    if (args.size() < 2 || args.at(1).trimmed().isEmpty())
        return 0;
    QApplication::setApplicationName(QStringLiteral("rulefetch"));
    QApplication::setDesktopFileName(QStringLiteral("rulefetch"));
    rulefetch::TfrmDownloadRules window(args.at(1));
    window.show();
    return QApplication::exec();
}

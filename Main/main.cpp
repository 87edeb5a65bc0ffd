// The main program: the window, or the version with --version.
//   trawlex [/auto] [project-file]
// "/auto" (as the first parameter) starts with the window hidden in the tray.
#include "Main/forms/TfrmMain.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaMainParserController.h"
#include "render/TyaWebRenderer.h"
#include "render/yRenderSetup.h"

#include <QApplication>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <QTimer>

#include <memory>
#include <QFileInfo>
#include <QStringList>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gStopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gStopPipe[1], &c, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--version") {
            std::printf("Trawlex %s\n", TRAWLEX_VERSION);
            return 0;
        }
    }
    yPrepareRendering(false);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trawlex"));
    QApplication::setApplicationVersion(QStringLiteral(TRAWLEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("trawlex"));
    // Hidden in the tray is not the end of the program; Exit is.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList args = QApplication::arguments().mid(1);
    const bool autoStart = !args.isEmpty() && args.first().compare(QLatin1String("/auto"), Qt::CaseInsensitive) == 0;
    if (autoStart)
        args.removeFirst();
    QString project;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/'))) {
            if (QFileInfo::exists(arg))
                project = arg;
            else
                std::fprintf(stderr, "trawlex: unknown argument %s\n", qPrintable(arg));
            continue;
        }
        project = arg;
    }

    // Steps with Render= load their pages here, on the window's thread.
    TyaWebRenderer renderer;
    TfrmMain window(autoStart, project);
    window.Controller()->CtrlsHelper()->Renderer = renderer.Shared();
    QObject::connect(&window, &TfrmMain::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!autoStart)
        window.show();

    // SIGTERM (the session ends) and SIGINT close the window without asking;
    // the project and the settings are saved as at Exit.
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        std::signal(SIGTERM, onStopSignal);
        std::signal(SIGINT, onStopSignal);
        stopNotifier = std::make_unique<QSocketNotifier>(gStopPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &window, [&window] {
            char buffer[16];
            while (::read(gStopPipe[0], buffer, sizeof buffer) > 0) {
            }
            window.SetConfirmExit(false);
            window.close();
        });
    }
    // For the screenshots: a menu of the window (by object name) popped up
    // once the window is shown, e.g. the tray menu on a display without tray.
    const QString popup = qEnvironmentVariable("TRAWLEX_POPUP_MENU");
    if (!popup.isEmpty())
        QTimer::singleShot(1000, &window, [&window, popup] {
            if (auto *menu = window.findChild<QMenu *>(popup))
                menu->popup(window.mapToGlobal(window.rect().center()));
        });
    // Also for the screenshots: an action (by object name) run once the
    // window is shown, with the first download selected, e.g. a dialog.
    const QString trigger = qEnvironmentVariable("TRAWLEX_TRIGGER_ACTION");
    if (!trigger.isEmpty())
        QTimer::singleShot(1000, &window, [&window, trigger] {
            QTreeView *list = window.DownloadView();
            if (list->model()->rowCount() > 0) {
                list->setCurrentIndex(list->model()->index(0, 0));
                list->selectionModel()->select(list->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            if (auto *action = window.findChild<QAction *>(trigger))
                action->trigger();
        });
    return QApplication::exec();
}

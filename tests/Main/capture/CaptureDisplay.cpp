/*
 * Brings up an X server and a session bus as child processes and points this process's environment
 * at them, so the display tests do not touch the user's desktop. Start must run before the
 * QApplication is created, because Qt reads DISPLAY then. When a step fails, the reason is kept
 * for the tests to show as they skip.
 */
#include "CaptureDisplay.h"

#include <QStandardPaths>

namespace captest {

namespace {
// Shared by the whole process; it stays empty until a Start fails.
QString gReason;
}

bool TestDisplay::Start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString bus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || bus.isEmpty() || xdotool.isEmpty()) {
        gReason = QStringLiteral("Xvfb, dbus-daemon or xdotool is not installed (scripts/install-deps installs them)");
        return false;
    }
    // Xvfb picks a free display and names it on its standard output when ready.
    FXvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!FXvfb.waitForStarted(5000) || !FXvfb.waitForReadyRead(10000)) {
        gReason = QStringLiteral("Xvfb did not start");
        FXvfb.kill();
        return false;
    }
    // The line holds only the display number, for example "99", which becomes ":99" below.
    const QByteArray display = FXvfb.readLine().trimmed();
    FBus.start(bus, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!FBus.waitForStarted(5000) || !FBus.waitForReadyRead(10000)) {
        gReason = QStringLiteral("the session bus did not start");
        Stop();
        return false;
    }
    // The environment changes only once both processes have answered, so a failed start leaves it
    // untouched.
    qputenv("DISPLAY", ":" + display);
    qputenv("DBUS_SESSION_BUS_ADDRESS", FBus.readLine().trimmed());
    qunsetenv("WAYLAND_DISPLAY");
    FRunning = true;
    return true;
}

void TestDisplay::Stop()
{
    // The bus goes first and the display last. Each gets three seconds to end by itself before it
    // is killed.
    for (QProcess *p : {&FBus, &FXvfb}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
    FRunning = false;
}

QString NoDisplayReason()
{
    return gReason;
}

}  // namespace captest

/*
 * Lets one executable play two roles: the outer run starts itself again through dbus-run-session
 * and a short shell script, and the inner run recognises itself by a variable set in the child's
 * environment. The script unlocks the keyring daemon first and runs the test only if that worked.
 * Output and exit code come back in the result, where started tells a skip from a real outcome.
 */
#include "KeyringSession.h"

#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {
const char kChildMark[] = "TRAWLEX_KEYRING_CHILD";
}

bool inKeyringSession()
{
    return qEnvironmentVariableIsSet(kChildMark);
}

KeyringSessionResult runInKeyringSession(const QString &testName)
{
    KeyringSessionResult result;
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (runSession.isEmpty() || daemon.isEmpty()) {
        result.output = QStringLiteral("dbus-run-session or gnome-keyring-daemon is not installed (packages dbus, gnome-keyring)");
        return result;
    }
    TempDir home;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(home.path(), ownerOnly);
    QDir().mkpath(home.file(QStringLiteral("run")));
    // XDG_RUNTIME_DIR has to be open to its owner alone, mode 0700.
    QFile::setPermissions(home.file(QStringLiteral("run")), ownerOnly);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited address would lead to the user's real bus; dbus-run-session sets a new one for
    // its child.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));  // no X11 prompt, no bus autolaunch
    env.insert(QStringLiteral("TRAWLEX_SECRET_STORE"), QStringLiteral("keyring"));
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());  // the daemon keeps its keyrings there
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.file(QStringLiteral("run")));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The daemon reads the login keyring's password from stdin and unlocks it.
    child.start(runSession, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("printf %s test-keyring-password | \"$1\" --unlock --components=secrets"
                                            " >/dev/null && exec \"$2\" --gtest_filter=\"$3\""),
                             QStringLiteral("sh"), daemon, QCoreApplication::applicationFilePath(), testName});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        result.output = QStringLiteral("the keyring session did not end");
        // exitCode stays -1, and started makes a hang count as a failure, not as a skip.
        result.started = true;
        return result;
    }
    result.output = QString::fromUtf8(child.readAll());
    result.exitCode = child.exitCode();
    // After the unlock, exec puts the test in the shell's place, so this is the test's own code:
    // 77 gives false, 0 or 1 gives true.
    result.started = result.exitCode != kKeyringSkipCode;
    return result;
}

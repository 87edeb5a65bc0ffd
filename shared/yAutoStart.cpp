/*
 * Keeps the start-at-login switch as the presence of one file, with no state of its own: the path
 * is worked out from the environment on each call. Enabling goes from the escaped command through
 * the folder to the text writer, and each stage that fails ends the call with false.
 */
#include "shared/yAutoStart.h"

#include "shared/yTextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString configHome()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString yAutoStartFile()
{
    return configHome() + QStringLiteral("/autostart/trawlex.desktop");
}

bool yAutoStartExists()
{
    return QFileInfo::exists(yAutoStartFile());
}

QString yAutoStartExecLine(const QString &executable)
{
    if (executable.isEmpty() || executable.contains(QLatin1Char('\n')) || executable.contains(QLatin1Char('\r')))
        return {};
    // Inside a quoted Exec argument '"', '`', '$' and '\' are escaped with a
    // backslash and '%' is doubled; the value itself then escapes every
    // backslash once more ("\\$" for '$', four backslashes for one).
    QString quoted;
    for (QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The option stands outside the quotes, so it is a separate argument: /opt/a$b/50% becomes
    // "/opt/a\\$b/50%%" /auto.
    return QLatin1Char('"') + quoted + QStringLiteral("\" /auto");
}

bool yWriteAutoStart(bool enabled, const QString &executable)
{
    const QString file = yAutoStartFile();
    // Deleting an entry that is not there counts as success.
    if (!enabled)
        return !QFileInfo::exists(file) || QFile::remove(file);

    // Built before the folder is made, so an unusable path leaves nothing behind on disk.
    const QString exec = yAutoStartExecLine(executable);
    if (exec.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QString name = QFileInfo(executable).completeBaseName().trimmed();
    // Both values go in with one arg call, which substitutes in a single pass: a "%1" or "%%"
    // inside the path is not taken for a placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Icon=trawlex\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(name, exec);
    return yWriteTextFile(file, text);
}

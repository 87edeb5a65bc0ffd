/*
 * Looks for an icon in the desktop theme first and then among the pictures compiled into the
 * program.
 */
#include "yThemeIcon.h"

#include <QFile>

static void initResources()
{
    // The resources live in a static library: make sure they are registered.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

QIcon yBundledIcon(const QString &name)
{
    initResources();
    const QString path = QStringLiteral(":/trawlex/") + name + QStringLiteral(".svg");
    // The file is tested first so that an unknown name gives a null icon, which callers can detect
    // with isNull().
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon yThemeIcon(const QString &name, const QString &fallback)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    const QString symbolic = name + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic))
        return QIcon::fromTheme(symbolic);
    return yBundledIcon(fallback);
}

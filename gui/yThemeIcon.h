#pragma once
// Icons by freedesktop icon-theme name, with the program's own pictures as
// fallbacks: the theme's icon when it has one (plain or "-symbolic"),
// otherwise the bundled picture of that name.

#include <QIcon>
#include <QString>

// name: the icon-theme name ("media-playback-start"); fallback: the name of a
// bundled picture (":/trawlex/<fallback>.svg").
QIcon yThemeIcon(const QString &name, const QString &fallback);

// A bundled picture only (state images, the program's own icon).
QIcon yBundledIcon(const QString &name);

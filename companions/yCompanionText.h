#pragma once
// Small helpers around the language texts the companion programs show.

#include <QString>
#include <QStringList>

// Fills the "%s" and "%d" marks of a language text with the arguments in
// order ("%%" is a percent sign). Missing arguments leave the mark empty,
// extra ones are dropped, so a translated text with fewer marks still works.
QString yFormatText(const QString &text, const QStringList &args);

// yGetLanguageText(key, defaultText) filled as above.
QString yLanguageFormat(const QString &key, const QString &defaultText, const QStringList &args);

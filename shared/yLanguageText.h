#pragma once
// The process-wide language text table: lines "key=text" from the [Res]
// section of the language file in use. Every caption and message is looked up
// here with a built-in default.
//
// Worker threads read the table while the window thread may load another
// language; a load builds a complete new table and swaps it in, so a reader
// sees either the old or the new table, never a half-filled one.

#include <QString>
#include <QStringList>

// The text of the first line whose key (the part before the first "=", blanks
// included) equals the given key ignoring case; defaultText when none.
// Safe from any thread.
QString yGetLanguageText(const QString &key, const QString &defaultText);

// Replaces the whole table by these lines (lines without "=" define no key;
// for duplicate keys the first line wins).
void ySetLanguageLines(const QStringList &lines);

// The lines of the table in force, in file order.
QStringList yGetLanguageLines();

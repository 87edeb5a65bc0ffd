#pragma once
// Renaming in an INI file where the name stands, so the order of the lines
// (the order of a rule set's steps) and everything else stay as they are.
// The file keeps its encoding and line breaks.

#include <QString>

// Renames the first key oldKey (ignoring case) of section. False when the
// file cannot be read or written or has no such key.
bool yRenameIniKey(const QString &path, const QString &section, const QString &oldKey, const QString &newKey);

// Renames the first section oldName (ignoring case). False when the file
// cannot be read or written or has no such section.
bool yRenameIniSection(const QString &path, const QString &oldName, const QString &newName);

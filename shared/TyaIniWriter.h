#pragma once
// Writes to INI files that change one key (or several, or a whole section)
// and keep every other line of the file as it stood: comments, order, the
// keys of other programs, the file's encoding and line ends. A new file is
// written as UTF-8. Names compare as the reader compares them (TyaIniFile);
// a value is kept on one line. Each answers false when the file cannot be
// read or written. Writes within the process are serialised.

#include <QList>
#include <QString>

// Single-key writes; each keeps every other line (comments, order, other
// programs' keys) and the file's encoding and line ends. A new file is
// written as UTF-8. Answer false when the file cannot be written.
bool yWriteIniString(const QString &path, const QString &section, const QString &key, const QString &value);
// Several keys in one read-modify-write of the file, in list order.
struct TyaIniValue {
    QString section;
    QString key;
    QString value;
};
bool yWriteIniValues(const QString &path, const QList<TyaIniValue> &values);
bool yWriteIniInteger(const QString &path, const QString &section, const QString &key, qint64 value);
bool yWriteIniBool(const QString &path, const QString &section, const QString &key, bool value);
bool yDeleteIniKey(const QString &path, const QString &section, const QString &key);
bool yEraseIniSection(const QString &path, const QString &section);

#pragma once
// Window geometry and column layouts of the companion programs, kept in
// their own section of the shared settings.ini (single-key writes, so the
// other programs' keys stay).

#include <QByteArray>
#include <QString>

QByteArray yReadWindowState(const QString &section, const QString &key);
void yWriteWindowState(const QString &section, const QString &key, const QByteArray &state);

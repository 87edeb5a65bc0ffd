/*
 * Stores binary window state as Base64, because an ini value is text; reading reverses this, and
 * an empty value gives an empty array.
 */
#include "companions/yWindowState.h"

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

QByteArray yReadWindowState(const QString &section, const QString &key)
{
    const auto ini = TyaIniFile::open(yConfigDir() + QStringLiteral("settings.ini"));
    return QByteArray::fromBase64(ini->readString(section, key).toLatin1());
}

void yWriteWindowState(const QString &section, const QString &key, const QByteArray &state)
{
    yWriteIniString(yConfigDir() + QStringLiteral("settings.ini"), section, key, QString::fromLatin1(state.toBase64()));
}

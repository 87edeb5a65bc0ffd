/*
 * Reads a value from an INI file, either plainly through the cached parse or as a counter. A
 * counter is read afresh from disk and written back one higher, both under one lock.
 */
#include "core/rules/yValueList.h"

#include "core/base/yDebugLog.h"
#include "shared/TyaIniFile.h"
#include "shared/yTextCodec.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &counterLock()
{
    static QMutex m;
    return m;
}

// Straight from disk: the counter must never come from a stale parse.
TyaIniFile readNow(const QString &file)
{
    TyaDecodedText decoded;
    if (!yReadTextFile(file, decoded))
        return TyaIniFile();
    return TyaIniFile::fromText(decoded.text);
}

} // namespace

bool yReadValueList(const QString &file, const QString &section, const QString &key, bool autoCount,
                    QString &value)
{
    if (!QFileInfo(file).isFile())
        return false;
    if (!autoCount) {
        value = TyaIniFile::open(file)->readString(section, key);
        return true;
    }
    QMutexLocker lock(&counterLock());
    const int n = readNow(file).readInteger(section, key, 0);
    value = QString::number(n);
    // Widened before adding, so 2147483647 + 1 does not overflow an int. A counter that is missing
    // hands out 0 and stores 1.
    if (!yWriteIniInteger(file, section, key, qint64(n) + 1))
        yDebugLog(QStringLiteral("ValueList counter not written: ") + file, 0);
    return true;
}

/*
 * Gives computed and published checksums the same lower-case form, so the two can be compared byte
 * for byte.
 */
#include "companions/yFileHash.h"

#include <QCryptographicHash>
#include <QFile>

QByteArray ySha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error part-way must not pass off the hash of a part as the file's.
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

std::optional<QByteArray> yParsePublishedSha256(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && !QChar::isSpace(uchar(trimmed[end])))
        ++end;
    const QByteArray word = trimmed.left(end).toLower();
    // A blank text ends here with an empty word.
    if (word.size() != 64)
        return std::nullopt;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    return word;
}

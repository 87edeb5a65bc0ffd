#pragma once
// Splitting one fuzz input into several texts: parts are separated by a NUL
// byte and read as UTF-8 (invalid sequences become replacement characters).
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

inline QStringList fuzzTexts(const std::uint8_t *data, std::size_t size, int parts)
{
    QStringList texts;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= size && texts.size() < parts - 1; ++i) {
        if (i == size || data[i] == 0) {
            texts << QString::fromUtf8(reinterpret_cast<const char *>(data + begin), qsizetype(i - begin));
            begin = i + 1;
        }
    }
    texts << (begin < size ? QString::fromUtf8(reinterpret_cast<const char *>(data + begin), qsizetype(size - begin))
                           : QString());
    while (texts.size() < parts)
        texts << QString();
    return texts;
}

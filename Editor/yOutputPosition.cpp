/*
 * Turns an output line into an offset: "Pos=123" and "123" both give 123, while "-1" and "Pos="
 * give nothing.
 */
#include "Editor/yOutputPosition.h"

std::optional<qsizetype> yOutputPosition(const QString &line)
{
    QString rest = line.trimmed();
    if (rest.startsWith(QLatin1String("Pos="), Qt::CaseInsensitive))
        rest = rest.mid(4);
    bool ok = false;
    const qlonglong value = rest.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return qsizetype(value);
}

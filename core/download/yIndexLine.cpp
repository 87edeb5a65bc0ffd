#include "core/download/yIndexLine.h"

#include <QList>

bool yParseIndexLine(QStringView line, qint64 &start, qint64 &end)
{
    QList<QStringView> parts;
    for (QStringView part : line.tokenize(u';', Qt::SkipEmptyParts)) {
        parts.append(part);
        if (parts.size() == 2)
            break;
    }
    auto number = [&](int i) {
        if (i >= parts.size())
            return qint64(-1);
        bool ok = false;
        const qint64 v = parts[i].trimmed().toLongLong(&ok);
        return ok ? v : qint64(-1);
    };
    start = number(0);
    end = number(1);
    return start != -1 && end != -1;
}

QByteArray yIndexLineText(qint64 start, qint64 end)
{
    return QByteArray::number(start) + ';' + QByteArray::number(end);
}

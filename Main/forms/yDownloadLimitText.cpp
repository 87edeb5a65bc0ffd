/*
 * Builds one translated status line from the limits above zero, joined by commas; zero or a
 * negative value means no limit and adds no part.
 */
#include "yDownloadLimitText.h"

#include "gui/yLang.h"

#include <QLocale>
#include <QStringList>

QString yDownloadLimitText(qint64 speedLimit, qint64 itemSpeedLimit, int perHostConnections)
{
    // Units step by 1024 with two decimals in the system locale: 1536 becomes "1.50 kB/s" where
    // the decimal sign is a point.
    auto rate = [](qint64 bytes) {
        return QLocale::system().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat) + QStringLiteral("/s");
    };
    QStringList parts;
    if (speedLimit > 0)
        parts << rate(speedLimit);
    if (itemSpeedLimit > 0)
        parts << yLang("rsLimitEach", "each") + QLatin1Char(' ') + rate(itemSpeedLimit);
    if (perHostConnections > 0)
        parts << QString::number(perHostConnections) + QLatin1Char(' ') + yLang("rsLimitPerHost", "per host");
    if (parts.isEmpty())
        return QString();
    return yLang("rsLimit", "Limit:") + QLatin1Char(' ') + parts.join(QStringLiteral(", "));
}

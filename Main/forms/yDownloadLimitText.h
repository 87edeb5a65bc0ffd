#pragma once
// The download limits in effect as a status text, e.g.
// "Limit: 4.00 MB/s, each 2.00 MB/s, 4 per host"; empty without limits.

#include <QString>

QString yDownloadLimitText(qint64 speedLimit, qint64 itemSpeedLimit, int perHostConnections);

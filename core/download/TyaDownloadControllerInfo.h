#pragma once
// The settings the download controller hands to every transfer client.
#include "shared/yUserAgent.h"

#include <QString>

struct TyaDownloadControllerInfo {
    int FPerThreadCount = 12;        // chunk threads per download
    QString FOutputPath;             // root folder of the downloaded files
    int FDownloadThreadCount = 0;    // downloads at once; 0 starts nothing
    int FReadTimeOut = 6000;         // ms
    bool FIgnoreExists = false;
    bool FAutoSetDir = false;
    qint64 FFilterFileSize = 0;      // KB
    QString FFileSizeOper;
    bool FIgnoreFailed = false;      // a normal start leaves failed items alone
    int FSaveType = 0;
    int FRetryCount = 3;             // retries of one chunk request
    bool FCheckFileType = false;
    bool FOverwriteMode = false;
    QString FUserAgent = yBuiltInUserAgent();
    qint64 FPerGetBytes = 102400;    // chunk size; 0 or less: one chunk per file
    int FResponseTimeOut = 60;       // stall limit, seconds
    int FResponseTimeOutMs = 0;      // > 0: the stall limit in milliseconds instead
    bool FUTF8Encoding = true;
    int FAutoRetryCount = 6;         // restarts after a stall or a non-final failure
    int FPerHostConnections = 0;     // connections to one host across downloads; 0: no cap
    qint64 FSpeedLimit = 0;          // bytes per second of all downloads together; 0: none
    qint64 FItemSpeedLimit = 0;      // bytes per second of each download; 0: none
};

#pragma once
// The command line of trawlex-run. Parsing only: what each mode does lives
// in its own file (TyaDownloadRun for --download).

#include <QString>
#include <QStringList>

struct TyaRunnerOptions {
    enum Mode { None, Download, Help };
    Mode RunMode = None;
    QStringList Urls;           // --download <url>...
    QString OutputFolder;       // --output <folder>, default the current folder
    int Threads = 12;           // --threads N: connections per file
    qint64 ChunkBytes = 102400; // --chunk BYTES: 0 = one chunk per file
    int Parallel = 20;          // --parallel N: files at once
    qint64 LimitRate = 0;       // --limit-rate RATE: bytes/s of all files together, 0: none
    qint64 LimitRateEach = 0;   // --limit-rate-each RATE: bytes/s of each file, 0: none
    int PerHost = 0;            // --per-host N: connections to one host, 0: no cap
    QString Error;              // set when the command line is wrong
};

TyaRunnerOptions yParseRunnerOptions(const QStringList &arguments);
// "500k", "2M", "1.5m", "100000" (k, m, g: 1024 powers) in bytes; -1 when
// the text is no rate.
qint64 yParseRate(const QString &text);
QString yRunnerUsage();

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
    QString Error;              // set when the command line is wrong
};

TyaRunnerOptions yParseRunnerOptions(const QStringList &arguments);
QString yRunnerUsage();

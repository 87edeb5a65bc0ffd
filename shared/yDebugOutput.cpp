/*
 * Turns each line into UTF-8 bytes first, then writes them to stderr and the optional file under
 * one lock, so traces from different threads do not mix.
 */
#include "shared/yDebugOutput.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {
QMutex outputLock;
QString logFilePath;
} // namespace

void ySetDebugLogFile(const QString &path)
{
    QMutexLocker lock(&outputLock);
    logFilePath = path;
}

void yOutputDebugString(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    QMutexLocker lock(&outputLock);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    if (!logFilePath.isEmpty()) {
        // Opened and closed per line, so the text has left the program's buffers before the call
        // returns.
        if (FILE *f = std::fopen(logFilePath.toLocal8Bit().constData(), "ab")) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
            std::fclose(f);
        }
    }
}

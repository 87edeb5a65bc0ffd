#pragma once
// Helpers of the download tests: an event loop that runs until a condition
// holds, files of random bytes and their SHA-256, and a controller set up
// for one test's output folder.

#include "core/download/TyaDownloadController.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <functional>
#include <ostream>

// QString in failure messages (<< item->FErrorMsg).
inline std::ostream &operator<<(std::ostream &os, const QString &text)
{
    return os << text.toStdString();
}

// Runs the event loop until done() or the time is up; answers done().
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::usleep(500);
    }
    return true;
}

inline QByteArray randomBytes(qsizetype size, quint32 seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

inline QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

inline QByteArray fileSha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// A controller writing into folder, with small limits so tests end fast.
inline void setUpController(TyaDownloadController &controller, const QString &folder)
{
    TyaDownloadControllerInfo &cfg = controller.DownloadInfo();
    cfg.FOutputPath = folder;
    cfg.FDownloadThreadCount = 4;
    cfg.FPerThreadCount = 4;
    cfg.FReadTimeOut = 3000;
    cfg.FRetryCount = 1;
}

// Starts the listed items and waits until every one has ended.
inline bool runToEnd(TyaDownloadController &controller, int timeoutMs = 60000)
{
    bool finished = false;
    controller.OnAllFinished = [&](TyaDownloadController *) { finished = true; };
    controller.Start(ydmNormal);
    return spinUntil([&] { return finished; }, timeoutMs);
}

#pragma once
// Appends a run's page requests and responses (and, when asked, downloaded
// files) to a web archive file as they happen: one gzip member per record
// (a plain file when the name does not end in ".gz"), each written and
// flushed whole, so a killed run leaves every record before the cut-off one
// readable. Safe to call from any thread (the parser threads); owned by the
// run that records.

#include "core/net/yWarcFormat.h"

#include <QFile>
#include <QMutex>
#include <QString>

class TyaWarcWriter
{
public:
    TyaWarcWriter() = default;
    TyaWarcWriter(const TyaWarcWriter &) = delete;
    TyaWarcWriter &operator=(const TyaWarcWriter &) = delete;

    // Opens path for appending and writes a warcinfo record. An archive
    // already there is kept (a cut-off tail of it is dropped); any other
    // file is refused, as is a folder or an unwritable place.
    bool Open(const QString &path, const QString &software, QString &error);
    bool IsOpen() const { return FFile.isOpen(); }
    QString Path() const { return FFile.fileName(); }

    // A request and its response, linked by WARC-Concurrent-To. truncated:
    // why the body was not read whole ("length", "time", "disconnect"; ""
    // when it was).
    void WriteExchange(const QString &url, const TyaHttpMessage &request, const TyaHttpMessage &response,
                       const QByteArray &truncated = QByteArray());
    // A file as a resource record.
    void WriteResource(const QString &url, const QString &contentType, const QByteArray &data);

    // A file as a resource record, read as it is written (files of any
    // size). false when it cannot be read.
    bool WriteResourceFile(const QString &url, const QString &path);

    qint64 RecordsWritten() const;

private:
    void Append(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &block);

    mutable QMutex FLock;
    QFile FFile;
    bool FGzip = true;
    qint64 FRecords = 0;
};

#include "core/net/TyaWarcWriter.h"

#include <QFileInfo>
#include <QMutexLocker>

bool TyaWarcWriter::Open(const QString &path, const QString &software, QString &error)
{
    QMutexLocker lock(&FLock);
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    FGzip = path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
    FFile.setFileName(path);
    qint64 keep = 0;
    if (info.exists() && info.size() > 0) {
        // Only an archive is added to; a file of anything else stays as it is.
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2").arg(path, old.errorString());
            return false;
        }
        const QList<TyaWarcRecord> records = yReadWarcRecords(old.readAll(), &keep);
        if (records.isEmpty() || records.first().Type() != "warcinfo") {
            error = QStringLiteral("%1 exists and is no web archive; it is left as it is").arg(path);
            return false;
        }
    }
    if (!FFile.open(QIODevice::ReadWrite)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, FFile.errorString());
        return false;
    }
    // Records after a cut-off one could not be read: the tail goes.
    if (!FFile.resize(keep) || !FFile.seek(keep)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, FFile.errorString());
        FFile.close();
        return false;
    }
    lock.unlock();
    const QByteArray fields = "software: " + software.toUtf8() + "\r\nformat: WARC File Format 1.1\r\n"
                              + "conformsTo: http://iipc.github.io/warc-specifications/specifications/warc-format/warc-1.1/\r\n";
    Append({{"WARC-Type", "warcinfo"},
            {"WARC-Date", yWarcDate()},
            {"WARC-Filename", info.fileName().toUtf8()},
            {"WARC-Record-ID", yWarcRecordId()},
            {"Content-Type", "application/warc-fields"}},
           fields);
    return true;
}

void TyaWarcWriter::WriteExchange(const QString &url, const TyaHttpMessage &request, const TyaHttpMessage &response,
                                  bool truncated)
{
    const QByteArray date = yWarcDate();
    const QByteArray responseId = yWarcRecordId();
    const QByteArray target = url.toUtf8();
    QList<QPair<QByteArray, QByteArray>> fields = {{"WARC-Type", "response"},
                                                   {"WARC-Target-URI", target},
                                                   {"WARC-Date", date},
                                                   {"WARC-Record-ID", responseId},
                                                   {"Content-Type", "application/http;msgtype=response"},
                                                   {"WARC-Payload-Digest", yWarcSha1Digest(response.Body)}};
    if (truncated)
        fields.append(qMakePair(QByteArray("WARC-Truncated"), QByteArray("unspecified")));
    Append(fields, yHttpMessageBytes(response));
    Append({{"WARC-Type", "request"},
            {"WARC-Target-URI", target},
            {"WARC-Date", date},
            {"WARC-Record-ID", yWarcRecordId()},
            {"WARC-Concurrent-To", responseId},
            {"Content-Type", "application/http;msgtype=request"}},
           yHttpMessageBytes(request));
}

void TyaWarcWriter::WriteResource(const QString &url, const QString &contentType, const QByteArray &data)
{
    Append({{"WARC-Type", "resource"},
            {"WARC-Target-URI", url.toUtf8()},
            {"WARC-Date", yWarcDate()},
            {"WARC-Record-ID", yWarcRecordId()},
            {"Content-Type", contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType.toUtf8()},
            {"WARC-Payload-Digest", yWarcSha1Digest(data)}},
           data);
}

qint64 TyaWarcWriter::RecordsWritten() const
{
    QMutexLocker lock(&FLock);
    return FRecords;
}

void TyaWarcWriter::Append(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &block)
{
    // Built and compressed outside the lock; written in one piece.
    const QByteArray record = yWarcRecordBytes(fields, block);
    const QByteArray bytes = FGzip ? yGzipMember(record) : record;
    QMutexLocker lock(&FLock);
    if (!FFile.isOpen())
        return;
    FFile.write(bytes);
    FFile.flush();
    ++FRecords;
}

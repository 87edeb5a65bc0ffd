/*
 * Adds records to one web archive file, plain or gzip-compressed by the ending of its name. Open
 * comes first: it checks what the file holds, cuts off a damaged tail and writes a warcinfo
 * record. After that, WriteExchange and WriteResource build their records in memory and hand them
 * to Append, while WriteResourceFile copies a file into the archive piece by piece. FLock keeps
 * records of several threads from running into each other.
 */
#include "core/net/TyaWarcWriter.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutexLocker>

#include <zlib.h>

// Starts a new archive or continues an existing one; on false, error says why. The content is
// checked through a separate read-only handle, so a refused file is not changed.
bool TyaWarcWriter::Open(const QString &path, const QString &software, QString &error)
{
    QMutexLocker lock(&FLock);
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    if (info.isSymLink()) {
        error = QStringLiteral("%1 is a symbolic link; an archive is not written through one").arg(path);
        return false;
    }
    FGzip = path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
    FFile.setFileName(path);
    // Length of the readable part. If the last record of a 5000-byte archive starts at 4200 and is
    // cut off, keep is 4200: the last 800 bytes go and new records start there.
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
    // ReadWrite creates a missing file but does not empty an existing one, as WriteOnly alone
    // would.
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
    // Append takes FLock itself; still holding it here would block this thread for good on a plain
    // QMutex.
    lock.unlock();
    const QByteArray fields = "software: " + software.toUtf8() + "\r\nformat: WARC File Format 1.1\r\n";
    // Each successful Open adds such a record, so a continued archive holds several, and
    // RecordsWritten counts it too.
    Append({{"WARC-Type", "warcinfo"},
            {"WARC-Date", yWarcDate()},
            {"WARC-Filename", info.fileName().toUtf8()},
            {"WARC-Record-ID", yWarcRecordId()},
            {"Content-Type", "application/warc-fields"}},
           fields);
    return true;
}

void TyaWarcWriter::WriteExchange(const QString &url, const TyaHttpMessage &request, const TyaHttpMessage &response,
                                  const QByteArray &truncated)
{
    const QByteArray date = yWarcDate();
    // Taken beforehand because the request record names it in WARC-Concurrent-To. The two records
    // are appended separately, so another thread's record may come between them; the id ties them
    // together, not their position.
    const QByteArray responseId = yWarcRecordId();
    const QByteArray target = url.toUtf8();
    QList<QPair<QByteArray, QByteArray>> fields = {{"WARC-Type", "response"},
                                                   {"WARC-Target-URI", target},
                                                   {"WARC-Date", date},
                                                   {"WARC-Record-ID", responseId},
                                                   {"Content-Type", "application/http;msgtype=response"},
                                                   {"WARC-Payload-Digest", yWarcSha1Digest(response.Body)}};
    if (!truncated.isEmpty())
        fields.append(qMakePair(QByteArray("WARC-Truncated"), truncated));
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

// FGzip is read without the lock, so Open has to return before other threads write. Records
// offered while the file is closed are dropped and not counted.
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

// The file is never held in memory whole. On any failure the archive is cut back to where the
// record began, and the answer is false.
bool TyaWarcWriter::WriteResourceFile(const QString &url, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The digests come first in the head: one pass to hash, one to write.
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    if (!sha1.addData(&file))
        return false;
    const QByteArray digest = "sha1:" + yBase32(sha1.result());
    // The position after hashing is the number of bytes the digest covers, so length and digest
    // agree even if the file grows later.
    const qint64 length = file.pos();
    // Goes by the file name only; the content is not looked at.
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
    const QByteArray head = yWarcRecordHead({{"WARC-Type", "resource"},
                                             {"WARC-Target-URI", url.toUtf8()},
                                             {"WARC-Date", yWarcDate()},
                                             {"WARC-Record-ID", yWarcRecordId()},
                                             {"Content-Type", type},
                                             {"WARC-Payload-Digest", digest}},
                                            digest, length);
    if (!file.seek(0))
        return false;
    // Held to the end, since the record is written in many pieces. Hashing was done before, so
    // other writers do not wait for it.
    QMutexLocker lock(&FLock);
    if (!FFile.isOpen())
        return false;
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer, so the record
    // becomes a gzip member of its own.
    if (FGzip)
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const qint64 start = FFile.pos();
    bool ok = true;
    // Once ok is false it stays false, and later calls write nothing more. The call with last set
    // closes the gzip member.
    auto put = [&](const QByteArray &data, bool last) {
        if (!FGzip) {
            ok = ok && FFile.write(data) == data.size();
            return;
        }
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        z.avail_in = uInt(data.size());
        char out[65536];
        int rc = Z_OK;
        // A full output buffer may mean that more is pending, so deflate is called again; a 1 MiB
        // chunk that hardly compresses takes some sixteen rounds of 64 KiB. The last call goes on
        // until the stream has ended.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype produced = qsizetype(sizeof out - z.avail_out);
            ok = ok && FFile.write(out, produced) == produced;
        } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    };
    put(head, false);
    qint64 copied = 0;
    while (ok && copied < length) {
        // Never reads past length, so bytes added to the file meanwhile stay out. A length of
        // 2500000 is read as 1048576, 1048576 and 402848 bytes.
        const QByteArray chunk = file.read(qMin<qint64>(1 << 20, length - copied));
        if (chunk.isEmpty())
            break;
        copied += chunk.size();
        put(chunk, false);
    }
    // A file that shrank meanwhile would leave a record that lies.
    ok = ok && copied == length;
    // These two line ends close a WARC record and belong inside its gzip member. Called after a
    // failure too, it leads on to deflateEnd, which frees zlib's memory.
    put(QByteArrayLiteral("\r\n\r\n"), true);
    if (FGzip)
        deflateEnd(&z);
    if (!ok) {
        // Drops the partial record; the seek is needed because the position would otherwise lie
        // behind the new end.
        FFile.resize(start);
        FFile.seek(start);
        return false;
    }
    FFile.flush();
    ++FRecords;
    return true;
}

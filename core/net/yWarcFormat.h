#pragma once
// The web archive (WARC 1.1) wire format as pure functions: a record's
// bytes from its fields and block, the sha1 digests in base32, one gzip
// member per record, the records of an archive file (a cut-off last record
// is left out) and the HTTP message inside a request or response record.
// No state; any thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TyaWarcRecord
{
    QList<QPair<QByteArray, QByteArray>> Fields; // named fields in file order, without the version line
    QByteArray Block;
    qint64 Offset = 0; // of the record (its gzip member) in the file

    QByteArray Field(const QByteArray &name) const; // "" when missing; names compare ignoring case
    QByteArray Type() const { return Field("WARC-Type"); }
    QString TargetUri() const { return QString::fromUtf8(Field("WARC-Target-URI")); }
};

// An HTTP message as a request or response record holds it.
struct TyaHttpMessage
{
    QByteArray StartLine;  // "GET /a HTTP/1.1" or "HTTP/1.1 200 OK"
    QStringList Headers;   // "Name: value"
    QByteArray Body;
};

// "sha1:" and the base32 form of the SHA-1 of data.
QByteArray yWarcSha1Digest(const QByteArray &data);
// RFC 4648 base32, upper case, with padding.
QByteArray yBase32(const QByteArray &data);
// "<urn:uuid:...>"
QByteArray yWarcRecordId();
// Now in UTC as "2027-01-02T21:52:27Z".
QByteArray yWarcDate();

// The bytes of one record: version line, fields, Content-Length and
// WARC-Block-Digest (added here), blank line, block, two line ends.
QByteArray yWarcRecordBytes(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &block);
// The head alone (up to and with the blank line) of a record whose block
// has that digest and length, for blocks written as they are read.
QByteArray yWarcRecordHead(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &blockDigest,
                           qint64 blockLength);
// data as one complete gzip member.
QByteArray yGzipMember(const QByteArray &data);

// Every complete record of an archive (gzip members or plain, as the file
// starts). validEnd: the end of the last complete record, where a cut-off
// tail begins; error: why reading stopped early ("" at a clean end).
QList<TyaWarcRecord> yReadWarcRecords(const QByteArray &file, qint64 *validEnd = nullptr, QString *error = nullptr);

QByteArray yHttpMessageBytes(const TyaHttpMessage &message);
// false when the block holds no HTTP message head.
bool yParseHttpMessage(const QByteArray &block, TyaHttpMessage &message);

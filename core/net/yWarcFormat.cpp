/*
 * Writes and reads archive records as byte arrays, without touching files or keeping state. On the
 * way out, yWarcRecordBytes puts a head with digest and length before the block, and yGzipMember
 * can wrap the result. On the way in, yReadWarcRecords looks at the first two bytes, inflates
 * member by member or reads plain bytes, and lets parseRecord cut out each record. HTTP messages
 * are built and split separately, as the block of such a record.
 */
#include "core/net/yWarcFormat.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUuid>

#include <zlib.h>

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// One record from plain bytes at pos; pos moves past it. false when the
// bytes end before the record does or are no record.
bool parseRecord(const QByteArray &data, qsizetype &pos, TyaWarcRecord &record, QString &error)
{
    const qsizetype headEnd = data.indexOf("\r\n\r\n", pos);
    if (headEnd < 0) {
        error = QStringLiteral("cut off in a record's head");
        return false;
    }
    // Splitting at "\n" leaves a "\r" at the end of each line, which trimmed() removes below.
    const QList<QByteArray> lines = data.mid(pos, headEnd - pos).split('\n');
    if (lines.isEmpty() || !lines[0].startsWith("WARC/")) {
        error = QStringLiteral("no WARC record at byte %1").arg(pos);
        return false;
    }
    record.Fields.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A field needs at least one character of name before its colon.
        if (colon <= 0) {
            error = QStringLiteral("a bad field line in the record at byte %1").arg(pos);
            return false;
        }
        record.Fields.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    bool ok = false;
    const qint64 length = record.Field("Content-Length").toLongLong(&ok);
    if (!ok || length < 0) {
        error = QStringLiteral("no Content-Length in the record at byte %1").arg(pos);
        return false;
    }
    const qsizetype blockStart = headEnd + 4;
    // The size is subtracted rather than added to length, so a huge Content-Length cannot
    // overflow. The last 4 are the two line ends that close a record.
    if (length > data.size() - blockStart - 4) {
        error = QStringLiteral("the record at byte %1 is cut off").arg(pos);
        return false;
    }
    record.Block = data.mid(blockStart, qsizetype(length));
    pos = blockStart + qsizetype(length);
    if (data.mid(pos, 4) != "\r\n\r\n") {
        // pos already stands behind the block here, so the message names the Offset the caller set
        // beforehand.
        error = QStringLiteral("the record at byte %1 does not end where its Content-Length says").arg(record.Offset);
        return false;
    }
    pos += 4;
    return true;
}

// The member at offset inflated; false when it is cut off or damaged.
bool inflateMember(const QByteArray &file, qsizetype offset, QByteArray &out, qsizetype &consumed)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so the member's
    // checksum is verified too.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + offset));
    z.avail_in = uInt(file.size() - offset);
    char buffer[65536];
    int rc = Z_OK;
    out.clear();
    // Each round takes out up to 64 KB. Input that runs out before the member ends leads to
    // Z_BUF_ERROR, damage to another error code; only Z_STREAM_END counts as success.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    // inflate stops at the end of the member and leaves the rest unread, so total_in is the
    // distance to the next member.
    consumed = qsizetype(z.total_in);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

} // namespace

QByteArray TyaWarcRecord::Field(const QByteArray &name) const
{
    // With a repeated field the first one in file order wins.
    for (const auto &field : Fields)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    return QByteArray();
}

QByteArray yBase32(const QByteArray &data)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray out;
    quint64 buffer = 0;
    int bits = 0;
    for (const char c : data) {
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        // At most 4 bits wait between bytes, and the mask drops bits already written. The byte
        // 0x66 (01100110) gives 01100 = 12, "M", and leaves 110.
        while (bits >= 5) {
            out.append(kAlphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // The remaining bits are filled with zeros on the right: 110 becomes 11000 = 24, "Y", and
    // padding makes it "MY======". A SHA-1 of 160 bits divides evenly into 32 characters and gets
    // none.
    if (bits > 0)
        out.append(kAlphabet[(buffer << (5 - bits)) & 31]);
    while (out.size() % 8)
        out.append('=');
    return out;
}

QByteArray yWarcSha1Digest(const QByteArray &data)
{
    return "sha1:" + yBase32(QCryptographicHash::hash(data, QCryptographicHash::Sha1));
}

QByteArray yWarcRecordId()
{
    return "<urn:uuid:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + ">";
}

QByteArray yWarcDate()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
}

QByteArray yWarcRecordBytes(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &block)
{
    return yWarcRecordHead(fields, yWarcSha1Digest(block), block.size()) + block + kCrLf + kCrLf;
}

QByteArray yWarcRecordHead(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &blockDigest,
                           qint64 blockLength)
{
    QByteArray out = "WARC/1.1\r\n";
    for (const auto &field : fields) {
        // A line break in a value (a URL from a page) would start a field of its own.
        QByteArray value = field.second;
        value.replace('\r', ' ').replace('\n', ' ');
        out += field.first + ": " + value + kCrLf;
    }
    out += "WARC-Block-Digest: " + blockDigest + kCrLf;
    out += "Content-Length: " + QByteArray::number(blockLength) + kCrLf + kCrLf;
    return out;
}

QByteArray yGzipMember(const QByteArray &data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound must come after deflateInit2, as it depends on the settings made there. With
    // room for the worst case, a single deflate call with Z_FINISH can complete the member.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case; only the bytes written are kept.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QList<TyaWarcRecord> yReadWarcRecords(const QByteArray &file, qint64 *validEnd, QString *error)
{
    QList<TyaWarcRecord> records;
    QString why;
    qsizetype end = 0;
    // The two bytes that start every gzip member decide for the whole archive.
    const bool gzip = file.size() >= 2 && quint8(file[0]) == 0x1f && quint8(file[1]) == 0x8b;
    if (gzip) {
        QByteArray member;
        while (end < file.size()) {
            qsizetype consumed = 0;
            if (!inflateMember(file, end, member, consumed)) {
                why = QStringLiteral("the record at byte %1 is cut off or damaged").arg(end);
                break;
            }
            // A member may hold more than one record.
            QList<TyaWarcRecord> inMember;
            qsizetype pos = 0;
            bool whole = true;
            while (pos < member.size()) {
                TyaWarcRecord record;
                record.Offset = end;
                if (!parseRecord(member, pos, record, why)) {
                    whole = false;
                    break;
                }
                inMember.append(record);
            }
            // A member counts as a whole or not at all: end can only stand between members, so a
            // broken second record also drops the first one from the result.
            if (!whole)
                break;
            records += inMember;
            end += consumed;
        }
    } else {
        while (end < file.size()) {
            TyaWarcRecord record;
            record.Offset = end;
            qsizetype pos = end;
            if (!parseRecord(file, pos, record, why))
                break;
            records.append(record);
            // end moves only past a complete record, so after a failure it still marks where the
            // bad one starts.
            end = pos;
        }
    }
    // At a clean end this is the size of the input and the error text is empty.
    if (validEnd)
        *validEnd = end;
    if (error)
        *error = why;
    return records;
}

QByteArray yHttpMessageBytes(const TyaHttpMessage &message)
{
    QByteArray out = message.StartLine + kCrLf;
    for (const QString &header : message.Headers)
        out += header.toUtf8() + kCrLf;
    out += kCrLf;
    out += message.Body;
    return out;
}

bool yParseHttpMessage(const QByteArray &block, TyaHttpMessage &message)
{
    qsizetype headEnd = block.indexOf("\r\n\r\n");
    qsizetype bodyStart = headEnd + 4;
    // Without a blank line in "\r\n" form, bare "\n" line ends are tried; the body then starts 2
    // bytes after the head instead of 4.
    if (headEnd < 0) {
        headEnd = block.indexOf("\n\n");
        bodyStart = headEnd + 2;
    }
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = block.left(headEnd).split('\n');
    message.StartLine = lines.value(0).trimmed();
    // A block that begins with a line break has an empty start line and is no message. StartLine
    // has been overwritten by then, even though the answer is false.
    if (message.StartLine.isEmpty())
        return false;
    message.Headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            message.Headers << QString::fromUtf8(lines[i].trimmed());
    // All the rest is the body; a Content-Length among the headers is not consulted.
    message.Body = block.mid(bodyStart);
    return true;
}

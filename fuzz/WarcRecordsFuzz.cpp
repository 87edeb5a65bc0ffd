// Arbitrary archive bytes: reading never goes past what it was given, the
// records it answers end where it says the whole ones end, and they read
// back the same when written again.
#include "core/net/yWarcFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qint64 validEnd = -1;
    QString error;
    const QList<TyaWarcRecord> records = yReadWarcRecords(bytes, &validEnd, &error);
    if (validEnd < 0 || validEnd > bytes.size() || (validEnd < bytes.size() && error.isEmpty()))
        abort();
    for (const TyaWarcRecord &record : records) {
        TyaHttpMessage message;
        yParseHttpMessage(record.Block, message);
        QList<QPair<QByteArray, QByteArray>> fields;
        for (const auto &field : record.Fields)
            if (field.first.compare("Content-Length", Qt::CaseInsensitive) != 0
                && field.first.compare("WARC-Block-Digest", Qt::CaseInsensitive) != 0)
                fields.append(field);
        const QList<TyaWarcRecord> again = yReadWarcRecords(yGzipMember(yWarcRecordBytes(fields, record.Block)));
        if (again.size() != 1 || again.first().Block != record.Block)
            abort();
    }
    return 0;
}

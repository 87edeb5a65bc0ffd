#include "core/download/yAnswerCheck.h"

#include "core/net/TyaBackOff.h"
#include "core/net/yContentRange.h"
#include "core/net/yEntityValidator.h"
#include "core/net/yHttpHeaders.h"

namespace {

// The Content-Length of an answer's headers; -1 when not given.
qint64 bodyLength(const QStringList &rawHeaders)
{
    bool ok = false;
    const qint64 length = yHeaderValue(rawHeaders, QStringLiteral("Content-Length")).toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

TyaAnswerVerdict refuse(const QString &why)
{
    TyaAnswerVerdict v;
    v.Verdict = TyaAnswerVerdict::Refuse;
    v.Error = why;
    return v;
}

TyaAnswerVerdict sizeDisagrees(qint64 size, bool ranged)
{
    TyaAnswerVerdict v;
    v.Verdict = TyaAnswerVerdict::SizeDisagrees;
    v.AnswerSize = size;
    v.AnswerRanged = ranged;
    return v;
}

} // namespace

TyaAnswerVerdict yCheckAnswer(const TyaAnswerQuestion &asked, int code, const QString &statusLine,
                              const QStringList &rawHeaders)
{
    if (code >= 300 || code < 200) {
        // An error page is never written into the part file.
        TyaAnswerVerdict v = refuse(QStringLiteral("Server answered %1 (%2)").arg(code).arg(statusLine));
        if (code == 429 || code == 503)
            v.RetryAfterMs = yRetryAfterMs(rawHeaders);
        return v;
    }
    const QString contentRange = yHeaderValue(rawHeaders, QStringLiteral("Content-Range"));
    const std::optional<TyaContentRange> range = yParseContentRange(contentRange);
    if (asked.Ranged && !asked.IfRange.isEmpty() && (code == 200 || code == 206)) {
        // A range answer is the version asked for unless it names another; a
        // whole answer to If-Range is another version unless it names the
        // same (then the server just ignores ranges).
        const TyaValidatorMatch match = yCompareValidator(asked.IfRange, rawHeaders);
        if (match != yvmSame && !(code == 206 && match == yvmUnknown)) {
            TyaAnswerVerdict v;
            v.Verdict = TyaAnswerVerdict::FileChanged;
            v.AnswerSize = code == 206 ? (range ? range->Total : -1) : bodyLength(rawHeaders);
            return v;
        }
    }
    const qint64 total = asked.TotalBytes;
    if (code == 206) {
        const QString mismatch = QStringLiteral("Content-Range does not match the request: ") + contentRange;
        if (!range || !asked.Ranged)
            return refuse(mismatch);
        if (range->Total > 0 && total > 0 && range->Total != total)
            return sizeDisagrees(range->Total, true);  // the file on the server is not the size planned
        if (range->First != asked.Start || (!asked.OpenEnded && range->Last > asked.RunEnd))
            return refuse(mismatch);
        // The body must be the claimed range, byte for byte.
        const qint64 length = bodyLength(rawHeaders);
        if (length >= 0 && length != range->Last - range->First + 1)
            return refuse(QStringLiteral("Content-Range does not match the body: ") + contentRange);
        if (length < 0 && asked.RunEnd > asked.ChunkEnd) {
            // A range answer of unknown length is known whole only once it
            // has ended, past the chunks a run would store before: one
            // chunk per request from now on, so a body that overruns its
            // Content-Range shows before its chunk is stored.
            TyaAnswerVerdict v = refuse(QStringLiteral("Range answer without Content-Length"));
            v.Verdict = TyaAnswerVerdict::RefuseRuns;
            return v;
        }
        TyaAnswerVerdict v;
        v.ClaimedEnd = range->Last;
        v.ServesRun = length >= 0;
        return v;
    }
    if (code != 200)
        return refuse(statusLine.isEmpty() ? QStringLiteral("Response code %1").arg(code) : statusLine);
    if (total > 0 && !asked.OpenEnded) {
        const qint64 length = bodyLength(rawHeaders);
        if (length >= 0 && length != total)
            return sizeDisagrees(length, false);  // the whole file, but not of the planned size
    }
    if (asked.Ranged && asked.Start > 0) {
        TyaAnswerVerdict v;
        v.Verdict = TyaAnswerVerdict::RangeIgnored;  // the whole file from offset 0
        return v;
    }
    return TyaAnswerVerdict();  // from offset 0: the bytes of this chunk come first
}

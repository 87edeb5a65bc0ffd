// What a chunk thread does with an answer's headers: every answer that is
// not the asked bytes keeps none of them, and says which way it is wrong.
#include "core/download/yAnswerCheck.h"

#include <gtest/gtest.h>

using V = TyaAnswerVerdict;

// Each row of the table hands one status code and header list to yCheckAnswer, together with the
// question it is meant to answer, and compares the verdict. Rows share nothing but the constant
// questions, and every expectation prints the row's name, so one failing row neither stops nor
// hides the others.
TEST(AnswerCheck, Verdicts)
{
    // Chunk [102400, 204799] of a 300000-byte file; the run asks up to 299999.
    TyaAnswerQuestion chunk;
    chunk.Ranged = true;
    chunk.Start = 102400;
    // Both ends are inclusive: 204799 - 102400 + 1 = 102400 bytes for the chunk, and 299999 -
    // 102400 + 1 = 197600 for the run, the Content-Length of the first row.
    chunk.ChunkEnd = 204799;
    chunk.RunEnd = 299999;
    chunk.TotalBytes = 300000;
    TyaAnswerQuestion single = chunk;
    // With the run ending where the chunk ends, a 206 without Content-Length is still taken; the
    // same omission on the longer run gives RefuseRuns.
    single.RunEnd = 204799;
    TyaAnswerQuestion tagged = chunk;
    tagged.IfRange = QStringLiteral("\"v1\"");
    TyaAnswerQuestion first = chunk;
    // A 200 body starts at byte 0, so it can serve this question, while the same answer to the
    // chunk at 102400 is RangeIgnored.
    first.Start = 0;
    first.ChunkEnd = 102399;

    struct Case {
        const char *name;
        // A reference, so the questions above must outlive the table; the default question written
        // inside a row lives as long as the array it initialises.
        const TyaAnswerQuestion &asked;
        int code;
        QStringList headers;
        V::Kind verdict;
        const char *error;
        // The size is compared for SizeDisagrees and FileChanged, claimedEnd and servesRun for
        // Take; in other rows -1 and false are fillers nobody reads.
        qint64 size, claimedEnd;
        bool servesRun;
    } cases[] = {
        {"the asked run", chunk, 206, {"Content-Range: bytes 102400-299999/300000", "Content-Length: 197600"}, V::Take, "", -1, 299999, true},
        {"less than asked", chunk, 206, {"Content-Range: bytes 102400-204799/300000", "Content-Length: 102400"}, V::Take, "", -1, 204799, true},
        {"star total", chunk, 206, {"Content-Range: bytes 102400-204799/*", "Content-Length: 102400"}, V::Take, "", -1, 204799, true},
        {"one chunk without length", single, 206, {"Content-Range: bytes 102400-204799/300000"}, V::Take, "", -1, 204799, false},
        {"a run without length", chunk, 206, {"Content-Range: bytes 102400-299999/300000"}, V::RefuseRuns, "without Content-Length", -1, -1, false},
        {"shifted start", chunk, 206, {"Content-Range: bytes 102401-204799/300000"}, V::Refuse, "does not match the request", -1, -1, false},
        {"past the run", single, 206, {"Content-Range: bytes 102400-299999/300000"}, V::Refuse, "does not match the request", -1, -1, false},
        {"garbled range", chunk, 206, {"Content-Range: bytes 102400-/300000"}, V::Refuse, "does not match the request", -1, -1, false},
        {"length not the range", chunk, 206, {"Content-Range: bytes 102400-204799/300000", "Content-Length: 5"}, V::Refuse, "does not match the body", -1, -1, false},
        {"another total", chunk, 206, {"Content-Range: bytes 102400-204799/600000"}, V::SizeDisagrees, "", 600000, -1, false},
        {"206 unasked", TyaAnswerQuestion{}, 206, {"Content-Range: bytes 0-9/10"}, V::Refuse, "does not match the request", -1, -1, false},
        {"whole file to a range", chunk, 200, {"Content-Length: 300000"}, V::RangeIgnored, "", -1, -1, false},
        {"whole file from the start", first, 200, {"Content-Length: 300000"}, V::Take, "", -1, -1, false},
        {"whole file of another size", first, 200, {"Content-Length: 5"}, V::SizeDisagrees, "", 5, -1, false},
        {"error page", chunk, 404, {"Content-Length: 20"}, V::Refuse, "Server answered 404", -1, -1, false},
        {"busy", chunk, 503, {"Retry-After: 7"}, V::Refuse, "Server answered 503", -1, -1, false},
        {"no content", chunk, 204, {}, V::Refuse, "HTTP/1.1 204", -1, -1, false},
        {"same version", tagged, 206, {"ETag: \"v1\"", "Content-Range: bytes 102400-204799/300000", "Content-Length: 102400"}, V::Take, "", -1, 204799, true},
        {"range of another version", tagged, 206, {"ETag: \"v2\"", "Content-Range: bytes 102400-204799/400000"}, V::FileChanged, "", 400000, -1, false},
        {"whole answer to If-Range", tagged, 200, {"ETag: \"v2\"", "Content-Length: 400000"}, V::FileChanged, "", 400000, -1, false},
        {"whole answer naming the version", tagged, 200, {"ETag: \"v1\"", "Content-Length: 300000"}, V::RangeIgnored, "", -1, -1, false},
    };
    for (const Case &c : cases) {
        // The status line is built from the code, for instance "HTTP/1.1 204 X", which is the text
        // the "no content" row looks for in the error.
        const V v = yCheckAnswer(c.asked, c.code, QStringLiteral("HTTP/1.1 %1 X").arg(c.code), c.headers);
        EXPECT_EQ(v.Verdict, c.verdict) << c.name;
        EXPECT_TRUE(v.Error.contains(QLatin1String(c.error))) << c.name << ": " << v.Error.toStdString();
        if (c.verdict == V::SizeDisagrees || c.verdict == V::FileChanged) {
            EXPECT_EQ(v.AnswerSize, c.size) << c.name;
        }
        if (c.verdict == V::Take) {
            // The last byte named by Content-Range, 204799 when the server sends less than the
            // run; a whole-file 200 leaves it at -1.
            EXPECT_EQ(v.ClaimedEnd, c.claimedEnd) << c.name;
            EXPECT_EQ(v.ServesRun, c.servesRun) << c.name;
        }
    }
    // The header counts seconds and the field milliseconds: 7 becomes 7000.
    EXPECT_EQ(yCheckAnswer(chunk, 503, QString(), {"Retry-After: 7"}).RetryAfterMs, 7000);
    // The answer of the "another total" row: it still counts as ranged although its size is not
    // accepted.
    EXPECT_TRUE(yCheckAnswer(chunk, 206, QString(), {"Content-Range: bytes 102400-204799/600000"}).AnswerRanged);
}

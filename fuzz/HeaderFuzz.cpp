// Arbitrary response header lines through the header readers.
#include "FuzzInput.h"
#include "core/download/yContentDisposition.h"
#include "core/net/yHttpHeaders.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fuzzTexts pads to two entries, so t[1] exists even without a NUL byte in the input; it is
    // then an empty header name.
    const QStringList t = fuzzTexts(data, size, 2);
    const QStringList lines = t[0].split(QLatin1Char('\n'));
    for (const QString &name : {QStringLiteral("Content-Type"), QStringLiteral("Set-Cookie"),
                                QStringLiteral("Content-Disposition"), t[1]}) {
        (void)yHeaderValue(lines, name);
    }
    {
        // These are kept across the loop, so each line meets the state its predecessors left.
        QString status;
        int code = -1;
        QStringList taken;
        for (const QString &line : lines)
            (void)yTakeHeaderLine(line, status, code, taken);
    }
    (void)yGetSetCookies(lines);
    for (const QString &line : lines) {
        (void)yIsTextContentType(line, true);
        (void)yMediaType(line);
        (void)yContentTypeCharset(line);
        (void)yContentDispositionFileName(line);
        // Whatever the text, the date must come back as a number, since NaN would fail every later
        // comparison.
        if (std::isnan(yHttpDateToOle(line)))
            abort();
    }
    return 0;
}

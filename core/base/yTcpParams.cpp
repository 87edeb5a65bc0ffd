/*
 * Reads one setting and writes at most one trace line; a std::exception on the way becomes a trace
 * line instead.
 */
#include "core/base/yTcpParams.h"

#include "core/base/yHttpSettings.h"
#include "shared/yDebugOutput.h"

void UpdateTCPParams()
{
    try {
        if (yGetDisableTcpipParams())
            return;
        yOutputDebugString(QStringLiteral("UpdateTCPParams: nothing to change on this system"));
    } catch (const std::exception &e) {
        yOutputDebugString(QStringLiteral("UpdateTCPParams Error: ") + QString::fromUtf8(e.what()));
    }
}

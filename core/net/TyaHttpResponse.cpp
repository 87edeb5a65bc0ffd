/*
 * Looks up headers of the final response and picks the failure text: transport error, then status
 * line, then bare code.
 */
#include "core/net/TyaHttpResponse.h"

#include "core/net/yHttpHeaders.h"

QString TyaHttpResponse::Header(const QString &name) const
{
    return yHeaderValue(RawHeaders, name);
}

QString TyaHttpResponse::FailureMessage() const
{
    if (TransportFailed())
        return ErrorText;
    if (!StatusLine.isEmpty())
        return StatusLine;
    return QStringLiteral("HTTP status %1").arg(StatusCode);
}

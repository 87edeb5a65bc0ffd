/*
 * Keeps the message as UTF-8 in the base, where Message() decodes it.
 */
#include "core/net/TyaHttpError.h"

TyaHttpError::TyaHttpError(const QString &message, int statusCode, int curlCode)
    : std::runtime_error(message.toStdString()), m_statusCode(statusCode), m_curlCode(curlCode)
{
}

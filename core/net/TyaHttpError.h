#pragma once
// The failure of an HTTP request: a final status of 400 or above, or a
// transport failure (no connection, timeout, broken or malformed answer,
// too many redirects), where StatusCode() is -1 and CurlCode() tells why.

#include <QString>

#include <stdexcept>

class TyaHttpError : public std::runtime_error
{
public:
    TyaHttpError(const QString &message, int statusCode, int curlCode = 0);

    int StatusCode() const { return m_statusCode; }
    int CurlCode() const { return m_curlCode; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    int m_statusCode;
    int m_curlCode;
};

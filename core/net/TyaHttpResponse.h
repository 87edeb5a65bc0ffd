#pragma once
// What one HTTP request brought back: status, the final response's header
// lines and the entity headers taken from them, the body (unless a write
// handler took it), the URL that answered and, for a transport failure,
// libcurl's code and message.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TyaHttpResponse
{
    int StatusCode = -1;          // -1: no response
    QString StatusLine;           // "HTTP/1.1 404 Not Found"
    QStringList RawHeaders;       // final response, "Name: value", no status line
    QList<QStringList> RedirectHeaders; // header lines of each redirect followed, in order
    qint64 ContentLength = -1;    // -1: not given
    QString ContentType;
    double LastModified = 0;      // OLE date-time, 0: not given
    QString EffectiveUrl;         // the URL that gave the final response
    int HttpVersion = 0;          // of the final response: 2, 11 or 10; 0: none
    QByteArray Body;
    int CurlCode = 0;             // CURLE_OK or the transport failure
    QString ErrorText;            // transport failure message

    bool TransportFailed() const { return CurlCode != 0; }
    // A transport failure or a final status of 400 or above.
    bool Failed() const { return TransportFailed() || StatusCode >= 400; }
    QString Header(const QString &name) const;
    // The message a TyaHttpError carries for this response.
    QString FailureMessage() const;
};

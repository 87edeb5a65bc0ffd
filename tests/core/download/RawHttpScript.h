#pragma once
// Scripted HTTP answers on raw sockets (TestRawServer) for the download
// tests: the request's method, path and range, and answers built by hand,
// so a test can send what no well-behaved server would.

#include "TestRawServer.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>

struct RawRequest {
    QByteArray method;
    QByteArray path;
    qint64 from = -1;
    qint64 to = -1;
    QByteArray text;
    bool has(const char *headerText) const { return text.contains(headerText); }
};

inline RawRequest parseRequest(const QByteArray &request)
{
    RawRequest r;
    r.text = request;
    const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    static const QRegularExpression range(QStringLiteral("Range: bytes=(\\d+)-(\\d*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = range.match(QString::fromLatin1(request));
    if (m.hasMatch()) {
        r.from = m.captured(1).toLongLong();
        r.to = m.captured(2).isEmpty() ? -1 : m.captured(2).toLongLong();
    }
    return r;
}

inline QByteArray answer(const QByteArray &status, const QList<QByteArray> &headers, const QByteArray &body = QByteArray())
{
    QByteArray text = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    for (const QByteArray &h : headers)
        text += h + "\r\n";
    return text + "\r\n" + body;
}

// The usual answers for a file: HEAD with its size, GET with the range.
inline QByteArray fileAnswer(const RawRequest &r, const QByteArray &data, const QList<QByteArray> &extra = {})
{
    const QByteArray length = "Content-Length: ";
    QList<QByteArray> headers = extra;
    headers << "Accept-Ranges: bytes";
    if (r.method == "HEAD")
        return answer("200 OK", headers << length + QByteArray::number(data.size()));
    if (r.from < 0)
        return answer("200 OK", headers << length + QByteArray::number(data.size()), data);
    const qint64 to = r.to < 0 || r.to >= data.size() ? data.size() - 1 : r.to;
    const QByteArray part = data.mid(r.from, to - r.from + 1);
    headers << length + QByteArray::number(part.size())
            << "Content-Range: bytes " + QByteArray::number(r.from) + '-' + QByteArray::number(to) + '/'
                   + QByteArray::number(data.size());
    return answer("206 Partial Content", headers, part);
}

inline TestRawServer::Script script(std::function<QByteArray(const RawRequest &)> respond)
{
    return [respond](TestRawServer &server, int socket, const QByteArray &request) {
        server.send(socket, respond(parseRequest(request)));
    };
}

inline QString rawUrl(const TestRawServer &server, const char *path)
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path));
}


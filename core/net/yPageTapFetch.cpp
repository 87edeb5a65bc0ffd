/*
 * Stores a finished request and its answer as HTTP messages in the run's archive, or looks up a
 * recorded answer. Both functions get their archive from TyaPageTap: recording does nothing
 * without a writer, and replaying throws without an archive or a matching page. The response comes
 * from the client's last one, so recording has to happen before the client makes its next request.
 */
#include "core/net/yPageTapFetch.h"

#include "core/net/TyaHttpClient.h"
#include "core/net/TyaHttpError.h"
#include "core/net/TyaPageArchive.h"
#include "core/net/TyaPageTap.h"
#include "core/net/TyaWarcWriter.h"

#include <QUrl>

void yRecordPageExchange(const QString &method, const QString &url, const TyaHttpClient &client,
                         const QByteArray &body, const QByteArray &truncated)
{
    TyaWarcWriter *writer = TyaPageTap::Recorder();
    const TyaHttpResponse &answer = client.lastResponse();
    if (!writer || answer.StatusCode < 0)
        return;
    const QUrl parsed(url);
    TyaHttpMessage request;
    QByteArray path = parsed.path(QUrl::FullyEncoded).toLatin1();
    if (parsed.hasQuery())
        path += '?' + parsed.query(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    request.StartLine = method.toLatin1() + ' ' + path + " HTTP/1.1";
    request.Headers << QStringLiteral("Host: ") + parsed.host(QUrl::FullyEncoded) + (parsed.port() > 0 ? QStringLiteral(":%1").arg(parsed.port()) : QString());
    if (!client.userAgent().isEmpty())
        request.Headers << QStringLiteral("User-Agent: ") + client.userAgent();
    if (!client.referer().isEmpty())
        request.Headers << QStringLiteral("Referer: ") + client.referer();
    TyaHttpMessage response;
    response.StartLine = answer.StatusLine.toLatin1();
    // The body is kept as it arrived after transfer decoding: the headers
    // say so.
    for (const QString &line : answer.RawHeaders) {
        const QString name = line.section(u':', 0, 0).trimmed();
        const bool isLength = name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0;
        // The stored body is no longer chunked, and its length is added anew below. A HEAD answer
        // keeps its Content-Length, which tells the size of a body that was not sent.
        if (name.compare(QLatin1String("Transfer-Encoding"), Qt::CaseInsensitive) == 0 || (isLength && method != u"HEAD"))
            continue;
        response.Headers << line;
    }
    // A truncated body gets no length, as its size would pass for that of the whole page.
    if (truncated.isEmpty() && method != u"HEAD")
        response.Headers << QStringLiteral("Content-Length: %1").arg(body.size());
    response.Body = body;
    writer->WriteExchange(url, request, response, truncated);
}

const TyaArchivedPage &yReplayedPage(const QString &method, const QString &url)
{
    const TyaPageArchive *archive = TyaPageTap::Replay();
    const TyaArchivedPage *page = archive ? archive->Find(method, url) : nullptr;
    if (!page)
        throw TyaHttpError(QStringLiteral("Not in the archive: %1 %2").arg(method, url), 0);
    return *page;
}

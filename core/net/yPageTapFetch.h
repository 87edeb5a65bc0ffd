#pragma once
// What the page fetch does at the recording and replay seam (TyaPageTap):
// an exchange written to the run's archive, a page taken from it. Called on
// the fetching thread.

#include <QByteArray>
#include <QString>

class TyaHttpClient;
struct TyaArchivedPage;

// Writes the request just made by client and the response it got (body:
// the bytes read; truncated: why not all of them, "" when all) when the run
// records; nothing otherwise.
void yRecordPageExchange(const QString &method, const QString &url, const TyaHttpClient &client,
                         const QByteArray &body, const QByteArray &truncated = QByteArray());

// The recorded answer to method and url; throws TyaHttpError when the
// archive has none (a replay never goes to the network).
const TyaArchivedPage &yReplayedPage(const QString &method, const QString &url);

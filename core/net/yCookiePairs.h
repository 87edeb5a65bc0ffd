#pragma once
// Cookie pairs ("a=1; b=2", as yGetSetCookies gives them or a rule sets
// them) and the cookie-store lines libcurl takes for them. The one rule
// for which pairs are sent: page fetches and transfer threads ask it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The pairs in order, names and values trimmed. A piece without "=" or
// with an empty name is no cookie; a pair or a host with a control
// character (codes below 32, 127) is refused, since it could end the
// store line or the request header early.
QList<QPair<QString, QString>> yParseCookiePairs(const QString &cookies);

// One host-only store line per pair (any path, no expiry) for host (a
// port or brackets around it are dropped); none for a host that is empty
// or holds a control character.
QList<QByteArray> yCookieStoreLines(const QString &host, const QString &cookies);

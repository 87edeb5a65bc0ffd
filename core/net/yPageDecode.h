#pragma once
// Turning a fetched page body into text.

#include <QByteArray>
#include <QString>

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped);
// otherwise the charset of the Content-Type, else that of a <meta charset>
// or http-equiv Content-Type in the first 4 KB, else the legacy code page.
QString yDecodePageBody(const QByteArray &body, const QString &contentType);

// The charset a page declares in its first 4 KB ("" when none).
QString yMetaCharset(const QByteArray &body);

#pragma once
// SHA-256 checksums of files and the checksum text published beside a download.

#include <QByteArray>
#include <QString>

#include <optional>

// Lower-case hexadecimal SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray ySha256OfFile(const QString &path);

// The checksum of a published checksum text: the first word, when it is 64
// hexadecimal digits (the form "<digits>  <file name>" of the usual checksum
// tools included). Lower-cased; none for anything else.
std::optional<QByteArray> yParsePublishedSha256(const QByteArray &text);

#pragma once
// Reading and writing text files the way the rest of the system expects:
// a byte-order mark decides; without one, UTF-8 when the bytes are valid
// UTF-8, else the legacy code page named by [Default] CodePage of
// settings.ini (default windows-1252). New files are written as UTF-8.

#include <QByteArray>
#include <QString>

enum class TyaTextEncoding {
    Utf8,      // no byte-order mark
    Utf8Bom,
    Utf16LE,   // with byte-order mark
    Utf16BE,   // with byte-order mark
    Legacy     // no mark, not UTF-8: the legacy code page
};

struct TyaDecodedText {
    QString text;
    TyaTextEncoding encoding = TyaTextEncoding::Utf8;
};

bool yIsValidUtf8(const char *data, qsizetype size);
inline bool yIsValidUtf8(const QByteArray &bytes) { return yIsValidUtf8(bytes.constData(), bytes.size()); }

// Name of the legacy code page (settings.ini [Default] CodePage).
QString yLegacyCodePageName();

// Decodes with the legacy code page; windows-1252 when the name is unknown.
QString yDecodeLegacy(const QByteArray &bytes);
QString yDecodeWithCharset(const QByteArray &bytes, const QString &charset, bool *known = nullptr);
QByteArray yEncodeLegacy(const QString &text);

TyaDecodedText yDecodeTextBytes(const QByteArray &bytes);
QByteArray yEncodeText(const QString &text, TyaTextEncoding encoding);

// Whole-file helpers. yReadTextFile answers false when the file cannot be read.
bool yReadTextFile(const QString &path, TyaDecodedText &out);
// Replaces the file through yWriteFileAtomic, so a crash never leaves half a
// file behind. Keeps the permissions of an existing file.
bool yWriteTextFile(const QString &path, const QString &text,
                    TyaTextEncoding encoding = TyaTextEncoding::Utf8);

// Splits a text into lines at CR LF, LF or a lone CR.
QStringList ySplitLines(const QString &text);

#pragma once
// What a part file holds, kept in a small file beside it ("<name>.tdv",
// header-like lines: "ETag: <tag>", "Last-Modified: <HTTP date>",
// "Content-Length: <size>", "Url: <address>"), so a later run, or a new
// item for the same address, can tell its own file from another version
// of it or from another download that chose the same name. Every line is
// optional; a file of an earlier version holds the ETag line only. The
// address is stored without its password.

#include <QString>

struct TyaPartFileValidator {
    QString ETag;
    double LastModified = 0;  // local OLE date-time; 0: none
    qint64 Size = -1;         // -1: none
    QString Url;              // "": none

    bool IsEmpty() const { return ETag.isEmpty() && LastModified == 0 && Size < 0 && Url.isEmpty(); }
};

// The stored validator; empty when there is no such file.
TyaPartFileValidator yLoadPartFileValidator(const QString &path);
// The file's text and back: lines it does not know, and values that are
// no number or no date, are skipped; a value with a line break is not
// written.
TyaPartFileValidator yParsePartFileValidator(const QByteArray &text);
QByteArray yPartFileValidatorText(const TyaPartFileValidator &validator);

// Stores validator (empty: removes the file). A file that exists is
// replaced only whole (safe save); a new one is written without a sync,
// as there is nothing old to protect. Never through a symbolic link.
// False (with errno) on failure.
bool ySavePartFileValidator(const QString &path, const TyaPartFileValidator &validator);

// The stored ETag alone; empty when there is no tag file or it names none.
QString yLoadPartFileTag(const QString &path);
// Stores a validator of etag alone (empty: removes the file).
bool ySavePartFileTag(const QString &path, const QString &etag);

#pragma once
// Naming the local file of a download. Names and folders come from pages,
// rules and server headers, so every helper here keeps the result inside
// the folder it is given: path separators, drives and ".." never survive
// into a name.

#include <QString>

// Replaces the control characters, the double quote and * / : < = > ? \ |
// by replacement. A name made only of dots (".", "..") becomes replacement
// repeated, so it can never name a parent folder.
QString ySanitizeFileName(const QString &name, QChar replacement);

// A relative folder below the output folder, from a page or rule text:
// "\" and "/" both separate, and empty, ".", ".." and drive components are
// dropped. The result has "/" separators and no leading or trailing one.
QString ySanitizeSubFolder(const QString &path);

// folder + "/" + name with one leading separator removed from name; a
// folder that already ends in "/" gets no second one.
QString yCombinePath(const QString &folder, const QString &name);

// The local path for url in folder: name (trimmed), or when empty the last
// segment of the percent-decoded url, sanitised with "#"; "1" when that is
// empty or too long for the folder.
QString yLocalFileNameFromUrl(const QString &url, const QString &folder, const QString &name);

// fileName when neither it nor fileName + suffix (when given) exists;
// otherwise the first <base><format % i><ext> (i = 1 .. 1000000) for which
// neither exists; empty when all are taken. format holds one "%d". A
// symbolic link counts as a file that exists.
QString yUniqueFileName(const QString &fileName, const QString &format, const QString &suffix);
constexpr int kMaxFileNumber = 1000000;
// <base><format % number><ext> of fileName; fileName itself for 0.
QString yNumberedFileName(const QString &fileName, const QString &format, int number);

// Decodes %XX sequences as UTF-8 (invalid bytes stay replaced, never NUL).
QString yPercentDecode(const QString &text);

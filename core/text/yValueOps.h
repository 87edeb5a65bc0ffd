#pragma once
// The pure text operations behind the rule keys GetText (part operations
// "P<n>" and the operations with arguments) and the result checks. Nothing
// here reads a rule file, a parameter or the network.

#include <QString>
#include <QStringList>

#include <functional>

// Part operation n (1..8); any other n leaves the text as it is.
QString yPartOperation(int n, const QString &text);

// File name / extension of a path as the rule packages' home system takes
// them: the separators are "\" and the drive colon ":", "/" is an ordinary
// character.
QString yWinExtractFileName(const QString &path);
QString yWinExtractFileExt(const QString &path);

// "copy,start,count": 1-based substring; a start below 1 counts as 1, a
// missing or unreadable count runs to the end.
QString yCopyOperation(const QString &text, const QString &start, const QString &count);
// "replace,old,new,all,unquote" on text, comparing case exactly.
QString yReplaceOperation(const QString &text, const QStringList &fields);
// "Random,range,prefix,suffix".
QString yRandomOperation(const QString &text, const QString &range, const QString &prefix,
                         const QString &suffix);
// "Add,a,b,position" with a and b already expanded.
QString yAddOperation(const QString &text, const QString &a, const QString &b, const QString &position);

// Percent-encodes / -decodes a URL text (reserved characters of the URL
// syntax stay), trimmed.
QString yEncodeUrlText(const QString &text);
QString yDecodeUrlText(const QString &text);

// GetText "op,args..." (fields split at commas, quotes kept) on text: the
// operations with arguments; any other op gives its own text expanded.
// expand turns a "%Name%" text into its parameter; fetch reads a page.
using TyaTextFunction = std::function<QString(const QString &)>;
QString yGetTextOperation(const QStringList &fields, const QString &text, const TyaTextFunction &expand,
                          const TyaTextFunction &fetch);

// A kilobyte size as GetText "GeSize" shows it: two decimals.
QString yFormatKilobytes(double kilobytes);

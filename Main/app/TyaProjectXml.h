#pragma once
// The XML project (".trwx"): a root element "root" with the children
// options, starturls, resultlist, readedurls, groups, downloads and rules,
// saved as UTF-8 with one tab per level and every attribute written.
//
// Beyond the original form: file sizes and positions are full 64-bit
// decimals, date-times keep full precision, and a category name or step
// key that is no valid element name goes under an escaped element name
// with a "name" attribute (yXmlName). Files of the original form read as
// before.

#include <QByteArray>
#include <QString>

class TyaFileController;
struct TyaProjectSnapshot;

namespace TyaProjectXml {

// False (nothing changed, the reason in error) when the text is not XML or
// its root is not "root".
bool Read(TyaFileController &project, const QByteArray &text, QString &error);
// The same test without reading anything.
bool Check(const QByteArray &text, QString &error);
// Any thread: the snapshot is all it reads.
QByteArray Write(const TyaProjectSnapshot &project);

// A date-time as written: the shortest decimal that reads back the same
// double ("." separator, exponent form when shorter).
QByteArray yXmlDouble(double value);

} // namespace TyaProjectXml

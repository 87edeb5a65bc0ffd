#pragma once
// Category names and step keys become element names in ".trwx" projects.
// A name that is a valid element name is written as it is; any other (a
// space, a leading digit, empty, punctuation, a colon) is written under an
// escaped element name with a "name" attribute holding the real one, which
// the reader prefers.

#include <QByteArray>
#include <QString>

// True when the name can be an element name unchanged. Conservative: it
// allows letters, digits, "_", "-", "." and combining marks, starting with
// a letter or "_".
bool yIsPlainXmlName(const QString &name);
// The element name for a name: itself when plain, else every character that
// may not stand there as _xHHHH_ (hexadecimal code point); "_" when empty.
QByteArray yXmlElementName(const QString &name);

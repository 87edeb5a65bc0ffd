#pragma once
// Character references of HTML ("&mdash;", "&#8212;", "&#x2014;") in texts
// taken from a page: decoded as a browser's HTML parser decodes them, with
// the whole named set and the legacy names written without ";". Pure,
// re-entrant functions.

#include <QString>
#include <QStringView>

// The text with every character reference replaced by what it stands for.
// inAttribute: a legacy name without ";" followed by "=" or a letter or
// digit stays as written ("?a=1&copy=2"), as in an attribute value.
QString yDecodeCharRefs(QStringView text, bool inAttribute = false);

// The first character reference of the text as written ("&mdash;"), or
// an empty text when it has none.
QString yFirstCharRef(QStringView text);

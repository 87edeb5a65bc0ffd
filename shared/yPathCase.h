#pragma once
// File names written for a case-blind file system (settings, rule packages,
// language names typed by users) must still find their files here.

#include <QString>

// Answers the path itself when it exists as written. Otherwise each
// component is looked up in its folder: an exact match first, else the one
// entry whose name differs only in letter case. A component with no such
// entry, or with more than one (e.g. "a.en" and "A.en"), gives no match and
// the input is answered unchanged. "." and ".." are taken as they stand.
QString yResolvePathIgnoringCase(const QString &path);

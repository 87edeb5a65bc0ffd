#pragma once
// The User-Agent every request sends unless the settings or an item name
// another: the one definition of the built-in default.

#include <QString>

inline QString yBuiltInUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Windows NT 6.2; WOW64)");
}

#pragma once
// Proxy addresses found in free text (a copied page that lists proxies).

#include <QString>

namespace proxsift {

// The first IPv4 address of one line of text and the first all-digit word
// after it as the port: "address:port", the address alone when no port
// follows, or empty. Only digits and dots survive, so names and passwords
// in the text never reach the result.
QString yExtractProxyAddress(const QString &text);

} // namespace proxsift

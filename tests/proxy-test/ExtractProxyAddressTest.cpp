#include "proxy-test/yProxyAddress.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(yExtractProxyAddress, Table)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Proxy 10.0.0.1 port 8080 (HTTP)", "10.0.0.1:8080"},
        {"10.0.0.1:3128", "10.0.0.1:3128"},
        {"10.0.0.1", "10.0.0.1"},
        {"release 1.2 server 192.168.1.20 8080", "192.168.1.20:8080"},  // "1.2" is no address
        {"10.0.0.1 10.0.0.2 8080", "10.0.0.1:8080"},                     // a second address is passed over
        {"8080 10.0.0.1", "10.0.0.1"},                                   // a number before is no port
        {"300.1.1.1 80", ""},
        {"1.2.3", ""},
        {"1.2.3.4.5 80", ""},
        {"010.000.000.001 80", "010.000.000.001:80"},                    // written as it stands
        {"1..2.3 80", ""},
        {"255.255.255.255\t65535", "255.255.255.255:65535"},
        {"99999999999999999999.1.1.1 80", ""},
        {"user:alice pass:s3cret 10.1.2.3:3128", "10.1.2.3:3128"},        // no letters survive
        {"10.1.2.3 v1.0 3128", "10.1.2.3:3128"},                           // non-digit tokens are passed over
        {"  \t ", ""},
        {"no address here", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(proxsift::yExtractProxyAddress(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace

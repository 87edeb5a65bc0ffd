/*
 * Checks how the upgrade helper reads its command line and derives file names and checksum
 * addresses. yReadCommandLine stores what yUpdateUrl and yRestartProgram later return, so the
 * order of calls matters.
 */
#include "upgrade/yCheckUtils.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace upmend;

namespace {

TEST(yCheckUtils, CommandLineAndPackageName)
{
    yReadCommandLine({QStringLiteral("upmend"), QStringLiteral("  https://h/files/new.zip "), QStringLiteral("/opt/t x/trawlex")});
    EXPECT_EQ(yUpdateUrl(), QStringLiteral("https://h/files/new.zip"));
    EXPECT_EQ(yRestartProgram(), QStringLiteral("/opt/t x/trawlex"));
    // No program this time, so the path stored by the previous call must be cleared.
    yReadCommandLine({QStringLiteral("upmend"), QStringLiteral("https://h/new.zip")});
    EXPECT_TRUE(yRestartProgram().isEmpty());
    yReadCommandLine({QStringLiteral("upmend")});
    EXPECT_TRUE(yUpdateUrl().isEmpty());

    // The name follows the last "/" or ":"; an address ending in "/" has none.
    const struct {
        const char *url;
        const char *name;
    } cases[] = {
        {"https://h/files/new.zip", "new.zip"},
        {"ftp://h:21/new.zip", "new.zip"},
        {"https://h/files/", ""},
        {"name:new.zip", "new.zip"},
        {"new.zip", "new.zip"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(yPackageFileName(QString::fromUtf8(c.url)), QString::fromUtf8(c.name)) << c.url;
    EXPECT_EQ(yChecksumUrl(QStringLiteral("https://h/new.zip")), QStringLiteral("https://h/new.zip.sha256"));
}

} // namespace
